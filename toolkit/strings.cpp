#include "toolkit/strings.h"

int16_t TextLength(std::string& text) { return static_cast<int16_t>(text.size()); }
