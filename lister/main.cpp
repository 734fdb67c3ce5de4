// PAKSCAN's entry on the host. Long options ask for the scan of host files and directory trees;
// without them the listing runs on this process's emulated PC, its command tail built from the
// words left (a "--" that ended the options is not part of it).
#include <cstdio>
#include <string>
#include <vector>

#include "hostopts/long_options.h"
#include "lister/host_scan.h"
#include "lister/pakscan.h"
#include "pc/program.h"

int main(int argc, char** argv) {
  hostopts::CommandLine line = hostopts::ParseLongOptions(argc, argv, pakscan::kHostScanOptions);
  if (!line.error.empty()) return pakscan::HostUsageError(line.error, stderr);
  if (pakscan::WantsHostScan(line)) return pakscan::RunHostScan(line, stdout, stderr);
  if (!line.ended) return pc::RunProgram(argc, argv, &pakscan::PakscanMain);
  std::vector<char*> words{argv[0]};
  for (std::string& word : line.words) words.push_back(word.data());
  words.push_back(nullptr);
  return pc::RunProgram(static_cast<int>(words.size() - 1), words.data(), &pakscan::PakscanMain);
}
