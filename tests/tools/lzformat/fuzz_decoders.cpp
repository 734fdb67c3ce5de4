// SPDX-License-Identifier: MIT
// libFuzzer target for everything that reads untrusted bytes: whole compressed files, the bit
// stream, both relocation tables, the EXE parser and the EXEPACK unpacker. Inputs that parse are
// pushed on through the writers and the compressor, whose results must read back unchanged.
//
// The first byte picks the decoder (the cheap ones more often); the last modes patch a valid
// compressed program with the rest of the input (pairs of a 16-bit offset and a byte), which
// reaches deep into the decoder at once.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "formats/exepack_unpack.h"
#include "synthetic_program.h"
#include "tools/lzformat/lz_format.h"
#include "tools/lzformat/lz_parse.h"
#include "tools/lzformat/lzexe_file.h"

namespace lzformat {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kStreamOutputLimit = 1 << 13;
constexpr size_t kMaxCompressedImage = 1 << 14;  // keeps the compressor mode fast

void Check(bool ok) {
  if (!ok) std::abort();
}

void DecompressAndWrite(std::span<const uint8_t> file) {
  const UnpackedProgram u = DecompressExe(file);
  const ExeFile back = ParseExe(WriteExe(u.exe));
  Check(back.image == u.exe.image);
  Check(back.relocations.size() == u.exe.relocations.size());
}

const Bytes& ValidProgram() {
  static const Bytes file = [] {
    ExeFile exe = test::SyntheticProgram(3000, 1);
    exe.image.resize(5000, 0);
    return CompressExe(exe).file;
  }();
  return file;
}

// Runs the decoder that `choice` picks on `in`.
void Decode(uint8_t choice, std::span<const uint8_t> in) {
  switch (choice % 16) {
    case 0:
    case 1:
    case 2:
      DecompressAndWrite(in);
      break;
    case 3:
    case 4:
      DecodeStream(in, kStreamOutputLimit);
      break;
    case 5:
      DecodeRelocs091(in);
      break;
    case 6:
      DecodeRelocs090(in);
      break;
    case 7: {
      const ExeFile exe = ParseExe(in);
      if (exe.image.size() > kMaxCompressedImage) break;
      const UnpackedProgram u = DecompressExe(CompressExe(exe).file);
      Check(u.exe.image == exe.image && u.exe.trailer == exe.trailer);
      break;
    }
    case 8: {
      const Bytes image(in.begin(), in.end());
      for (const ParseMode mode : {ParseMode::kGreedy, ParseMode::kOptimal}) {
        const Bytes stream = EncodeStream(image, Parse(image, {mode, 8}));
        Check(DecodeStream(stream, image.size()).data == image);
      }
      break;
    }
    case 9: {
      const formats::ExepackResult r = formats::UnpackExepack(Bytes(in.begin(), in.end()));
      if (r.failure == formats::ExepackFailure::kNone) {
        Check(ParseExe(r.unpacked.exe).image == r.unpacked.program.image);
      }
      break;
    }
    default: {
      Bytes file = ValidProgram();
      for (size_t i = 0; i + 3 <= in.size(); i += 3) {
        const size_t at = static_cast<size_t>(in[i] | (in[i + 1] << 8)) % file.size();
        file[at] = in[i + 2];
      }
      DecompressAndWrite(file);
    }
  }
}

}  // namespace
}  // namespace lzformat

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  try {
    lzformat::Decode(data[0], std::span<const uint8_t>(data + 1, size - 1));
  } catch (const lzformat::FormatError&) {
  }
  return 0;
}
