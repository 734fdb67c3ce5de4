/*
 * Defines the file specification, its directory and the list option that the listing reads, and
 * resets them to their starting values.
 */
#include "lister/state.h"

std::string FileSpec;
std::string SpecDir;
char ListOption = 'A';

void ResetState() {
  FileSpec.clear();
  SpecDir.clear();
  ListOption = 'A';
}
