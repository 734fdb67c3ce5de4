// PAKSCAN's entry on the host: runs the lister on this process's emulated PC.
#include "lister/pakscan.h"
#include "pc/program.h"

int main(int argc, char** argv) {
  return pc::RunProgram(argc, argv, &PakscanMain);
}
