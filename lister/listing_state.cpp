#include "lister/listing_state.h"

std::string FileSpec;
std::string SpecDir;
char ListOption = 'A';

void ResetState() {
  FileSpec.clear();
  SpecDir.clear();
  ListOption = 'A';
}
