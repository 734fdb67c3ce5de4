# SPDX-License-Identifier: MIT
# Writes the bytes of INPUT as the body of the C++ function NAME() into OUTPUT.
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUTPUT}
  "// Generated from ${SOURCE_NAME} at build time; do not edit.\n"
  "#include \"${HEADER}\"\n\n"
  "namespace lzformat {\n"
  "namespace {\n"
  "constexpr uint8_t kBytes[] = {${bytes}};\n"
  "}  // namespace\n\n"
  "std::span<const uint8_t> ${NAME}() { return kBytes; }\n\n"
  "}  // namespace lzformat\n")
