// SPDX-License-Identifier: MIT
#include "pc/dos/links.h"

#include <sys/stat.h>

#include <cerrno>

#include "pc/dos/dos_paths.h"
#include "pc/dos/service.h"
#include "pc/hostfs/host_files.h"

namespace pc::dos {

// Resolves the DOS name, then reads the link facts from the host entry; `links` is written only on
// success.
Status GetEntryLinks(std::string_view name, EntryLinks& links) {
  BeginCall();
  return WithCriticalErrors([&]() -> Attempt {
    DosPath p = ResolveDosName(name);
    if (!p.ok()) return NameFailure(p, Error::kFileNotFound);
    struct stat entry {};
    // The status must be the link's own: one that followed the link would never satisfy S_ISLNK.
    if (hostfs::LinkStat(p.path, entry) != 0) return HostFailure(errno, Transfer::kNone);
    links.symbolic = S_ISLNK(entry.st_mode);
    links.hard_links = static_cast<uint32_t>(entry.st_nlink);
    return Status::Success();
  });
}

}  // namespace pc::dos
