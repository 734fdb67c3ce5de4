#include "pc/dos/find.h"

namespace pc::dos {

void SetDta(FindData*) {}
Status FindFirst(std::string_view, uint16_t) { return Status::Failure(Error::kInvalidFunction); }
Status FindNext() { return Status::Failure(Error::kInvalidFunction); }

}  // namespace pc::dos
