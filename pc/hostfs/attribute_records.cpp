// SPDX-License-Identifier: MIT
#include "pc/hostfs/attribute_records.h"

#include <functional>

#include "pc/hostfs/dos_attributes.h"

namespace pc::hostfs {

namespace {

// How far before the read a change time must lie to be settled. Stamps with a nanosecond part
// come from the kernel's tick clock, at most a few milliseconds coarse; stamps on a whole second
// may come from a file system that keeps whole seconds only.
constexpr int64_t kSettledNs = 100'000'000;
constexpr int64_t kSettledWholeSecondNs = 2'000'000'000;
// Entries kept at most; past that the store starts again empty.
constexpr size_t kMaxKept = size_t{1} << 18;

int64_t Nanoseconds(const timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

constexpr size_t kFirstSlots = 1024;

// A hash of the path that is never 0, the mark of a free slot.
uint64_t PathKey(std::string_view path) {
  uint64_t key = std::hash<std::string_view>()(path);
  return key == 0 ? 1 : key;
}

}  // namespace

size_t AttributeRecords::Place(uint64_t key) const {
  size_t mask = slots_.size() - 1;
  for (size_t i = key & mask;; i = (i + 1) & mask) {
    if (slots_[i].key == key || slots_[i].key == 0) return i;
  }
}

void AttributeRecords::Grow() {
  std::vector<Slot> old(slots_.empty() ? kFirstSlots : slots_.size() * 2);
  old.swap(slots_);
  for (const Slot& slot : old) {
    if (slot.key != 0) slots_[Place(slot.key)] = slot;
  }
}

void AttributeRecords::Clear() {
  slots_.clear();
  used_ = 0;
}

const AttributeRecords::Known* AttributeRecords::Find(std::string_view path) const {
  if (slots_.empty()) return nullptr;
  const Slot& slot = slots_[Place(PathKey(path))];
  return slot.key == 0 ? nullptr : &slot.known;
}

const std::optional<uint8_t>* AttributeRecords::RecordOf(const Known* known,
                                                         const struct stat& st) {
  if (known == nullptr || !known->settled || known->dev != st.st_dev || known->ino != st.st_ino ||
      known->changed.tv_sec != st.st_ctim.tv_sec || known->changed.tv_nsec != st.st_ctim.tv_nsec) {
    return nullptr;
  }
  return &known->record;
}

void AttributeRecords::Keep(std::string_view path, const struct stat& st, const RecordRead& read) {
  int64_t margin = st.st_ctim.tv_nsec == 0 ? kSettledWholeSecondNs : kSettledNs;
  bool settled = read.answered && Nanoseconds(st.st_ctim) + margin < Nanoseconds(read.read_at);
  if (used_ >= kMaxKept) Clear();
  if ((used_ + 1) * 2 > slots_.size()) Grow();
  uint64_t key = PathKey(path);
  Slot& slot = slots_[Place(key)];
  if (slot.key == 0) ++used_;
  slot.key = key;
  slot.known =
      Known{st.st_dev, st.st_ino, st.st_ctim, S_ISREG(st.st_mode) != 0, settled, read.record};
}

}  // namespace pc::hostfs
