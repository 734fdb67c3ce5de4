// PACKDESK's entry on the host: runs the front end on this process's emulated PC.
#include "frontend/startup.h"
#include "pc/program.h"

int main(int argc, char** argv) {
  return pc::RunProgram(argc, argv, &packdesk::PackdeskMain);
}
