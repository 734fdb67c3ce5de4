// SPDX-License-Identifier: MIT
// DOS attributes of host entries. Read-only is the host write permission and directory the
// entry's type; hidden, system and archive live in the user.DOSATTRIB extended attribute, in the
// text form that Samba reads ("0x21"), so that they persist and show the same on an SMB share.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "pc/hostfs/attribute_records.h"

namespace pc::hostfs {

// What a read of an entry's attribute record found.
struct RecordRead {
  std::optional<uint8_t> record;  // its attribute value; none without a record
  bool answered = false;          // the host answered (a record, or that there is none)
  timespec read_at{};             // the host's clock when the read began
};

// Reads the attribute record of a host entry. Safe to call from several threads at once.
RecordRead ReadDosAttributeRecord(const std::string& path);

// The DOS attribute byte of a host entry with status `st` and attribute record `record`.
// Without a record (none kept, a host error, a file system without extended attributes) the
// attributes are the entry's own: a regular file counts as archive.
uint8_t DosAttributesOf(const struct stat& st, std::optional<uint8_t> record);

// The DOS attribute byte of a host entry, its record read unless `kept` holds it; `known` is
// what `kept` holds for `path`, when the caller has looked already.
uint8_t DosAttributes(const std::string& path, const struct stat& st, AttributeRecords& kept);
uint8_t DosAttributes(const std::string& path, const struct stat& st, AttributeRecords& kept,
                      const AttributeRecords::Known* known);

// Gives the entry the attributes (DOS bits 01h, 02h, 04h, 20h; the directory bit comes from the
// entry): the write permission of a regular file, and the record. 0, or the host error. A file
// system without extended attributes keeps only the read-only bit. A symbolic link is refused
// (EACCES), and nothing is changed through it.
int SetDosAttributes(const std::string& path, const struct stat& st, uint8_t attributes);

// A file written through the descriptor gets the archive bit back, if its record had dropped it.
// 0, or the host error.
int MarkArchived(int fd);

// True when the file system of `path` keeps extended attributes in the user namespace.
bool SupportsDosAttributeRecord(const std::string& path);

}  // namespace pc::hostfs
