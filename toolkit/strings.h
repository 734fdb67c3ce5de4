// Text helpers that work on PACKDESK's texts in place and never change their length.
#pragma once

#include <cstdint>
#include <string>

int16_t TextLength(std::string& text);
