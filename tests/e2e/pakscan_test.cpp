// SPDX-License-Identifier: MIT
// PAKSCAN as a user runs it: listings at a terminal and redirected, its error box and usage text,
// and its verdicts compared with those of file(1).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <thread>

#include "session.h"
#include "tests/tools/lzformat/lz090_writer.h"
#include "tools/common/host_file.h"
#include "tools/lzformat/lz_format.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// A shell command line that writes a line on the terminal first and then runs the program, so
// that the screen holds something to be cleared.
const char* const kAfterEarlierOutput = "printf 'earlier output\\n'; exec \"$0\" \"$@\"";
// The same with the program's standard output going to the file $E2E_OUT.
const char* const kRedirected = "printf 'earlier output\\n'; exec \"$0\" \"$@\" > \"$E2E_OUT\"";

std::string Box(const std::string& text, const char* line_end) {
  std::string rule;
  for (size_t i = 0; i < text.size() + 2; ++i) rule += "─";
  return "┌" + rule + "┐" + line_end + "│ " + text + " │" + line_end + "└" + rule + "┘" + line_end;
}

class PakscanRun : public Session {
 protected:
  // A.EXE compressed by the installed LZEXE (0.91), B.EXE not compressed, C.EXE in LZEXE 0.90's
  // layout, D.EXE too short for the signature, E.EXE with "LZ" and another version, and a text
  // file that *.EXE does not match.
  void SetUp() override {
    work_.CopyIn(TESTDATA_DIR "/RELOCS.EXE", "A.EXE");
    HeadlessRun lzexe = RunHeadless({bin_ + "/lzexe", "A"}, work_.path(), env_, "N\n", 30s);
    ASSERT_EQ(lzexe.status, 0) << lzexe.out;
    work_.CopyIn(TESTDATA_DIR "/BIG.EXE", "B.EXE");
    const tools::FileResult<tools::Bytes> plain = tools::ReadHostFile(TESTDATA_DIR "/OVERLAY.EXE");
    ASSERT_TRUE(plain.ok());
    std::vector<uint8_t> lz090 = lzformat::test::WriteLz090(lzformat::ParseExe(plain.value()));
    work_.Write("C.EXE", std::string(lz090.begin(), lz090.end()));
    work_.Write("D.EXE", "MZ\x01\x02");
    std::string other = work_.Read("B.EXE");
    other.replace(0x1C, 4, "LZ90");
    work_.Write("E.EXE", other);
    work_.Write("NOTES.TXT", "not listed");
    env_["E2E_OUT"] = tools_.File("listing.txt");
  }

