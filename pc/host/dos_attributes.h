// DOS attributes of host entries. Read-only is the host write permission and directory the
// entry's type; hidden, system and archive live in the user.DOSATTRIB extended attribute, in the
// text form that Samba reads ("0x21"), so that they persist and show the same on an SMB share.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

namespace pc {

// The DOS attribute byte of a host entry. A host error other than a missing record, or a file
// system without extended attributes, leaves the attributes the entry's own: a regular file
// without a record counts as archive.
uint8_t DosAttributes(const std::string& path, const struct stat& st);

// Gives the entry the attributes (DOS bits 01h, 02h, 04h, 20h; the directory bit comes from the
// entry): the write permission of a regular file, and the record. 0, or the host error. A file
// system without extended attributes keeps only the read-only bit.
int SetDosAttributes(const std::string& path, const struct stat& st, uint8_t attributes);

// A file written through the descriptor gets the archive bit back, if its record had dropped it.
// 0, or the host error.
int MarkArchived(int fd);

// True when the file system of `path` keeps extended attributes in the user namespace.
bool SupportsDosAttributeRecord(const std::string& path);

}  // namespace pc
