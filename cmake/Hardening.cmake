# SPDX-License-Identifier: MIT
# The hardening Debian builds its programs with: stack protection, the checked forms of the C
# library's string and memory functions, and relocations resolved at start and then made
# read-only. The compiler makes position-independent programs by default.
add_compile_options(-fstack-protector-strong -fstack-clash-protection)
add_link_options(LINKER:-z,relro LINKER:-z,now)
# The checked functions need the optimiser; the sanitizer build checks the same calls itself.
if(NOT PACKDESK_SANITIZE)
  add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
endif()
