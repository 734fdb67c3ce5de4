// SPDX-License-Identifier: MIT
// Test-only EXEPACK packer: turns a DOS EXE file into the packed form (packed data, variables
// block, unpacker, relocation table) so that the unpacker has inputs made by the project.
//
//   testpack STUB IN.EXE OUT.EXE [SKIP_LEN]
//
// STUB is the assembled unpacker (variables block first, "Packed file is corrupt" last); its
// signature position tells the 16- from the 18-byte variables block. SKIP_LEN (18-byte block only,
// default 1) adds SKIP_LEN - 1 paragraphs between the packed data and the variables block. Data
// behind IN.EXE's load image is copied behind the packed image unchanged.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "formats/exe_file.h"
#include "formats/exepack.h"
#include "tools/common/exe_header.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Runs at least this long become fill commands (a fill costs 4 bytes of packed data).
constexpr uint32_t kMinRun = 5;
// Longest fill or copy; the unpacker's string operations must not wrap a 64 KiB offset.
constexpr uint32_t kMaxCount = 0xFFF0;
// Stack that the unpacker uses behind its own copy (see unpacker_stub.asm).
constexpr uint32_t kStubStackBytes = 0x200;

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const Bytes& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

uint32_t Paragraphs(uint32_t bytes) {
  return (bytes + tools::kParagraph - 1) / tools::kParagraph;
}

// The program as the packer takes it.
struct ExeFile {
  tools::ExeHeader header;
  Bytes image;    // padded with zeros to whole paragraphs
  Bytes trailer;  // data behind the load image
  std::vector<std::vector<uint16_t>> groups = std::vector<std::vector<uint16_t>>(
      formats::kExepackRelocationGroups);  // relocation offsets per 64 KiB group
};

ExeFile ReadProgram(const Bytes& file) {
  formats::ExeFile parsed = formats::ParseExe(file);
  ExeFile exe{.header = parsed.header,
              .image = std::move(parsed.image),
              .trailer = std::move(parsed.trailer)};
  exe.image.resize(Paragraphs(static_cast<uint32_t>(exe.image.size())) * tools::kParagraph);
  for (const formats::MzRelocation& r : parsed.relocations) {
    const uint32_t linear = formats::LinearAddress(r);
    const uint32_t group = linear / formats::kExepackGroupBytes;
    if (group >= formats::kExepackRelocationGroups)
      throw std::runtime_error("relocation past 1 MiB");
    exe.groups[group].push_back(static_cast<uint16_t>(linear % formats::kExepackGroupBytes));
  }
  return exe;
}

struct Chunk {
  uint32_t start;
  uint32_t length;
  bool fill;
};

uint32_t PackedSize(const Chunk& c) {
  return c.fill ? 4 : c.length + 3;
}

// Cuts the image into fills (runs of one byte) and copies (everything in between).
std::vector<Chunk> Chunks(const Bytes& image) {
  std::vector<Chunk> chunks;
  const uint32_t n = static_cast<uint32_t>(image.size());
  auto run_at = [&](uint32_t i) {
    uint32_t r = 1;
    while (i + r < n && image[i + r] == image[i] && r < kMaxCount) ++r;
    return r;
  };
  uint32_t i = 0;
  while (i < n) {
    const uint32_t run = run_at(i);
    if (run >= kMinRun) {
      chunks.push_back({i, run, true});
      i += run;
      continue;
    }
    const uint32_t start = i;
    while (i < n && i - start < kMaxCount && run_at(i) < kMinRun) ++i;
    chunks.push_back({start, i - start, false});
  }
  return chunks;
}

// Packs the image. The data is unpacked backwards in place, so no prefix of the packed data may be
// longer than the image part it stands for, or the unpacker would overwrite bytes it has yet to
// read. The image start is therefore left as it is, up to the first chunk from which that holds.
Bytes Pack(const Bytes& image) {
  const std::vector<Chunk> chunks = Chunks(image);
  if (chunks.empty()) throw std::runtime_error("empty image");
  const size_t n = chunks.size();
  // worst[j]: the most by which the packed data of chunks j..k outgrows them, over k < n - 1.
  std::vector<int64_t> worst(n, std::numeric_limits<int64_t>::min());
  for (size_t j = n - 1; j-- > 0;) {
    const int64_t growth = static_cast<int64_t>(PackedSize(chunks[j])) - chunks[j].length;
    worst[j] = growth + std::max<int64_t>(0, worst[j + 1]);
  }
  size_t first = 0;
  while (worst[first] > 0) ++first;

  Bytes packed(image.begin(), image.begin() + chunks[first].start);
  for (size_t c = first; c < n; ++c) {
    const Chunk& chunk = chunks[c];
    if (chunk.fill) {
      packed.push_back(image[chunk.start]);
    } else {
      packed.insert(packed.end(), image.begin() + chunk.start,
                    image.begin() + chunk.start + chunk.length);
    }
    packed.push_back(static_cast<uint8_t>(chunk.length & 0xFF));
    packed.push_back(static_cast<uint8_t>(chunk.length >> 8));
    uint8_t command = chunk.fill ? formats::kExepackFill : formats::kExepackCopy;
    if (c == first) command |= formats::kExepackLastCommand;
    packed.push_back(command);
  }
  while (packed.size() % tools::kParagraph != 0) packed.push_back(formats::kExepackPadding);
  return packed;
}