  // The working directory as DOS names it, with its closing backslash.
  std::string SpecDir() const {
    std::string dir = "C:";
    for (char c : work_.path().string()) {
      dir += c == '/' ? '\\' : (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return dir + "\\";
  }
  std::vector<std::string> Pakscan(const char* shell, const std::vector<std::string>& args) {
    std::vector<std::string> argv{"/bin/sh", "-c", shell, bin_ + "/pakscan"};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
  }
};

struct Listing {
  const char* name;
  std::vector<std::string> args;
  std::string heading;  // with @ for the directory
  std::vector<std::string> lines;
};

void PrintTo(const Listing& listing, std::ostream* out) {
  *out << listing.name;
}

class PakscanListing : public PakscanRun, public ::testing::WithParamInterface<Listing> {
 protected:
  std::string Heading() const {
    std::string heading = GetParam().heading;
    return heading.replace(heading.find('@'), 1, SpecDir());
  }
  // The listing as the lines of a screen picture or as the bytes of the output.
  std::string Expected(const char* line_end) const {
    std::string text = Box(Heading(), line_end);
    for (const std::string& line : GetParam().lines) text += line + line_end;
    return text;
  }
};

TEST_P(PakscanListing, AtTheTerminal) {
  StartCommand(Pakscan(kAfterEarlierOutput, GetParam().args));
  EXPECT_EQ(Finish(), 0);
  const Terminal& t = *term_;
  EXPECT_TRUE(ShowsRows(t, 1, Expected("\n") + "\n"));
  const int next_row = 4 + static_cast<int>(GetParam().lines.size());
  EXPECT_EQ(t.CursorRow(), next_row);
  EXPECT_EQ(t.CursorColumn(), 1);
  EXPECT_TRUE(t.CursorVisible());
  EXPECT_EQ(t.bells(), 0);
}

// Redirected at the terminal: the screen is still cleared, the file gets the listing.
TEST_P(PakscanListing, RedirectedToAFile) {
  StartCommand(Pakscan(kRedirected, GetParam().args));
  EXPECT_EQ(Finish(), 0);
  EXPECT_TRUE(ShowsRows(*term_, 1, "\n\n\n"));
  EXPECT_EQ(term_->CursorRow(), 1);
  EXPECT_EQ(tools_.Read("listing.txt"), Expected("\r\n"));
}

TEST_P(PakscanListing, WithoutATerminal) {
  std::vector<std::string> argv{bin_ + "/pakscan"};
  argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
  HeadlessRun run = RunHeadless(argv, work_.path(), env_, "", 30s);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, Expected("\r\n"));
  EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Options, PakscanListing,
    ::testing::Values(
        Listing{"All",
                {},
                "All files matching *.EXE in @ listed",
                {"LZEXE Ver. 0.91: A.EXE", "not compressed - B.EXE", "LZEXE Ver. 0.90: C.EXE"}},
        Listing{"Compressed",
                {"/c"},
                "Files in @ compressed by LZEXE",
                {"LZEXE Ver. 0.91: A.EXE", "LZEXE Ver. 0.90: C.EXE"}},
        Listing{"Uncompressed", {"/U"}, "Files in @ not compressed by LZEXE", {"B.EXE"}},
        Listing{"NamedFiles",
                {"/C", "?.exe"},
                "Files in @ compressed by LZEXE",
                {"LZEXE Ver. 0.91: A.EXE", "LZEXE Ver. 0.90: C.EXE"}}),
    [](const ::testing::TestParamInfo<Listing>& listing) {
      return std::string(listing.param.name);
    });

constexpr const char* kNoFile = "ERROR: No file found matching file specification";

// An error box is a failure: PAKSCAN ends with exit code 1 after it, so that a script can tell it
// from a finished listing.
TEST_F(PakscanRun, ErrorBoxAtTheTerminal) {
  StartCommand(Pakscan(kAfterEarlierOutput, {"NOSUCH"}));
  EXPECT_EQ(Finish(), 1) << "the error box's exit code";
  const Terminal& t = *term_;
  // A picture's first line end is dropped, so the two blank rows take three.
  EXPECT_TRUE(ShowsRows(t, 1, "\n\n\n" + Box(kNoFile, "\n") + "\n\n\n"));
  EXPECT_EQ(t.CursorRow(), 8);
  EXPECT_EQ(t.CursorColumn(), 1);
  EXPECT_EQ(t.bells(), 1);
}

// Redirected, the box reaches the file whole, and the beep still sounds at the terminal.
TEST_F(PakscanRun, ErrorBoxRedirected) {
  StartCommand(Pakscan(kRedirected, {"NOSUCH"}));
  EXPECT_EQ(Finish(), 1) << "the error box's exit code";
  EXPECT_TRUE(ShowsRows(*term_, 1, "\n\n\n"));
  EXPECT_EQ(term_->bells(), 1);
  EXPECT_EQ(tools_.Read("listing.txt"), "\r\n\r\n" + Box(kNoFile, "\r\n") + "\r\n\r\n");
}

const char* const kUsage[] = {
    "",
    "Simple utility to show which .EXE files have been compressed by the LZEXE.EXE",
    "program (versions 0.90 and 0.91).  The output is redirectable.",
    "Version 1.0 (c) the PAKSCAN authors  Usage is:",
    "",
    "   PAKSCAN [filespec]  {/option}",
    "",
    "where [filespec] can take wildcards, and the options are:",
    "",
    "  A  -- show All specified files [default]",
    "  C  -- show only Compressed files",
    "  U  -- show only Uncompressed files",
    "",
};

TEST_F(PakscanRun, UsageText) {
  std::string picture = "\n", bytes = "\a";  // the picture's first line end is dropped
  for (const char* line : kUsage) {
    picture += std::string(line) + "\n";
    bytes += std::string(line) + "\r\n";
  }
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"/?"}, {"?"}, {"/X"}, {"*.EXE", "/"}}) {
    SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
    StartCommand(Pakscan(kAfterEarlierOutput, args));
    EXPECT_EQ(Finish(), 0);
    EXPECT_TRUE(ShowsRows(*term_, 1, picture));
    EXPECT_EQ(term_->bells(), 1);
    EXPECT_EQ(term_->CursorRow(), 14);
    std::vector<std::string> argv{bin_ + "/pakscan"};
    argv.insert(argv.end(), args.begin(), args.end());
    HeadlessRun run = RunHeadless(argv, work_.path(), env_, "", 30s);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, bytes);
  }
}

