// SPDX-License-Identifier: MIT
// The order of names and the doubly linked list it is kept in.
#include "lister/name_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <string>
#include <vector>

namespace pakscan {
namespace {

TEST(NameOrder, BytesAsUnsignedValuesShorterFirst) {
  struct Case {
    const char* smaller;
    const char* larger;
  };
  const Case cases[] = {
      {"ALPHA.EXE", "MID.EXE"},
      {"MID.EXE", "ZETA.EXE"},  // letters
      {"A.EXE", "AB.EXE"},      // dot 46 before B 66
      {"B-2.EXE", "B.EXE"},     // hyphen 45 before dot 46
      {"9.EXE", "A.EXE"},       // digits before capitals
      {"Z.EXE", "_A.EXE"},      // underscore 95 after Z 90
      {"Z.EXE", "\x80.EXE"},    // code page 437 bytes above 127
      {"ABC", "ABCD"},          // a name that begins the other
      {"", "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.smaller) + " < " + c.larger);
    EXPECT_TRUE(NameLess(c.smaller, c.larger));
    EXPECT_FALSE(NameLess(c.larger, c.smaller));
  }
  EXPECT_FALSE(NameLess("A.EXE", "A.EXE"));
}

// Inserts names in a scattered order, duplicates included, and checks after each insertion that
// the list runs in order along Next, that Prev mirrors Next, and that equal names keep the order
// they came in.
TEST(NameList, EveryInsertionKeepsOrderLinksAndArrival) {
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i) {
    const std::string number = std::to_string(i % 120);
    names.push_back("N" + number + ".EXE");
  }
  std::shuffle(names.begin(), names.end(), std::mt19937(7));

  ReleaseNameList();
  std::deque<NameNode> nodes;
  std::vector<NameNode*> arrived;
  for (const std::string& name : names) {
    NameNode& node = nodes.emplace_back();
    node.Name = name;
    InsertName(node);
    arrived.push_back(&node);

    std::vector<NameNode*> expected = arrived;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const NameNode* a, const NameNode* b) { return a->Name < b->Name; });
    std::vector<NameNode*> walked;
    NameNode* previous = nullptr;
    for (NameNode* n = NameList; n; n = n->Next) {
      ASSERT_EQ(n->Prev, previous) << "after inserting " << name;
      walked.push_back(n);
      previous = n;
    }
    ASSERT_EQ(walked, expected) << "after inserting " << name;
  }
  ReleaseNameList();
  EXPECT_EQ(NameList, nullptr);
}

}  // namespace
}  // namespace pakscan
