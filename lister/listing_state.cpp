// SPDX-License-Identifier: MIT
#include "lister/listing_state.h"

namespace pakscan {

std::string FileSpec;
std::string SpecDir;
char ListOption = 'A';

// Must run before ParseCommandLine, whose results it would otherwise wipe.
void ResetState() {
  FileSpec.clear();
  SpecDir.clear();
  ListOption = 'A';
}

}  // namespace pakscan
