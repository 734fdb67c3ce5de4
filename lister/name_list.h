// SPDX-License-Identifier: MIT
// The sorted list of the names that match the file specification.
#pragma once

#include <string>
#include <string_view>

namespace pakscan {

// One accepted directory entry, linked in ascending name order.
struct NameNode {
  std::string Name;  // the entry's whole name as DOS reports it, without drive or directory
  NameNode* Next = nullptr;
  NameNode* Prev = nullptr;
};

// The first node, none while the list is empty.
extern NameNode* NameList;

// The order of names: byte by byte as unsigned values; a name that begins another is smaller.
bool NameLess(std::string_view a, std::string_view b);

// Searches for the entries matching the file specification and returns the head of their sorted
// list; plain directories are left out. Finding nothing at all ends the run through FatalError.
NameNode* BuildNameList(std::string_view spec);

// Links a new node into the list at its place by name, after any equal names already there.
void InsertName(NameNode& node);

// Releases every node at once; NameList becomes none.
void ReleaseNameList();

}  // namespace pakscan
