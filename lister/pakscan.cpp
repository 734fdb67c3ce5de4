#include "lister/pakscan.h"

#include "pc/machine.h"

void PakscanMain() { pc::Machine::Current().ConsoleWrite("PAKSCAN\r\n"); }
