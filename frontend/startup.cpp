#include "frontend/startup.h"

#include "pc/machine.h"

void PackdeskMain() {
  pc::Machine::Current().ConsoleWrite("PACKDESK v. 3.00\r\n");
}
