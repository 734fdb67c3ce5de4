// SPDX-License-Identifier: MIT
// Ctrl-C and Ctrl-Break at a DOS call: the system's own break handler ends the program with exit
// code 255, a program's handler that returns lets the call go on.
#include <gtest/gtest.h>

#include "dos_fixture.h"
#include "pc/dos/directory.h"
#include "pc/dos/interrupts.h"
#include "pc/dos/process.h"
#include "pc/program.h"

namespace pc::dos {
namespace {

// Runs a small program, CallDos, that makes one DOS call and then ends with code 0. A break
// waiting at that call leads to the handler, and the outcome shows in the exit code, in
// g_call_went_on and in the count in g_breaks. Handlers and programs are plain functions here, so
// these results pass through globals.
int g_breaks = 0;
bool g_call_went_on = false;

void ReturningHandler(IsrRegs&) {
  ++g_breaks;
}
void EndingHandler(IsrRegs& regs) {
  ++g_breaks;
  // Carry on return is the handler's way to ask for the program's end; without it the call goes
  // on.
  regs.carry = true;
}

void CallDos() {
  // Cleared on entry, since the flag outlives a run and would carry over from the one before.
  g_call_went_on = false;
  GetCurrentDrive();
  g_call_went_on = true;
  Terminate(0);
}

class Break : public test::DosTest {
 protected:
  Break() { g_breaks = 0; }
};

TEST_F(Break, TheSystemsOwnHandlerEndsTheProgram) {
  struct Case {
    const char* what;
    uint16_t key;
  } cases[] = {{"Ctrl-C", 0x2E03}, {"Ctrl-Break", 0x0000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host_.Press(c.key, 0x04);  // Ctrl held
    EXPECT_EQ(RunOn(machine_, CallDos), 255);
    EXPECT_FALSE(g_call_went_on);
    // The break is used up, so the next case starts without one.
    EXPECT_FALSE(machine_.break_pending);
  }
}

TEST_F(Break, AReturningHandlerLetsTheCallGoOn) {
  SetInterruptVector(kIntBreak, ReturningHandler);
  machine_.break_pending = true;
  EXPECT_EQ(RunOn(machine_, CallDos), 0);
  EXPECT_TRUE(g_call_went_on);
  EXPECT_EQ(g_breaks, 1);
  EXPECT_FALSE(machine_.break_pending);
}

TEST_F(Break, AHandlerReturningWithCarryEndsTheProgram) {
  SetInterruptVector(kIntBreak, EndingHandler);
  machine_.break_pending = true;
  EXPECT_EQ(RunOn(machine_, CallDos), 255);
  EXPECT_EQ(g_breaks, 1);
}

TEST_F(Break, NoBreakNoHandlerCall) {
  SetInterruptVector(kIntBreak, ReturningHandler);
  EXPECT_EQ(RunOn(machine_, CallDos), 0);
  EXPECT_EQ(g_breaks, 0);
}

TEST_F(Break, VectorsComeBackAfterTheProgram) {
  SetInterruptVector(kIntBreak, ReturningHandler);
  SetInterruptVector(kIntCriticalError, ReturningHandler);
  EXPECT_EQ(GetInterruptVector(kIntBreak), ReturningHandler);
  RunOn(machine_, CallDos);
  // nullptr stands for no handler of the program's own.
  EXPECT_EQ(GetInterruptVector(kIntBreak), nullptr);
  EXPECT_EQ(GetInterruptVector(kIntCriticalError), nullptr);
}

}  // namespace
}  // namespace pc::dos
