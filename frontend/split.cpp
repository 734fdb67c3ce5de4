/*
 * Splits the shared WorkingText into TokenArray through NEWPARSE, zeroing TokenMaximum before and
 * after.
 */
#include "frontend/split.h"

#include "frontend/newparse.h"
#include "frontend/state.h"

void SplitStep() {
  TokenMaximum = 0;
  NEWPARSE(SplitDelimiter, WorkingText, TokenArray, TokenMaximum, TokenCount);
  TokenMaximum = 0;
}
