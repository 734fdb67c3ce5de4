// SPDX-License-Identifier: MIT
// Compression benchmark: stream sizes of the greedy parse, the shipped parse and the bit-optimal
// reference parse (every match candidate in the window), with the shipped compressor's speed and
// what LZEXE's proof of the written file (read back, decode, compare) costs beside it. Figures,
// not a test: exits with 0 whether the goal of the proof's cost is met or not.
//
//   lzformat_bench [EXE...]     without arguments: the test programs and a 500 KiB program
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "synthetic_program.h"
#include "tests/support/bench_report.h"
#include "tests/support/bench_timing.h"
#include "tests/support/scratch_dir.h"
#include "tools/common/host_file.h"
#include "tools/lzformat/lz_format.h"
#include "tools/lzformat/lz_parse.h"
#include "tools/lzformat/lzexe_file.h"
#include "tools/lzformat/verify.h"

namespace lzformat {
namespace {

constexpr size_t kSyntheticBytes = 500 * 1024;
constexpr uint32_t kSyntheticSeed = 1;
constexpr int kTimingRuns = 3;
constexpr double kBytesPerKib = 1024.0;
constexpr double kPercent = 100.0;
constexpr double kMillisecondsPerSecond = 1e3;
// What the proof may cost beside the compression, in per cent of its time.
constexpr double kGoalProofShare = 10.0;
constexpr ParseOptions kGreedy{ParseMode::kGreedy, kShippedParse.chain_limit};
constexpr ParseOptions kReference{ParseMode::kOptimal, 0};

struct Input {
  std::string name;
  ExeFile exe;
  size_t file_bytes;
};

// The figures of one input: stream sizes per parse, the written file, and the best seconds.
struct Result {
  size_t greedy, shipped, optimal, packed_file;
  double compress, reference, proof;
  bool proved;
};

size_t StreamBytes(const std::vector<uint8_t>& image, const ParseOptions& options) {
  return EncodeStream(image, Parse(image, options)).size();
}

Result Measure(const Input& in) {
  Result r{};
  r.greedy = StreamBytes(in.exe.image, kGreedy);
  const testsupport::Stopwatch reference;
  r.optimal = StreamBytes(in.exe.image, kReference);
  r.reference = reference.Seconds();

  CompressedProgram packed;
  r.compress = testsupport::TimeRuns(kTimingRuns, [&] {
                 packed = CompressExe(in.exe);
                 return true;
               })->Best();
  r.shipped = packed.stream_bytes;
  r.packed_file = packed.file.size();

  const testsupport::ScratchDir dir;
  dir.WriteBytes("packed.exe", packed.file);
  r.proved = true;
  r.proof = testsupport::TimeRuns(kTimingRuns, [&] {
              r.proved = ProveCompressed(in.exe, dir.path() / "packed.exe") == Difference::kNone &&
                         r.proved;
              return true;
            })->Best();
  return r;
}

double Percent(double part, double whole) {
  return kPercent * part / whole;
}

// The change from `from` to `to` in per cent, with its sign.
std::string Change(size_t to, size_t from) {
  const double percent =
      Percent(static_cast<double>(to) - static_cast<double>(from), static_cast<double>(from));
  std::string text = percent >= 0 ? "+" : "";
  return text += testsupport::Number(percent);
}

std::string Ms(double seconds) {
  return testsupport::Number(seconds * kMillisecondsPerSecond);
}

std::string Count(size_t n) {
  return testsupport::Number(static_cast<double>(n));
}

// The columns of PrintRow.
testsupport::Table ResultTable() {
  return testsupport::Table({{"program", 20},
                             {"image", 7},
                             {"greedy", 7},
                             {"shipped", 7},
                             {"optimal", 7},
                             {"vs grd %", 9},
                             {"vs opt %", 9},
                             {"file", 7},
                             {"ratio %", 7},
                             {"compress ms", 11},
                             {"KiB/s", 6},
                             {"ref ms", 7},
                             {"proof ms", 8}});
}

void PrintRow(const testsupport::Table& table, const Input& in, const Result& r) {
  const double kib = static_cast<double>(in.exe.image.size()) / kBytesPerKib;
  table.PrintRow(
      {in.name, Count(in.exe.image.size()), Count(r.greedy), Count(r.shipped), Count(r.optimal),
       Change(r.shipped, r.greedy), Change(r.shipped, r.optimal), Count(r.packed_file),
       testsupport::Number(
           Percent(static_cast<double>(r.packed_file), static_cast<double>(in.file_bytes))),
       Ms(r.compress), testsupport::Number(kib / r.compress), Ms(r.reference), Ms(r.proof)});
}

bool Load(const std::filesystem::path& path, std::vector<Input>& inputs) {
  const tools::FileResult<tools::Bytes> file = tools::ReadHostFile(path);
  if (!file.ok()) return false;
  try {
    inputs.push_back({path.filename().string(), ParseExe(file.value()), file.value().size()});
  } catch (const FormatError& e) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), e.what());
    return false;
  }
  return true;
}

// The EXE files of the test data and of the test programs, and the synthetic program.
std::vector<Input> DefaultInputs() {
  std::vector<Input> inputs;
  for (const char* dir : {TESTDATA_DIR, LZTEST_PROGRAM_DIR}) {
    std::error_code ec;
    std::vector<std::filesystem::path> found;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
      if (e.path().extension() == ".EXE") found.push_back(e.path());
    }
    std::sort(found.begin(), found.end());
    for (const auto& p : found) Load(p, inputs);
  }
  ExeFile synthetic = test::SyntheticProgram(kSyntheticBytes, kSyntheticSeed);
  const size_t bytes = WriteExe(synthetic).size();
  inputs.push_back({"synthetic 500 KiB", std::move(synthetic), bytes});
  return inputs;
}

int Run(int argc, char** argv) {
  std::vector<Input> inputs;
  for (int i = 1; i < argc; ++i) Load(argv[i], inputs);
  if (argc == 1) inputs = DefaultInputs();
  std::printf(
      "Stream bytes per parse; shipped = optimal parse over %u match candidates per position,\n"
      "optimal = the same over every candidate in the window (the format's limits).\n"
      "Proof = reading the written file back, decoding it and comparing it with the input;\n"
      "its share = its time in per cent of the compression's. Times are the best of %d runs,\n"
      "but for the one run of the reference parse (ref).\n\n",
      kShippedParse.chain_limit, kTimingRuns);
  const testsupport::Table table = ResultTable();
  table.PrintHeadings();
  std::vector<Result> results;
  for (const Input& in : inputs) {
    results.push_back(Measure(in));
    PrintRow(table, in, results.back());
  }
  std::printf("\n");
  testsupport::Goals goals;
  for (size_t i = 0; i < inputs.size(); ++i) {
    if (!results[i].proved) std::fprintf(stderr, "%s: proof fails\n", inputs[i].name.c_str());
    goals.Check(inputs[i].name + ": proof / compression",
                Percent(results[i].proof, results[i].compress), "%",
                testsupport::AtMost(kGoalProofShare));
  }
  goals.PrintVerdict();
  return 0;
}

}  // namespace
}  // namespace lzformat

int main(int argc, char** argv) {
  return lzformat::Run(argc, argv);
}
