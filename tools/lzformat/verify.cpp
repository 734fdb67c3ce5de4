// SPDX-License-Identifier: MIT
// Decode-and-compare of a freshly written compressed program.
#include "tools/lzformat/verify.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "tools/common/host_file.h"
#include "tools/lzformat/integrity.h"

namespace lzformat {
namespace {

constexpr uint16_t kAllMemory = 0xFFFF;  // maxalloc: as much memory as there is

// Image addresses of `relocations` in ascending order: the compressed table keeps addresses,
// not the segment:offset split of the original header.
std::vector<uint32_t> SortedAddresses(const std::vector<tools::ExeRelocation>& relocations) {
  std::vector<uint32_t> addresses;
  addresses.reserve(relocations.size());
  for (const tools::ExeRelocation& r : relocations) addresses.push_back(LinearAddress(r));
  std::sort(addresses.begin(), addresses.end());
  return addresses;
}

// A maxalloc within the decompressor's room of FFFFh is stored as FFFFh and decodes as FFFFh:
// both ask for all the memory there is (more than a PC has), so the program runs as before.
bool SameMaxAlloc(uint16_t original, uint16_t decoded, const DataBlock& block) {
  if (decoded == original) return true;
  return decoded == kAllMemory && uint32_t{original} + ExtraAllocParas(block) >= kAllMemory;
}

}  // namespace

Difference ProveCompressed(const ExeFile& original, const std::filesystem::path& written) {
  const tools::FileResult<tools::Bytes> file = tools::ReadHostFile(written);
  if (!file.ok()) return Difference::kUnreadable;
  const Integrity integrity = CheckIntegrity(file.value());
  if (!integrity.fault.empty()) return Difference::kDamaged;

  const ExeFile& decoded = integrity.program.exe;
  const tools::ExeHeader& a = original.header;
  const tools::ExeHeader& b = decoded.header;
  if (decoded.image != original.image) return Difference::kImage;
  if (SortedAddresses(decoded.relocations) != SortedAddresses(original.relocations)) {
    return Difference::kRelocations;
  }
  if (b.cs != a.cs || b.ip != a.ip) return Difference::kEntry;
  if (b.ss != a.ss || b.sp != a.sp) return Difference::kStack;
  if (b.min_alloc != a.min_alloc ||
      !SameMaxAlloc(a.max_alloc, b.max_alloc, integrity.program.block)) {
    return Difference::kMemory;
  }
  if (decoded.trailer != original.trailer) return Difference::kTrailer;
  return Difference::kNone;
}

}  // namespace lzformat
