#include "pc/dos/files.h"

namespace pc::dos {

namespace {
Status NotYet() { return Status::Failure(Error::kInvalidFunction); }
}  // namespace

Status Create(std::string_view, uint16_t, uint16_t&) { return NotYet(); }
Status Open(std::string_view, uint8_t, uint16_t&) { return NotYet(); }
Status Close(uint16_t) { return NotYet(); }
Status Read(uint16_t, std::span<uint8_t>, uint16_t&) { return NotYet(); }
Status Write(uint16_t, std::span<const uint8_t>, uint16_t&) { return NotYet(); }
Status Seek(uint16_t, SeekOrigin, int32_t, uint32_t&) { return NotYet(); }
Status GetDeviceInfo(uint16_t, uint16_t&) { return NotYet(); }
Status GetFileDateTime(uint16_t, uint16_t&, uint16_t&) { return NotYet(); }
Status SetFileDateTime(uint16_t, uint16_t, uint16_t) { return NotYet(); }

}  // namespace pc::dos
