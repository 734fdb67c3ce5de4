// SPDX-License-Identifier: MIT
#include "formats/exepack_unpack.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "formats/exe_file.h"
#include "formats/exepack.h"

namespace formats {
namespace {

using Bytes = std::vector<uint8_t>;
using Failure = ExepackFailure;

// The part of the header that DOS reads; the packer-id bytes behind it are optional.
constexpr uint32_t kMinHeaderBytes = kPackerFieldsAt;
// The largest value a 16-bit header field holds; BuildExe caps the memory request at it.
constexpr uint16_t kMaxParagraphs = 0xFFFF;

// Reads a little-endian word, 34h 12h as 1234h. The caller makes sure that both bytes exist.
uint16_t Word(const Bytes& data, size_t at) {
  return static_cast<uint16_t>(data[at] | (data[at + 1] << 8));
}

// Rounds up, so 17 bytes take 2 paragraphs and 0 bytes take none.
uint32_t Paragraphs(uint32_t bytes) {
  return (bytes + kParagraph - 1) / kParagraph;
}

// What ReadLayout learns from the packed file. The later steps use these offsets without testing
// them against the file again, so they hold only after it has returned kNone.
struct PackedLayout {
  MzHeader header;
  uint32_t image_start;  // file offset of the load image
  uint32_t image_end;    // file offset behind the load image
  uint32_t vars_at;      // file offset of the variables block (CS:0)
  uint32_t vars_size;    // 16 or 18
  ExepackVars vars;
  uint32_t table_at;     // file offset of the relocation table
  uint32_t area_end;     // file offset behind the relocation table
  uint32_t packed_size;  // bytes of packed data at the image start
};

// Tests run from the outside in, each relying on those before it, and the first failure is
// returned. By then some fields of out may already be set.
Failure ReadLayout(const Bytes& file, PackedLayout& out) {
  if (file.size() < kMinHeaderBytes) return Failure::kTruncatedHeader;
  MzHeader& h = out.header;
  h = {};
  // A file may end before the optional packer fields; the part of the header it lacks stays zero.
  std::memcpy(&h, file.data(), std::min<size_t>(sizeof h, file.size()));
  if (!HasMzSignature(file)) return Failure::kNotExe;
  if (h.pages == 0 || h.last_page_bytes >= kPageSize) return Failure::kBadHeader;
  out.image_end = h.pages * kPageSize;
  // A last page count of 0 means a full page. With 3 pages and 100 bytes in the last, the image
  // ends at 1536 - 412 = 1124.
  if (h.last_page_bytes != 0) out.image_end -= kPageSize - h.last_page_bytes;
  out.image_start = h.header_paras * kParagraph;
  if (out.image_start < kMinHeaderBytes || out.image_start > out.image_end) {
    return Failure::kBadHeader;
  }
  if (out.image_end > file.size()) return Failure::kImagePastFile;
  // The table offset counts even without relocations: one that lies behind the end of the file is
  // refused here.
  if (h.reloc_offset + uint32_t{h.relocations} * sizeof(MzRelocation) > file.size()) {
    return Failure::kRelocationsPastFile;
  }
  const std::optional<ExepackVarsPlace> place = FindExepackVars(ReadMzHeader(file));
  if (!place) return Failure::kNotExepack;
  out.vars_size = place->size;
  out.vars_at = place->at;
  const std::string_view signature = kExepackSignature;
  if (std::memcmp(file.data() + place->signature_at, signature.data(), signature.size()) != 0) {
    return Failure::kNotExepack;
  }
  out.vars = {};
  // Leaves out the two signature bytes. In the 16-byte form they sit where skip_len would be and
  // would be taken for a length.
  std::memcpy(&out.vars, file.data() + out.vars_at, out.vars_size - 2);
  // The short form has no gap between packed data and block, which the long form writes as 1.
  if (out.vars_size == kExepackVarsShort) out.vars.skip_len = 1;

  out.area_end = out.vars_at + out.vars.exepack_size;
  // Also puts the end of the area at or behind the start of the search below, which needs a proper
  // range.
  if (out.vars.exepack_size < out.vars_size || out.area_end > out.image_end) {
    return Failure::kVarsPastImage;
  }
  const std::string_view message = kExepackMessage;
  const auto area_begin = file.begin() + out.vars_at + out.vars_size;
  const auto area_stop = file.begin() + out.area_end;
  const auto found = std::search(area_begin, area_stop, message.begin(), message.end());
  if (found == area_stop) return Failure::kNoMessage;
  out.table_at = static_cast<uint32_t>(found - file.begin() + message.size());

  // Keeps the subtraction below from going under zero.
  if (out.vars.skip_len == 0 || out.vars.skip_len - 1u > h.cs) return Failure::kBadSkipLength;
  // The packed data runs from the image start to the gap before the block at CS:0. With CS 200h
  // and skip_len 3 it is 510 paragraphs, or 8160 bytes.
  out.packed_size = (h.cs - (out.vars.skip_len - 1u)) * kParagraph;
  return Failure::kNone;
}

// Runs the commands backwards over one buffer that starts as the packed data, the way the
// unpacker does in memory; what no command overwrites keeps its packed bytes.
Failure UnpackImage(const Bytes& file, const PackedLayout& layout, Bytes& image) {
  const uint32_t dest_size = layout.vars.dest_len * kParagraph;
  // Packed data and unpacked image both start at offset 0 of this buffer, so it takes the larger
  // of the two sizes.
  image.assign(std::max(dest_size, layout.packed_size), 0);
  std::copy_n(file.begin() + layout.image_start, layout.packed_size, image.begin());

  // Both positions point just behind the next byte to use and move down towards 0.
  uint32_t src = layout.packed_size;
  uint32_t dst = dest_size;
  // FFh is no command, with or without the last-command bit, so skipping it cannot swallow one.
  for (uint32_t skipped = 0;
       src > 0 && image[src - 1] == kExepackPadding && skipped < kExepackMaxPadding; ++skipped) {
    --src;
  }
  for (;;) {
    // A command takes at least three bytes, in file order the count's low byte, its high byte and
    // the command. The bytes 20h 05h 00h B1h write five blanks and end the data.
    if (src < 3) return Failure::kStreamPastData;
    const uint8_t command = image[src - 1];
    const uint32_t count = Word(image, src - 3);
    src -= 3;
    // The lowest bit only marks the end, so B0h and B1h both fill, B2h and B3h both copy.
    switch (command & ~kExepackLastCommand) {
      case kExepackFill: {
        if (src < 1) return Failure::kStreamPastData;
        const uint8_t value = image[--src];
        // Tested before the subtraction, which would otherwise wrap around.
        if (count > dst) return Failure::kStreamPastImage;
        std::fill_n(image.begin() + (dst - count), count, value);
        dst -= count;
        break;
      }
      case kExepackCopy:
        if (count > src) return Failure::kStreamPastData;
        if (count > dst) return Failure::kStreamPastImage;
        // Source and destination can overlap. Going down byte by byte, with dst at or above src,
        // reads each byte before it is overwritten.
        for (uint32_t i = 0; i < count; ++i) image[--dst] = image[--src];
        break;
      default:
        return Failure::kBadCommand;
    }
    // Tested after the command has run, since the last one carries data too.
    if (command & kExepackLastCommand) break;
  }
  // Cuts off what is left of packed data that was longer than the image.
  image.resize(dest_size);
  return Failure::kNone;
}

Failure ReadRelocations(const Bytes& file, const PackedLayout& layout, uint32_t image_size,
                        std::vector<MzRelocation>& relocations) {
  uint32_t at = layout.table_at;
  for (uint32_t group = 0; group < kExepackRelocationGroups; ++group) {
    if (at + 2 > layout.area_end) return Failure::kRelocTablePastEnd;
    const uint32_t count = Word(file, at);
    at += 2;
    // Covers all offsets of the group at once, so the loop below reads without further tests.
    if (at + count * 2 > layout.area_end) return Failure::kRelocTablePastEnd;
    for (uint32_t i = 0; i < count; ++i, at += 2) {
      const uint16_t offset = Word(file, at);
      // A relocation patches a word, so both of its bytes must be in the image. In an image of
      // 10010h bytes the last offset allowed in group 1 is 0Eh.
      if (group * kExepackGroupBytes + offset + 2u > image_size) {
        return Failure::kRelocationOutside;
      }
      // Groups are 64 KB apart, or 1000h paragraphs: offset 34h in group 2 becomes 2000h:0034h.
      relocations.push_back({offset, static_cast<uint16_t>(group * 0x1000)});
    }
  }
  return Failure::kNone;
}

ExeFile BuildExe(const PackedLayout& layout, Bytes image, std::vector<MzRelocation> relocations) {
  // The packed program asked for enough memory to unpack into; the unpacked one asks for at
  // least as much, so that its stack and data beyond the image still fit.
  const MzHeader& packed = layout.header;
  const uint32_t packed_total =
      Paragraphs(layout.image_end - layout.image_start) + packed.min_alloc;
  const uint32_t dest_len = layout.vars.dest_len;
  // An image of 300 paragraphs that asked for 100 more had 400; unpacked to 350, it asks for 50.
  // Where the image alone exceeds the old total the request is 0.
  const uint32_t min_alloc =
      std::min<uint32_t>(packed_total > dest_len ? packed_total - dest_len : 0, kMaxParagraphs);

  ExeFile program;
  MzHeader& h = program.header;
  // The new header starts as zeros. Its size and relocation fields are left for WriteExe, which
  // derives them from the contents.
  std::memcpy(h.signature, "MZ", 2);
  h.min_alloc = static_cast<uint16_t>(min_alloc);
  // The maximum may not fall below the raised minimum.
  h.max_alloc = std::max(packed.max_alloc, h.min_alloc);
  h.ss = layout.vars.real_ss;
  h.sp = layout.vars.real_sp;
  h.ip = layout.vars.real_ip;
  h.cs = layout.vars.real_cs;
  program.relocations = std::move(relocations);
  program.image = std::move(image);
  return program;
}

}  // namespace

// Stops at the first step that fails and leaves result.unpacked in its initial state. The
// relocations come after the image because they are checked against its unpacked size.
ExepackResult UnpackExepack(const Bytes& file) {
  ExepackResult result;
  PackedLayout layout{};
  result.failure = ReadLayout(file, layout);
  if (result.failure != Failure::kNone) return result;
  Bytes image;
  result.failure = UnpackImage(file, layout, image);
  if (result.failure != Failure::kNone) return result;
  std::vector<MzRelocation> relocations;
  result.failure = ReadRelocations(file, layout, static_cast<uint32_t>(image.size()), relocations);
  if (result.failure != Failure::kNone) return result;

  ExepackUnpacked& u = result.unpacked;
  u.program = BuildExe(layout, std::move(image), std::move(relocations));
  u.exe = WriteExe(u.program);
  u.vars_size = layout.vars_size;
  u.file_size = static_cast<uint32_t>(file.size());
  u.expected_size = layout.image_end;
  // Counted in the program, since the local vector has been moved from.
  u.relocations = static_cast<uint32_t>(u.program.relocations.size());
  return result;
}

}  // namespace formats
