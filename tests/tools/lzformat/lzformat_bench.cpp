// SPDX-License-Identifier: MIT
// Compression benchmark: stream sizes of the greedy parse, the shipped parse and the bit-optimal
// reference parse (every match candidate in the window), with the shipped compressor's speed and
// what LZEXE's proof of the written file (read back, decode, compare) costs beside it.
//
//   lzformat_bench [EXE...]     without arguments: the test programs and a 500 KiB program
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "synthetic_program.h"
#include "tests/support/scratch_dir.h"
#include "tools/common/host_file.h"
#include "tools/lzformat/lz_format.h"
#include "tools/lzformat/lz_parse.h"
#include "tools/lzformat/lzexe_file.h"
#include "tools/lzformat/verify.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kSyntheticBytes = 500 * 1024;
constexpr uint32_t kSyntheticSeed = 1;
constexpr int kTimingRuns = 3;
constexpr lzformat::ParseOptions kGreedy{lzformat::ParseMode::kGreedy,
                                         lzformat::kShippedParse.chain_limit};
constexpr lzformat::ParseOptions kReference{lzformat::ParseMode::kOptimal, 0};

struct Input {
  std::string name;
  lzformat::ExeFile exe;
  size_t file_bytes;
};

size_t StreamBytes(const std::vector<uint8_t>& image, const lzformat::ParseOptions& options) {
  return lzformat::EncodeStream(image, lzformat::Parse(image, options)).size();
}

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void Report(const Input& in) {
  const std::vector<uint8_t>& image = in.exe.image;
  const size_t greedy = StreamBytes(image, kGreedy);
  const auto ref_start = Clock::now();
  const size_t optimal = StreamBytes(image, kReference);
  const double ref_seconds = Seconds(Clock::now() - ref_start);

  size_t shipped = 0;
  size_t packed_file = 0;
  double best = 1e9;
  double proof = 1e9;
  const testsupport::ScratchDir dir;
  for (int i = 0; i < kTimingRuns; ++i) {
    const auto start = Clock::now();
    const lzformat::CompressedProgram p = lzformat::CompressExe(in.exe);
    best = std::min(best, Seconds(Clock::now() - start));
    shipped = p.stream_bytes;
    packed_file = p.file.size();

    dir.WriteBytes("packed.exe", p.file);
    const auto proof_start = Clock::now();
    const lzformat::Difference d = lzformat::ProveCompressed(in.exe, dir.path() / "packed.exe");
    proof = std::min(proof, Seconds(Clock::now() - proof_start));
    if (d != lzformat::Difference::kNone)
      std::fprintf(stderr, "%s: proof fails\n", in.name.c_str());
  }
  const double kib = static_cast<double>(image.size()) / 1024.0;
  std::printf(
      "%-22s %9zu %9zu %9zu %9zu  %+6.2f%% %+6.2f%%  %9zu %5.1f%%  %7.3f s %6.0f KiB/s  %6.2f s"
      "  %7.4f s %5.1f%%\n",
      in.name.c_str(), image.size(), greedy, shipped, optimal,
      100.0 * (static_cast<double>(shipped) - static_cast<double>(greedy)) /
          static_cast<double>(greedy),
      100.0 * (static_cast<double>(shipped) - static_cast<double>(optimal)) /
          static_cast<double>(optimal),
      packed_file, 100.0 * static_cast<double>(packed_file) / static_cast<double>(in.file_bytes),
      best, kib / best, ref_seconds, proof, 100.0 * proof / best);
}

bool Load(const std::filesystem::path& path, std::vector<Input>& inputs) {
  const tools::FileResult<tools::Bytes> file = tools::ReadHostFile(path);
  if (!file.ok()) return false;
  try {
    inputs.push_back(
        {path.filename().string(), lzformat::ParseExe(file.value()), file.value().size()});
  } catch (const lzformat::FormatError& e) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), e.what());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Input> inputs;
  if (argc > 1) {
    for (int i = 1; i < argc; ++i) Load(argv[i], inputs);
  } else {
    for (const char* dir : {TESTDATA_DIR, LZTEST_PROGRAM_DIR}) {
      std::error_code ec;
      std::vector<std::filesystem::path> found;
      for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        if (e.path().extension() == ".EXE") found.push_back(e.path());
      }
      std::sort(found.begin(), found.end());
      for (const auto& p : found) Load(p, inputs);
    }
    lzformat::ExeFile synthetic = lzformat::test::SyntheticProgram(kSyntheticBytes, kSyntheticSeed);
    const size_t bytes = lzformat::WriteExe(synthetic).size();
    inputs.push_back({"synthetic 500 KiB", std::move(synthetic), bytes});
  }
  std::printf(
      "Stream bytes per parse; shipped = optimal parse over %u match candidates per position,\n"
      "optimal = the same over every candidate in the window (the format's limits).\n\n",
      lzformat::kShippedParse.chain_limit);
  std::printf(
      "Proof = reading the written file back, decoding it and comparing it with the input,\n"
      "also as a share of the compression time (goal: under 10%%).\n\n");
  std::printf("%-22s %9s %9s %9s %9s  %7s %7s  %9s %6s  %9s %12s  %8s  %9s %6s\n", "program",
              "image", "greedy", "shipped", "optimal", "vs grd", "vs opt", "file", "ratio",
              "compress", "speed", "ref time", "proof", "share");
  for (const Input& in : inputs) Report(in);
  return 0;
}