// A listing larger than a full pipe and a buffer can take, into a pipe that nobody reads until
// it is full, ended by Ctrl-C or SIGINT: the fixture's files and the pipe.
class PakscanInterrupted : public PakscanRun {
 protected:
  static constexpr int kMore = 6000;  // files listed

  void SetUp() override {
    PakscanRun::SetUp();
    for (int i = 0; i < kMore; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "F%04d.EXE", i);
      work_.Write(name, std::string(64, 'M'));
    }
    pipe_path_ = tools_.File("listing.pipe");
    ASSERT_EQ(::mkfifo(pipe_path_.c_str(), 0600), 0);
    reader_ = ::open(pipe_path_.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader_, 0);
  }
  void TearDown() override {
    if (reader_ >= 0) ::close(reader_);
  }

  // Waits until the listing waits on the full pipe: what it holds stops growing.
  ::testing::AssertionResult AwaitFullPipe() const {
    int queued = 0, before = -1;
    for (auto deadline = std::chrono::steady_clock::now() + 30s;
         (queued <= 32768 || queued != before) && std::chrono::steady_clock::now() < deadline;) {
      before = queued;
      std::this_thread::sleep_for(200ms);
      ::ioctl(reader_, FIONREAD, &queued);
    }
    if (queued > 32768) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the pipe holds " << queued << " bytes";
  }

  // Everything that reaches the pipe until the writer has gone.
  std::string Drain() {
    std::string listed;
    for (auto deadline = std::chrono::steady_clock::now() + 30s;
         std::chrono::steady_clock::now() < deadline;) {
      char buffer[65536];
      ssize_t n = ::read(reader_, buffer, sizeof buffer);
      if (n == 0) break;
      if (n > 0) listed.append(buffer, static_cast<size_t>(n));
      if (n < 0) std::this_thread::sleep_for(5ms);
    }
    ::close(reader_);
    reader_ = -1;
    return listed;
  }

  // What had been listed reached the pipe in whole lines, and the listing was cut short.
  static void ExpectWholeLinesOfAPart(const std::string& listed) {
    EXPECT_TRUE(listed.ends_with("\r\n"))
        << "ends with \"" << listed.substr(listed.size() - 20) << "\"";
    size_t lines = 0;
    for (size_t pos = 0; (pos = listed.find("not compressed - F", pos)) != std::string::npos;
         ++pos) {
      ++lines;
    }
    EXPECT_GT(lines, 2000u);
    EXPECT_LT(lines, static_cast<size_t>(kMore)) << "the listing was not cut short";
  }

  std::string pipe_path_;
  int reader_ = -1;
};

// Ctrl-C at the terminal while the listing goes to a pipe that is full: PAKSCAN ends with exit
// code 255 at its next DOS call, and what it had listed reaches the pipe in whole lines.
TEST_F(PakscanInterrupted, CtrlCEndsARedirectedListingWithItsOutputWritten) {
  env_["E2E_OUT"] = pipe_path_;
  StartCommand(Pakscan(kRedirected, {}));
  ASSERT_TRUE(AwaitFullPipe());
  term_->Type("\x03");
  std::this_thread::sleep_for(100ms);
  std::string listed = Drain();
  EXPECT_EQ(Finish(), 255);
  ExpectWholeLinesOfAPart(listed);
}

