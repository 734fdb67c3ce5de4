#include "frontend/exepack.h"

#include "frontend/frame.h"

// Not built yet: the run ends here as if the user had chosen to stop.
void ExepackQuestion() {
  ClosingSequence(ExitStatus::kFinished);
}
