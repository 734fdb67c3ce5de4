#include "lister/name_list.h"

#include <cstring>
#include <deque>
#include <iterator>
#include <set>

#include "lister/box.h"
#include "pc/dos/directory.h"
#include "pc/dos/find.h"

NameNode* NameList = nullptr;

namespace {

constexpr uint16_t kSearchEverything = 63;  // function 4Eh attributes: every kind of entry
constexpr size_t kMaxSearchSpec = 79;       // the specification as handed to DOS

struct ByName {
  bool operator()(const NameNode* a, const NameNode* b) const { return NameLess(a->Name, b->Name); }
};

// The run's nodes, allocated one at a time and released together.
std::deque<NameNode> nodes;

// Puts the node in its place in the list. The ordered index finds the place without walking the
// list; a name equal to ones already there goes after them.
void Insert(std::multiset<NameNode*, ByName>& index, NameNode* node) {
  auto place = index.insert(node);
  NameNode* before = place == index.begin() ? nullptr : *std::prev(place);
  auto after = std::next(place);
  node->Prev = before;
  node->Next = after == index.end() ? nullptr : *after;
  if (before) {
    before->Next = node;
  } else {
    NameList = node;
  }
  if (node->Next) node->Next->Prev = node;
}

}  // namespace

bool NameLess(std::string_view a, std::string_view b) {
  return a.compare(b) < 0;
}

NameNode* BuildNameList(std::string_view spec) {
  NameList = nullptr;
  std::multiset<NameNode*, ByName> index;
  pc::dos::FindData found{};
  std::string search(spec.substr(0, kMaxSearchSpec));
  pc::dos::SetDta(&found);
  pc::dos::Status status = pc::dos::FindFirst(search, kSearchEverything);
  if (!status.ok()) FatalError("No file found matching file specification");
  while (status.ok()) {
    if (found.record.attribute != pc::dos::kAttrDirectory) {
      NameNode& node = nodes.emplace_back();
      node.Name.assign(found.long_name, strnlen(found.long_name, pc::dos::kLongNameBytes));
      Insert(index, &node);
    }
    pc::dos::SetDta(&found);
    status = pc::dos::FindNext();
  }
  return NameList;
}

void ReleaseNameList() {
  nodes.clear();
  NameList = nullptr;
}