// Without a terminal, SIGINT is the Ctrl-C key in the same way.
TEST_F(PakscanInterrupted, SigintEndsAListingWithoutATerminalLikeCtrlC) {
  std::string err_path = tools_.File("err.txt");
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setsid();  // no controlling terminal: /dev/tty cannot be opened
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open(pipe_path_.c_str(), O_WRONLY);
    int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || ::chdir(work_.path().c_str()) != 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    for (const auto& [name, value] : env_) {
      if (value.empty()) {
        ::unsetenv(name.c_str());
      } else {
        ::setenv(name.c_str(), value.c_str(), 1);
      }
    }
    std::string program = bin_ + "/pakscan";
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_TRUE(AwaitFullPipe());
  ASSERT_EQ(::kill(pid, SIGINT), 0);
  std::this_thread::sleep_for(100ms);
  std::string listed = Drain();
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255) << "status " << status;
  ExpectWholeLinesOfAPart(listed);
  EXPECT_EQ(tools_.Read("err.txt"), "");
}

// What `file -b` says of a file: "0.91", "0.90" or "" for LZEXE's versions.
std::string FileCommandVersion(const std::string& path) {
  std::string command = "file -b '" + path + "'";
  std::string said;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) said += buffer;
    ::pclose(pipe);
  }
  if (said.find("LZEXE v0.91") != std::string::npos) return "0.91";
  if (said.find("LZEXE v0.90") != std::string::npos) return "0.90";
  return "";
}