void PutWord(Bytes& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

// The size of the unpacker's variables block, from where its "RB" signature stands; checks that
// the unpacker ends with its message and takes the skip length.
uint32_t VariablesSize(const Bytes& stub, uint16_t skip_len) {
  const std::string_view message = formats::kExepackMessage;
  uint32_t vars_size = 0;
  if (std::memcmp(stub.data() + formats::kExepackVarsShort - 2, "RB", 2) == 0) {
    vars_size = formats::kExepackVarsShort;
  } else if (std::memcmp(stub.data() + formats::kExepackVarsLong - 2, "RB", 2) == 0) {
    vars_size = formats::kExepackVarsLong;
  } else {
    throw std::runtime_error("unpacker has no signature");
  }
  if (stub.size() < vars_size + message.size() ||
      std::memcmp(stub.data() + stub.size() - message.size(), message.data(), message.size()) !=
          0) {
    throw std::runtime_error("unpacker does not end with its message");
  }
  if (vars_size == formats::kExepackVarsShort && skip_len != 1) {
    throw std::runtime_error("skip length needs the 18-byte variables block");
  }
  return vars_size;
}

// Where the packed program's parts lie, in paragraphs.
struct PackedLayout {
  uint32_t packed_paras;  // the packed image
  uint32_t dest_len;      // the unpacked image
  uint32_t area_paras;    // the unpacker with its variables and relocation groups
};

// The packed program's header: entry in the unpacker, its stack behind it, the memory the
// unpacked image and the unpacker need.
tools::ExeHeader PackedHeader(const ExeFile& exe, const PackedLayout& l, uint32_t vars_size,
                              uint32_t image_bytes) {
  const uint32_t stub_memory = Paragraphs(l.area_paras * tools::kParagraph + kStubStackBytes);
  const uint32_t needed = l.dest_len + std::max<uint32_t>(exe.header.min_alloc, stub_memory);
  const uint32_t image_paras = Paragraphs(image_bytes);
  if (needed > 0xFFFF + image_paras) throw std::runtime_error("program too large");

  tools::ExeHeader h{};
  std::memcpy(h.signature, "MZ", 2);
  const uint32_t file_size = static_cast<uint32_t>(sizeof h) + image_bytes;
  h.last_page_bytes = static_cast<uint16_t>(file_size % tools::kPageSize);
  h.pages = static_cast<uint16_t>((file_size + tools::kPageSize - 1) / tools::kPageSize);
  h.header_paras = static_cast<uint16_t>(sizeof h / tools::kParagraph);
  h.min_alloc = static_cast<uint16_t>(needed > image_paras ? needed - image_paras : 0);
  h.max_alloc = std::max(exe.header.max_alloc, h.min_alloc);
  h.ss = static_cast<uint16_t>(l.packed_paras);
  h.sp = static_cast<uint16_t>(l.area_paras * tools::kParagraph + kStubStackBytes);
  h.ip = static_cast<uint16_t>(vars_size);
  h.cs = static_cast<uint16_t>(l.packed_paras);
  h.reloc_offset = static_cast<uint16_t>(sizeof h - sizeof h.packer_id);
  return h;
}

Bytes Build(const Bytes& stub, const ExeFile& exe, uint16_t skip_len) {
  const uint32_t vars_size = VariablesSize(stub, skip_len);
  Bytes area = stub;
  for (const std::vector<uint16_t>& group : exe.groups) {
    PutWord(area, static_cast<uint16_t>(group.size()));
    for (uint16_t offset : group) PutWord(area, offset);
  }

  Bytes image = Pack(exe.image);
  image.resize(image.size() + (skip_len - 1u) * tools::kParagraph, 0);
  const PackedLayout layout{.packed_paras = static_cast<uint32_t>(image.size()) / tools::kParagraph,
                            .dest_len = static_cast<uint32_t>(exe.image.size()) / tools::kParagraph,
                            .area_paras = Paragraphs(static_cast<uint32_t>(area.size()))};
  // The unpacker moves itself behind the unpacked image; the old copy must not overlap the new.
  if (layout.packed_paras + layout.area_paras > layout.dest_len) {
    throw std::runtime_error("image does not shrink enough to be packed");
  }

  formats::ExepackVars vars{};
  vars.real_ip = exe.header.ip;
  vars.real_cs = exe.header.cs;
  vars.exepack_size = static_cast<uint16_t>(area.size());
  vars.real_sp = exe.header.sp;
  vars.real_ss = exe.header.ss;
  vars.dest_len = static_cast<uint16_t>(layout.dest_len);
  vars.skip_len = skip_len;
  std::memcpy(area.data(), &vars, vars_size - 2);
  image.insert(image.end(), area.begin(), area.end());

  const tools::ExeHeader h =
      PackedHeader(exe, layout, vars_size, static_cast<uint32_t>(image.size()));
  Bytes out(sizeof h);
  std::memcpy(out.data(), &h, sizeof h);
  out.insert(out.end(), image.begin(), image.end());
  out.insert(out.end(), exe.trailer.begin(), exe.trailer.end());
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: testpack STUB IN.EXE OUT.EXE [SKIP_LEN]\n");
    return 2;
  }
  try {
    const uint16_t skip_len = argc == 5 ? static_cast<uint16_t>(std::stoul(argv[4])) : 1;
    if (skip_len < 1) throw std::runtime_error("skip length must be at least 1");
    const Bytes stub = ReadFile(argv[1]);
    const ExeFile exe = ReadProgram(ReadFile(argv[2]));
    WriteFile(argv[3], Build(stub, exe, skip_len));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "testpack: %s: %s\n", argv[2], e.what());
    return 1;
  }
  return 0;
}
