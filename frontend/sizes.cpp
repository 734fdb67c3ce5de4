// SPDX-License-Identifier: MIT
#include "frontend/sizes.h"

#include "frontend/file_dates.h"
#include "toolkit/files.h"
#include "toolkit/strings.h"

namespace packdesk {

namespace {

// Measures a file through the toolkit's file calls and turns a size into bare digits for display.
constexpr size_t kNumberField = 9;

}  // namespace

int32_t MeasureFile(const std::string& name) {
  std::string dos_name = name + '\0';
  int16_t handle = 0;
  int16_t result = 0;
  int32_t size = 0;
  OpenForReading(dos_name, handle, result);
  // No file was opened, so there is nothing to close, and size is still 0.
  if (result != 0) return size;
  FileSize(handle, size, result);
  CloseFile(handle);
  return size;
}

std::string SizeText(int32_t size) {
  std::string field(kNumberField, ' ');
  FormatLong(field, size);
  // Both ends are trimmed, so the side of the field on which the digits stand does not matter.
  size_t first = field.find_first_not_of(' ');
  return field.substr(first, field.find_last_not_of(' ') - first + 1);
}

}  // namespace packdesk
