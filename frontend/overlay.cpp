#include "frontend/overlay.h"

#include "frontend/frame.h"

// Not built yet: the run ends here as if the user had chosen to stop.
void OverlayWarning() {
  ClosingSequence(ExitStatus::kFinished);
}
