// What DOS keeps for the running program: open handles, the disk transfer area, searches.
#pragma once

namespace pc::dos {

struct DosState {};

}  // namespace pc::dos
