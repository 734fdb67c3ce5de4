// SPDX-License-Identifier: MIT
#include "lister/name_list.h"

#include <cstring>
#include <deque>
#include <iterator>
#include <memory_resource>
#include <set>

#include "lister/box.h"
#include "pc/dos/directory.h"
#include "pc/dos/find.h"

namespace pakscan {

NameNode* NameList = nullptr;

namespace {

constexpr uint16_t kSearchEverything = 63;  // function 4Eh attributes: every kind of entry
constexpr size_t kMaxSearchSpec = 79;       // the file specification as handed to DOS

struct ByName {
  bool operator()(const NameNode* a, const NameNode* b) const { return NameLess(a->Name, b->Name); }
};

// The run's nodes, allocated one at a time and released together.
std::deque<NameNode> nodes;
// The list's nodes ordered by name, so that the place of a new name is found without walking the
// list. A multiset inserts after the equal names it already holds. Its own nodes come from one
// growing arena and go back all at once.
std::pmr::monotonic_buffer_resource index_arena;
std::pmr::multiset<NameNode*, ByName> name_index(&index_arena);

}  // namespace

bool NameLess(std::string_view a, std::string_view b) {
  return a.compare(b) < 0;
}

void InsertName(NameNode& node_ref) {
  NameNode* node = &node_ref;
  auto place = name_index.insert(node);
  NameNode* before = place == name_index.begin() ? nullptr : *std::prev(place);
  auto after = std::next(place);
  node->Prev = before;
  node->Next = after == name_index.end() ? nullptr : *after;
  if (before) {
    before->Next = node;
  } else {
    NameList = node;
  }
  if (node->Next) node->Next->Prev = node;
}

NameNode* BuildNameList(std::string_view spec) {
  ReleaseNameList();
  pc::dos::FindData found{};
  std::string search(spec.substr(0, kMaxSearchSpec));
  pc::dos::SetDta(&found);
  pc::dos::Status status = pc::dos::FindFirst(search, kSearchEverything);
  if (!status.ok()) FatalError("No file found matching file specification");
  while (status.ok()) {
    if (found.record.attribute != pc::dos::kAttrDirectory) {
      NameNode& node = nodes.emplace_back();
      node.Name.assign(found.long_name, strnlen(found.long_name, pc::dos::kLongNameBytes));
      InsertName(node);
    }
    status = pc::dos::FindNext();
  }
  return NameList;
}

void ReleaseNameList() {
  name_index.clear();
  index_arena.release();
  nodes.clear();
  NameList = nullptr;
}

}  // namespace pakscan