// PAKSCAN and file(1) agree about which files LZEXE 0.90 and 0.91 compressed.
TEST_F(PakscanRun, AgreesWithTheFileCommand) {
  HeadlessRun run = RunHeadless({bin_ + "/pakscan", "/C"}, work_.path(), env_, "", 30s);
  ASSERT_EQ(run.status, 0);
  std::map<std::string, std::string> pakscan_says;
  for (size_t pos = 0; (pos = run.out.find("LZEXE Ver. ", pos)) != std::string::npos;) {
    size_t end = run.out.find("\r\n", pos);
    std::string line = run.out.substr(pos, end - pos);
    pakscan_says[line.substr(line.find(": ") + 2)] = line.substr(11, 4);
    pos = end;
  }
  for (const char* name : {"A.EXE", "B.EXE", "C.EXE", "D.EXE", "E.EXE"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(pakscan_says[name], FileCommandVersion(work_.File(name)));
  }
  EXPECT_EQ(pakscan_says["A.EXE"], "0.91");
  EXPECT_EQ(pakscan_says["C.EXE"], "0.90");
}

// A tree of a collection: the files of the listing's tests in two directories, with an EXEPACK
// program, a text named *.EXE, a name outside code page 437, one that is not UTF-8 and a link
// back to the top.
class PakscanTree : public PakscanRun {
 protected:
  void SetUp() override {
    PakscanRun::SetUp();
    namespace fs = std::filesystem;
    const fs::path work = work_.path();
    fs::create_directories(work / "tree/games");
    fs::copy_file(work / "A.EXE", work / "tree/A.EXE");
    fs::copy_file(work / "C.EXE", work / "tree/C.EXE");
    fs::copy_file(work / "B.EXE", work / "tree/games/B.EXE");
    fs::copy_file(work / "D.EXE", work / "tree/games/D.EXE");
    fs::copy_file(work / "A.EXE", work / "tree/games/日本.EXE");
    fs::copy_file(work / "B.EXE", work / "tree/games/\xff.EXE");
    fs::copy_file(TESTDATA_DIR "/packed16/RELOCS.EXE", work / "tree/games/PACKED.EXE");
    work_.Write("tree/games/README.EXE", "not a program, but named like one\n");
    work_.Write("tree/NOTES.TXT", "not scanned");
    fs::create_symlink("..", work / "tree/games/loop");
  }
  std::string Size(const std::string& name) const {
    return std::to_string(std::filesystem::file_size(work_.File(name)));
  }
  // The records in order: path as written, kind, version, size, flags, overlay.
  std::vector<std::vector<std::string>> Records() const {
    return {{"tree/A.EXE", "lzexe", "0.91", Size("tree/A.EXE"), "", "0"},
            {"tree/C.EXE", "lzexe", "0.90", Size("tree/C.EXE"), "", "2560"},
            {"tree/games/B.EXE", "plain", "", Size("tree/games/B.EXE"), "", "0"},
            {"tree/games/D.EXE", "plain", "", "4", "", "0"},
            {"tree/games/PACKED.EXE", "exepack", "", Size("tree/games/PACKED.EXE"), "", "0"},
            {"tree/games/README.EXE", "not-mz", "", Size("tree/games/README.EXE"), "", "0"},
            {"tree/games/日本.EXE", "lzexe", "0.91", Size("tree/games/日本.EXE"), "", "0"},
            {"tree/games/\\xff.EXE", "plain", "", Size("tree/games/\xff.EXE"), "", "0"}};
  }
  HeadlessRun Scan(const std::vector<std::string>& args) {
    std::vector<std::string> argv{bin_ + "/pakscan"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunHeadless(argv, work_.path(), env_, "", 30s);
  }
};

// In JSON the name that is not UTF-8 comes as its bytes in base64.
TEST_F(PakscanTree, RecordsInBothFormats) {
  std::string tsv = "path\tkind\tversion\tsize\tflags\toverlay\treason\n", json;
  for (const std::vector<std::string>& r : Records()) {
    tsv += r[0] + "\t" + r[1] + "\t" + r[2] + "\t" + r[3] + "\t" + r[4] + "\t" + r[5] + "\t\n";
    const std::string path = r[0] == "tree/games/\\xff.EXE"
                                 ? "{\"bytes\":\"dHJlZS9nYW1lcy//LkVYRQ==\"}"
                                 : "\"" + r[0] + "\"";
    json += "{\"path\":" + path + ",\"kind\":\"" + r[1] + "\",\"version\":\"" + r[2] +
            "\",\"size\":" + r[3] + ",\"flags\":[],\"overlay\":" + r[5] + ",\"reason\":\"\"}\n";
  }
  HeadlessRun as_tsv = Scan({"--recursive", "--format=tsv", "tree"});
  EXPECT_EQ(as_tsv.status, 0);
  EXPECT_EQ(as_tsv.out, tsv);
  EXPECT_EQ(as_tsv.err, "");
  HeadlessRun as_json = Scan({"--format=json", "tree", "--recursive"});
  EXPECT_EQ(as_json.status, 0);
  EXPECT_EQ(as_json.out, json);

  // Followed, the link leads back to the top, which is not entered a second time.
  HeadlessRun followed = Scan({"--recursive", "--follow", "--format=tsv", "tree"});
  EXPECT_EQ(followed.status, 0);
  EXPECT_EQ(followed.out, tsv);
  EXPECT_EQ(followed.err, "pakscan: tree/games/loop: directory loop, not entered again\n");
}

TEST_F(PakscanTree, FiltersAsInTheListing) {
  std::string compressed, others;
  for (const std::vector<std::string>& r : Records()) {
    std::string line = r[0] + ": " + r[1] + (r[2].empty() ? "" : " " + r[2]) +
                       (r[5] == "0" ? "" : ", overlay " + r[5]) + "\n";
    (r[1] == "lzexe" ? compressed : others) += line;
  }
  HeadlessRun c = Scan({"--recursive", "/C", "tree"});
  EXPECT_EQ(c.status, 0);
  EXPECT_EQ(c.out, compressed);
  HeadlessRun u = Scan({"--recursive", "tree", "/u"});
  EXPECT_EQ(u.status, 0);
  EXPECT_EQ(u.out, others);
}

// At the terminal the records follow what was there: no screen clearing, no box, LF line ends.
TEST_F(PakscanTree, AtTheTerminalOnlyTheRecords) {
  StartCommand(Pakscan(kAfterEarlierOutput, {"--recursive", "/C", "tree/A.EXE", "tree/C.EXE"}));
  EXPECT_EQ(Finish(), 0);
  EXPECT_TRUE(ShowsRows(*term_, 1,
                        "earlier output\n"
                        "tree/A.EXE: lzexe 0.91\n"
                        "tree/C.EXE: lzexe 0.90, overlay 2560\n"
                        "\n"));
  EXPECT_EQ(term_->bells(), 0);
}

// The manual page's way to get the exact bytes of every path back from JSON records: one path
// per NUL-ended item.
constexpr char kPathBytesScript[] =
    "import sys,json,base64; [sys.stdout.buffer.write((p.encode() if isinstance(p, str) else "
    "base64.b64decode(p[\"bytes\"])) + b\"\\0\") for p in (json.loads(l)[\"path\"] for l in "
    "sys.stdin.buffer)]";
// The manual page's jq filter, each path ended by a NUL.
constexpr char kJqPathFilter[] =
    "(if (.path|type) == \"string\" then .path else .path.bytes | @base64d end) + \"\\u0000\"";

// Names that an escape rule can get wrong, each an EXE file below names/: JSON's own specials,
// every kind of control, text escapes written literally, characters of every UTF-8 length,
// bytes that are not UTF-8 (in a name and in a directory's name), spaces, dots and length.
struct HostileName {
  std::string path;
  bool utf8;
};

class PakscanJsonPaths : public Session {
 protected:
  void SetUp() override {
    for (const HostileName& name : kNames) work_.Write(name.path, "MZ" + std::string(62, '\0'));
  }
  // The paths, sorted; only those that are UTF-8 with `only_utf8`.
  std::vector<std::string> Paths(bool only_utf8) const {
    std::vector<std::string> paths;
    for (const HostileName& name : kNames) {
      if (name.utf8 || !only_utf8) paths.push_back(name.path);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
  }
  // The NUL-ended items of a reader's output, sorted.
  static std::vector<std::string> Items(const std::string& out) {
    std::vector<std::string> items;
    for (size_t at = 0, end; (end = out.find('\0', at)) != std::string::npos; at = end + 1) {
      items.push_back(out.substr(at, end - at));
    }
    std::sort(items.begin(), items.end());
    return items;
  }
  HeadlessRun Read(const std::vector<std::string>& reader, const std::string& records) {
    std::vector<std::string> argv{"/usr/bin/env"};
    argv.insert(argv.end(), reader.begin(), reader.end());
    return RunHeadless(argv, work_.path(), env_, records, 30s);
  }

  const std::vector<HostileName> kNames = {
      {"names/back\\slash.EXE", true},
      {"names/quote\".EXE", true},
      {"names/new\nline\r.EXE", true},
      {"names/tab\there.EXE", true},
      {"names/esc\x1b[2J.EXE", true},
      {"names/del\x7f.EXE", true},
      {"names/csi\xc2\x9b"
       "31m.EXE",
       true},
      {"names/escaped \\u00e9 \\x41 \\n.EXE", true},
      {"names/line\xe2\x80\xa8separator.EXE", true},
      {"names/caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80.EXE", true},
      {"names/my games/keen.v1/Game v1 .EXE", true},
      {"names/" + std::string(240, 'L') + ".EXE", true},
      {"names/lower/relocs.exe", true},
      {"names/latin1 \xe9t\xe9.EXE", false},
      {"names/\xff\xfe.EXE", false},
      {"names/cut\xe6\x97.EXE", false},
      {"names/dir\xff/IN.EXE", false},
  };
};

TEST_F(PakscanJsonPaths, ReadersGetTheNamesOnDiskBack) {
  const HeadlessRun json = RunHeadless({bin_ + "/pakscan", "--recursive", "--format=json", "names"},
                                       work_.path(), env_, "", 30s);
  ASSERT_EQ(json.status, 0) << json.err;

  // python3's json module: every name's exact bytes, whether UTF-8 or not.
  const HeadlessRun python = Read({"python3", "-c", kPathBytesScript}, json.out);
  ASSERT_EQ(python.status, 0) << python.err;
  EXPECT_EQ(Items(python.out), Paths(false));

  // jq: the names that are UTF-8 exactly; @base64d gives text, so a name that is not UTF-8
  // comes with U+FFFD in place of its stray bytes.
  const HeadlessRun jq = Read({"jq", "-j", kJqPathFilter}, json.out);
  ASSERT_EQ(jq.status, 0) << jq.err;
  std::vector<std::string> jq_text;
  for (const std::string& item : Items(jq.out)) {
    if (item.find("\xef\xbf\xbd") == std::string::npos) jq_text.push_back(item);
  }
  EXPECT_EQ(jq_text, Paths(true));
  EXPECT_EQ(Items(jq.out).size(), kNames.size());

  // A backslash of a name is one backslash once decoded.
  const HeadlessRun backslash = Read({"jq", "-r", "select(.path|test(\"slash\")).path"}, json.out);
  EXPECT_EQ(backslash.out, "names/back\\slash.EXE\n");
}

}  // namespace
}  // namespace e2e
