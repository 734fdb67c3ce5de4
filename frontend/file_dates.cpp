// SPDX-License-Identifier: MIT
#include "frontend/file_dates.h"

#include "frontend/program_state.h"
#include "toolkit/files.h"

namespace packdesk {

// Opens, closes and dates files through the toolkit's FileOpen and FileStamp, passing the
// constants in local variables. ReadDateTime fills the shared SavedTimeText and SavedDateText, and
// StampFile later writes whatever those two hold, so the read has to come first.
void OpenForReading(std::string& name, int16_t& handle, int16_t& result) {
  int16_t mode = kOpenExisting;
  int16_t access = kAccessRead;
  int16_t attributes = 0;
  FileOpen(mode, name, access, attributes, handle, result);
}

void CloseFile(int16_t& handle) {
  std::string close;  // the empty name asks for the close
  int16_t mode = kOpenExisting;
  int16_t access = kAccessRead;
  int16_t attributes = 0;
  int16_t result = 0;
  FileOpen(mode, close, access, attributes, handle, result);
}

void ReadDateTime(int16_t& handle) {
  SavedTimeText = "  :  :  ";
  SavedDateText = "  /  /  ";
  int16_t mode = kStampRead;
  int16_t result = 0;
  FileStamp(handle, mode, SavedTimeText, SavedDateText, result);
}

bool StampFile(const std::string& name) {
  // OpenForReading wants the zero byte already on the name, while callers of StampFile pass it
  // without.
  std::string dos_name = name + '\0';
  int16_t handle = 0;
  int16_t result = 0;
  OpenForReading(dos_name, handle, result);
  if (result != 0) return false;
  int16_t mode = kStampWrite;
  FileStamp(handle, mode, SavedTimeText, SavedDateText, result);
  CloseFile(handle);
  return true;
}

}  // namespace packdesk
