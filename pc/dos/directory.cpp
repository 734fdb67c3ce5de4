#include "pc/dos/directory.h"

namespace pc::dos {

namespace {
Status NotYet() { return Status::Failure(Error::kInvalidFunction); }
}  // namespace

uint8_t GetCurrentDrive() { return 2; }
Status GetCurrentDirectory(uint8_t, std::string&) { return NotYet(); }
Status Delete(std::string_view) { return NotYet(); }
Status GetAttributes(std::string_view, uint16_t&) { return NotYet(); }
Status SetAttributes(std::string_view, uint16_t) { return NotYet(); }
Status Rename(std::string_view, std::string_view) { return NotYet(); }

}  // namespace pc::dos
