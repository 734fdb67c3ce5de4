// SPDX-License-Identifier: MIT
#include "toolkit/files.h"

#include <algorithm>

#include "pc/dos/directory.h"
#include "pc/dos/files.h"
#include "pc/dos/find.h"
#include "pc/dos/interrupts.h"
#include "pc/dos/status.h"
#include "pc/hw/cpu.h"

namespace packdesk {

namespace {

using pc::dos::Status;

// Codes 1 and 2 for bad arguments are set before a handler is installed, so those paths have no
// vector to restore. The other outcomes pass through EndTrap, which every BeginTrap must be paired
// with.
constexpr int16_t kResultOk = 0;
constexpr int16_t kResultBadMode = 1;
constexpr int16_t kResultShortText = 2;
constexpr int16_t kResultWriteProtect = 255;  // critical-error code 0, where it is told apart
constexpr int16_t kResultDosError = 256;      // plus the DOS error code of the failed call

// Positions of the two-character numbers in the time and date texts.
constexpr size_t kFirstNumber = 0, kSecondNumber = 3, kThirdNumber = 6;
// The DOS date word counts years from 1980, the date text from 1900.
constexpr int kDateTextYearBase = 80;

// The critical-error code recorded while a service runs; 0 for none.
int16_t g_critical_code = 0;
// FileFind's search record, the disk transfer area of its searches.
pc::dos::FindData g_find_area{};

void AnswerFail(pc::IsrRegs& regs) {
  // DOS takes the handler's answer from AL, so AH is kept. Answering "fail" makes the DOS call
  // return with an error instead of prompting the user, and control comes back to the service that
  // made it.
  regs.ax = static_cast<uint16_t>((regs.ax & 0xFF00) | pc::dos::kCritFail);
}

// Critical-error handler of FileOpen, FileSize and FileStamp: a write-protect error, code 0,
// is recorded as 255.
void TrapCriticalErrorTellingWriteProtect(pc::IsrRegs& regs) {
  // DOS defines only the low byte of DI as the error code.
  auto code = static_cast<uint8_t>(regs.di);
  // A recorded 0 means "no critical error", so write-protect needs another value to be seen by
  // EndTrap.
  g_critical_code = code == pc::dos::kCritWriteProtect ? kResultWriteProtect : code;
  AnswerFail(regs);
}

// Critical-error handler of FileAttrib, FileFind and FileDelete: the code as DOS passes it.
void TrapCriticalError(pc::IsrRegs& regs) {
  // Write-protect, code 0, leaves the record at "none" here, so EndTrap then reports the failed
  // call as 256 plus its DOS error.
  g_critical_code = static_cast<uint8_t>(regs.di);
  AnswerFail(regs);
}

// Puts the handler in place of the critical-error handler and gives back the one it replaced.
pc::IsrPtr BeginTrap(pc::IsrPtr handler) {
  pc::IsrPtr saved = pc::dos::GetInterruptVector(pc::kIntCriticalError);
  pc::dos::SetInterruptVector(pc::kIntCriticalError, handler);
  // Cleared so that an error from an earlier service is not reported again. The record is shared,
  // so one service must end before the next begins.
  g_critical_code = 0;
  return saved;
}

// Puts the saved handler back and gives the result code of the DOS calls made meanwhile.
int16_t EndTrap(pc::IsrPtr saved, Status status) {
  pc::dos::SetInterruptVector(pc::kIntCriticalError, saved);
  // A critical error also makes the DOS call fail, so the more exact code is looked at first.
  // Without one, DOS error 2 becomes 258.
  if (g_critical_code != 0) return g_critical_code;
  if (status.carry) return static_cast<int16_t>(kResultDosError + status.ax);
  return kResultOk;
}

Status SeekToLastByte(uint16_t handle) {
  uint32_t size = 0;
  Status status = pc::dos::Seek(handle, pc::dos::SeekOrigin::kEnd, 0, size);
  // An empty file has no last byte: the position stays at 0 and the seek to size - 1 is skipped. A
  // file of 100 bytes ends up at position 99.
  if (!status.ok() || size == 0) return status;
  uint32_t position = 0;
  return pc::dos::Seek(handle, pc::dos::SeekOrigin::kStart, static_cast<int32_t>(size - 1),
                       position);
}

// Writes exactly two characters, so the separators between the numbers stay as the caller had
// them: 7 gives "07". From 100 on, the first character runs past '9': 100 gives ":0", which
// GetNumber reads back as 100.
void PutNumber(std::string& text, size_t at, int value) {
  text[at] = static_cast<char>('0' + value / 10);
  text[at + 1] = static_cast<char>('0' + value % 10);
}

int GetNumber(const std::string& text, size_t at) {
  return (static_cast<uint8_t>(text[at]) - '0') * 10 + (static_cast<uint8_t>(text[at + 1]) - '0');
}

// DOS date word: day bits 0-4, month bits 5-8, year - 1980 bits 9-15. Time word: seconds / 2
// bits 0-4, minutes bits 5-10, hours bits 11-15.
void StampToTexts(uint16_t time_word, uint16_t date_word, std::string& time, std::string& date) {
  // Date word 5743 is 11 * 512 + 3 * 32 + 15 and puts 03, 15 and 91 into the text.
  PutNumber(date, kFirstNumber, (date_word >> 5) & 0x0F);
  PutNumber(date, kSecondNumber, date_word & 0x1F);
  PutNumber(date, kThirdNumber, (date_word >> 9) + kDateTextYearBase);
  PutNumber(time, kFirstNumber, time_word >> 11);
  PutNumber(time, kSecondNumber, (time_word >> 5) & 0x3F);
  PutNumber(time, kThirdNumber, (time_word & 0x1F) * 2);
}

// Inverse of the date half of StampToTexts: month 03, day 15 and year 91 give 5632 + 96 + 15 =
// 5743.
uint16_t DateWord(const std::string& date) {
  int month = GetNumber(date, kFirstNumber), day = GetNumber(date, kSecondNumber);
  int year = GetNumber(date, kThirdNumber);
  return static_cast<uint16_t>((year - kDateTextYearBase) * 512 + month * 32 + day);
}

// Odd seconds are rounded down, as the word counts in twos: 13:45:31 gives 26624 + 1440 + 15 =
// 28079, which reads back as 13:45:30.
uint16_t TimeWord(const std::string& time) {
  int hours = GetNumber(time, kFirstNumber), minutes = GetNumber(time, kSecondNumber);
  int seconds = GetNumber(time, kThirdNumber);
  return static_cast<uint16_t>(hours * 2048 + minutes * 32 + seconds / 2);
}

}  // namespace

void FileOpen(int16_t& mode, std::string& name, int16_t& access, int16_t& attributes,
              int16_t& handle, int16_t& result) {
  // Tested before the mode, so a close works whatever mode holds.
  if (name.empty()) {
    pc::IsrPtr saved = BeginTrap(TrapCriticalErrorTellingWriteProtect);
    Status status = pc::dos::Close(static_cast<uint16_t>(handle));
    result = EndTrap(saved, status);
    return;
  }
  if (mode < 0 || mode > kOpenAtLastByte) {
    result = kResultBadMode;
    return;
  }
  pc::IsrPtr saved = BeginTrap(TrapCriticalErrorTellingWriteProtect);
  uint16_t opened = 0;
  Status status = mode == kOpenCreate
                      ? pc::dos::Create(name, static_cast<uint16_t>(attributes), opened)
                      : pc::dos::Open(name, static_cast<uint8_t>(access), opened);
  if (status.ok()) {
    // Stored before the seek: if the seek fails, result tells of it but the file is open and the
    // caller still has the handle to close.
    handle = static_cast<int16_t>(opened);
    if (mode == kOpenAtLastByte) status = SeekToLastByte(opened);
  }
  result = EndTrap(saved, status);
}

void FileSize(int16_t& handle, int32_t& size, int16_t& result) {
  pc::IsrPtr saved = BeginTrap(TrapCriticalErrorTellingWriteProtect);
  auto h = static_cast<uint16_t>(handle);
  uint32_t position = 0;
  // The size is the position reached by seeking to the end. The second seek goes to the start, so
  // the caller's earlier position is lost.
  Status status = pc::dos::Seek(h, pc::dos::SeekOrigin::kEnd, 0, position);
  if (status.ok()) {
    size = static_cast<int32_t>(position);
    status = pc::dos::Seek(h, pc::dos::SeekOrigin::kStart, 0, position);
  }
  result = EndTrap(saved, status);
}

void FileStamp(int16_t& handle, int16_t& mode, std::string& time, std::string& date,
               int16_t& result) {
  if (mode != kStampRead && mode != kStampWrite) {
    result = kResultBadMode;
    return;
  }
  // PutNumber and GetNumber index up to character 7 without checking, so both texts must have 8
  // characters in either mode.
  if (time.size() < kStampTextLength || date.size() < kStampTextLength) {
    result = kResultShortText;
    return;
  }
  pc::IsrPtr saved = BeginTrap(TrapCriticalErrorTellingWriteProtect);
  auto h = static_cast<uint16_t>(handle);
  Status status;
  if (mode == kStampRead) {
    uint16_t time_word = 0, date_word = 0;
    status = pc::dos::GetFileDateTime(h, time_word, date_word);
    if (status.ok()) StampToTexts(time_word, date_word, time, date);
  } else {
    status = pc::dos::SetFileDateTime(h, TimeWord(time), DateWord(date));
  }
  result = EndTrap(saved, status);
}

void FileAttrib(std::string& name, int16_t& mode, int16_t& attributes, int16_t& result) {
  if (mode != kAttribRead && mode != kAttribWrite) {
    result = kResultBadMode;
    return;
  }
  pc::IsrPtr saved = BeginTrap(TrapCriticalError);
  Status status;
  if (mode == kAttribRead) {
    // A separate variable keeps the caller's attributes unchanged when the call fails.
    uint16_t found = 0;
    status = pc::dos::GetAttributes(name, found);
    if (status.ok()) attributes = static_cast<int16_t>(found);
  } else {
    status = pc::dos::SetAttributes(name, static_cast<uint16_t>(attributes));
  }
  result = EndTrap(saved, status);
}

void FileFind(std::string& spec, int16_t& attributes, std::string& found, int16_t& mode,
              int16_t& result) {
  if (mode != kFindFirst && mode != kFindNext) {
    result = kResultBadMode;
    return;
  }
  pc::IsrPtr saved = BeginTrap(TrapCriticalError);
  Status status;
  if (mode == kFindFirst) {
    // DOS keeps the state of the search in this area, and a next search relies on it still being
    // the transfer area. Hence it outlives the call, a find-first must come before any find-next,
    // and only one search can be under way.
    pc::dos::SetDta(&g_find_area);
    status = pc::dos::FindFirst(spec, static_cast<uint16_t>(attributes));
  } else {
    status = pc::dos::FindNext();
  }
  if (status.ok()) {
    const pc::dos::FindRecord& record = g_find_area.record;
    // The size of the caller's text selects the form of the name, and the text is never resized.
    // One of 8 characters receives the first 8 of the short form; in a longer one, characters past
    // those copied keep their old content.
    if (found.size() >= kWholeFoundNameLength) {
      std::copy_n(g_find_area.long_name, kWholeFoundNameLength, found.begin());
    } else {
      std::copy_n(record.name, std::min(kFoundNameLength, found.size()), found.begin());
    }
    // The search mask passed in is replaced by the attribute of the file found, so a caller must
    // set it again before a new find-first.
    attributes = record.attribute;
  }
  result = EndTrap(saved, status);
}

void FileDelete(std::string& name, int16_t& result) {
  pc::IsrPtr saved = BeginTrap(TrapCriticalError);
  Status status = pc::dos::Delete(name);
  result = EndTrap(saved, status);
}

}  // namespace packdesk
