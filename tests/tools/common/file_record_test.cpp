// SPDX-License-Identifier: MIT
// The records of the tools' host-path modes: fields in their fixed order in each form, hostile
// names escaped by the host scan's rules, fields not known written as empty or null; and the
// batch that writes them, each record whole, ending with the worst outcome.
#include "tools/common/file_record.h"

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "tools/common/file_batch.h"

namespace tools {
namespace {

// AppendFileRecord appends to the string it is given, so starting from an empty one makes the
// result exactly one record, its closing newline included.
std::string Written(RecordFormat format, RecordFields fields, const FileRecord& record) {
  std::string out;
  AppendFileRecord(out, format, fields, record);
  return out;
}

// Three records go through the forms and field sets; each expected string is the complete output,
// so a missing tab, a reordered key or a lost newline fails its case.
TEST(FileRecord, EachFormWritesTheFieldsInTheirOrder) {
  const FileRecord sound = {.path = "GAMES/KEEN.EXE",
                            .status = "ok",
                            .summary = "ok, LZEXE 0.91, image 5000 bytes",
                            .version = "0.91",
                            .image_size = 5000};
  // No summary and no image size: the line form then shows the reason after the path, TSV leaves
  // the size column empty and JSON writes null for it.
  const FileRecord damaged = {.path = "BAD.EXE",
                              .status = "damaged",
                              .reason = "damaged data: stream ends early",
                              .version = "0.90"};
  // The size is set here, to 0, which must stay distinct from a size left out: it is written as 0
  // in TSV and JSON, not as an empty column or null.
  const FileRecord done = {.path = "SRC/A.EXE",
                           .status = "decompressed",
                           .summary = "decompressed",
                           .version = "0.91",
                           .image_size = 0,
                           .output = "OUT/A.EXE"};
  struct Case {
    const char* name;
    RecordFormat format;
    RecordFields fields;
    const FileRecord* record;
    std::string written;
  };
  // With kCheck a TSV record has five columns (path, status, reason, version, size); kBatch adds
  // the output as a sixth. A column without a value keeps its tab, so the damaged record ends in
  // "0.90", tab, newline for kCheck and in "0.90", two tabs, newline for kBatch. The summary shows
  // up in the line form alone.
  const std::vector<Case> cases = {
      {"line, sound", RecordFormat::kLine, RecordFields::kCheck, &sound,
       "GAMES/KEEN.EXE: ok, LZEXE 0.91, image 5000 bytes\n"},
      {"line, the reason before the summary", RecordFormat::kLine, RecordFields::kCheck, &damaged,
       "BAD.EXE: damaged data: stream ends early\n"},
      {"line, written", RecordFormat::kLine, RecordFields::kBatch, &done,
       "SRC/A.EXE: decompressed -> OUT/A.EXE\n"},
      {"tsv, sound", RecordFormat::kTsv, RecordFields::kCheck, &sound,
       "GAMES/KEEN.EXE\tok\t\t0.91\t5000\n"},
      {"tsv, no size", RecordFormat::kTsv, RecordFields::kCheck, &damaged,
       "BAD.EXE\tdamaged\tdamaged data: stream ends early\t0.90\t\n"},
      {"tsv, batch without output", RecordFormat::kTsv, RecordFields::kBatch, &damaged,
       "BAD.EXE\tdamaged\tdamaged data: stream ends early\t0.90\t\t\n"},
      {"tsv, batch, a size of 0 is a size", RecordFormat::kTsv, RecordFields::kBatch, &done,
       "SRC/A.EXE\tdecompressed\t\t0.91\t0\tOUT/A.EXE\n"},
      {"json, sound", RecordFormat::kJson, RecordFields::kCheck, &sound,
       R"({"path":"GAMES/KEEN.EXE","status":"ok","reason":"","version":"0.91","image_size":5000})"
       "\n"},
      {"json, batch without output", RecordFormat::kJson, RecordFields::kBatch, &damaged,
       R"({"path":"BAD.EXE","status":"damaged","reason":"damaged data: stream ends early",)"
       R"("version":"0.90","image_size":null,"output":null})"
       "\n"},
      {"json, batch", RecordFormat::kJson, RecordFields::kBatch, &done,
       R"({"path":"SRC/A.EXE","status":"decompressed","reason":"","version":"0.91",)"
       R"("image_size":0,"output":"OUT/A.EXE"})"
       "\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Written(c.format, c.fields, *c.record), c.written) << c.name;
  }
}

// A name may hold any byte but "/" and NUL: each form keeps every record on one line, and
// keeps the name readable back (TSV by the escape rule, JSON by any JSON reader).
TEST(FileRecord, HostileNamesStayOnTheirLineAndReadBack) {
  // The json_path member is the complete JSON value, quotes or braces included, since a path that
  // is not UTF-8 becomes an object and not a string.
  struct Case {
    std::string path;
    std::string line;
    std::string tsv_path;
    std::string json_path;
  };
  // A backslash in a name is doubled, so a real newline, written as backslash and n, cannot be
  // confused with a name that holds those two characters. Valid UTF-8 (c3 a9) passes unchanged. A
  // lone e9 is not UTF-8: the line and TSV forms write it as \xe9, while JSON gives the ten raw
  // bytes of the name in base64 under "bytes".
  const std::vector<Case> cases = {
      {"a\nb.EXE", "a\\nb.EXE", "a\\nb.EXE", R"("a\u000ab.EXE")"},
      {"tab\there.EXE", "tab\\there.EXE", "tab\\there.EXE", R"("tab\u0009here.EXE")"},
      {"q\"uo\\te.EXE", "q\"uo\\\\te.EXE", "q\"uo\\\\te.EXE", R"("q\"uo\\te.EXE")"},
      {"esc\x1b[2J.EXE", "esc\\x1b[2J.EXE", "esc\\x1b[2J.EXE", R"("esc\u001b[2J.EXE")"},
      {"caf\xc3\xa9.EXE", "caf\xc3\xa9.EXE", "caf\xc3\xa9.EXE", "\"caf\xc3\xa9.EXE\""},
      {"latin\xe9.EXE", "latin\\xe9.EXE", "latin\\xe9.EXE", R"({"bytes":"bGF0aW7pLkVYRQ=="})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const FileRecord record = {
        .path = c.path, .status = "decompressed", .summary = "done", .output = "out/" + c.path};
    // The hostile name is in the output path too, so both places in the record must be escaped
    // alike.
    EXPECT_EQ(Written(RecordFormat::kLine, RecordFields::kBatch, record),
              c.line + ": done -> out/" + c.line + "\n");
    // The four tabs after the status enclose the empty reason, version and size; the output
    // follows as the sixth column.
    EXPECT_EQ(Written(RecordFormat::kTsv, RecordFields::kBatch, record),
              c.tsv_path + "\tdecompressed\t\t\t\tout/" + c.tsv_path + "\n");
    const std::string json = Written(RecordFormat::kJson, RecordFields::kBatch, record);
    // Cutting at the status key leaves the path's value alone to compare; none of the names above
    // contains that text.
    EXPECT_EQ(json.substr(0, json.find(",\"status\"")), "{\"path\":" + c.json_path);
    // The first newline found must be the last character, which proves that the record takes one
    // line.
    EXPECT_EQ(json.find('\n'), json.size() - 1) << json;
  }
}

// A reason is text for people: a control byte or a byte that is not UTF-8 in it (from a path in
// a system error) never breaks a line or a JSON string.
TEST(FileRecord, AReasonIsAlwaysOneLineAndAJsonString) {
  // The reason is first made printable, then quoted for JSON, so the byte ff becomes \xff and its
  // backslash is doubled in the JSON source. A JSON reader gets back the same text as the line
  // form shows. Unlike a path, a reason does not turn into a "bytes" object.
  const FileRecord record = {.path = "A.EXE",
                             .status = "failed",
                             .reason = "cannot write /srv/\xff\n\t.dostool.x: No space"};
  EXPECT_EQ(Written(RecordFormat::kLine, RecordFields::kBatch, record),
            "A.EXE: cannot write /srv/\\xff\\n\\t.dostool.x: No space\n");
  EXPECT_EQ(Written(RecordFormat::kTsv, RecordFields::kBatch, record),
            "A.EXE\tfailed\tcannot write /srv/\\xff\\n\\t.dostool.x: No space\t\t\t\n");
  EXPECT_EQ(Written(RecordFormat::kJson, RecordFields::kBatch, record),
            R"({"path":"A.EXE","status":"failed",)"
            R"("reason":"cannot write /srv/\\xff\\n\\t.dostool.x: No space",)"
            R"("version":"","image_size":null,"output":null})"
            "\n");
}

// Names match exactly, case included. The line form has no name of its own here: "line" gives
// nullopt just as an unknown word does.
TEST(FileRecord, FormatNames) {
  EXPECT_EQ(RecordFormatNamed("tsv"), RecordFormat::kTsv);
  EXPECT_EQ(RecordFormatNamed("json"), RecordFormat::kJson);
  for (const char* other : {"", "TSV", "line", "jsonl"}) {
    EXPECT_EQ(RecordFormatNamed(other), std::nullopt) << other;
  }
}

// A stream that takes `room` bytes and then fails, as a full disk does.
class FullStream : public std::streambuf {
 public:
  explicit FullStream(size_t room) : room_(room) {}
  std::string taken;

 protected:
  // No put area is set up, so each character written arrives here singly. Returning eof makes the
  // ostream on top set its badbit, and the check before the append keeps `taken` within `room_`
  // bytes.
  int_type overflow(int_type c) override {
    if (taken.size() >= room_) return traits_type::eof();
    taken += traits_type::to_char_type(c);
    return c;
  }

 private:
  size_t room_;
};

// The position of a bad file must not matter: a failure at the start still outranks the refusal
// and the success after it, and a refusal outranks a success.
TEST(FileBatch, EveryFileHasItsStepAndTheWorstOutcomeEndsTheBatch) {
  // The outcome depends on the file's name alone, so each list below spells out its sequence of
  // outcomes.
  const auto step = [](const std::string& file) {
    const ExitStatus counts = file == "REFUSED"  ? ExitStatus::kNothingDone
                              : file == "FAILED" ? ExitStatus::kFailed
                                                 : ExitStatus::kDone;
    return FileOutcome{.counts = counts, .record = {.path = file, .summary = "seen"}};
  };
  struct Case {
    std::vector<std::string> files;
    ExitStatus status;
  };
  const std::vector<Case> cases = {
      {{"A", "B"}, ExitStatus::kDone},
      {{"A", "REFUSED", "B"}, ExitStatus::kNothingDone},
      {{"FAILED", "REFUSED", "B"}, ExitStatus::kFailed},
      {{"REFUSED", "FAILED"}, ExitStatus::kFailed},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    EXPECT_EQ(RunFileBatch(c.files, RecordFormat::kLine, RecordFields::kCheck, step, "tool", out),
              c.status)
        << c.files.size();
    // One record per file, in the order given, is expected even after a file that failed: the
    // batch does not stop early.
    std::string expected;
    for (const std::string& file : c.files) expected += file + ": seen\n";
    EXPECT_EQ(out.str(), expected);
  }
}

TEST(FileBatch, OutputThatTakesNotEveryRecordFailsTheBatch) {
  // Twelve bytes is exactly the first record, "ONE.EXE: ok" with its newline (7 + 4 + 1), so the
  // stream fails at the first byte of the second.
  FullStream full(12);
  std::ostream out(&full);
  std::vector<std::string> seen;
  const auto step = [&seen](const std::string& file) {
    seen.push_back(file);
    return FileOutcome{.record = {.path = file, .summary = "ok"}};
  };
  const std::vector<std::string> files = {"ONE.EXE", "TWO.EXE", "THREE.EXE"};
  testing::internal::CaptureStderr();
  const ExitStatus status =
      RunFileBatch(files, RecordFormat::kLine, RecordFields::kCheck, step, "tool", out);
  // The whole of standard error is compared, so the message has to come once, though two records
  // were lost.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tool: standard output did not take every line\n");
  EXPECT_EQ(status, ExitStatus::kFailed);
  EXPECT_EQ(seen, files);  // the work goes on without its records
  EXPECT_EQ(full.taken, "ONE.EXE: ok\n");
}

}  // namespace
}  // namespace tools
