# SPDX-License-Identifier: MIT
# Project-wide compiler flags: warnings (errors in CI) and the sanitizer build.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
if(PACKDESK_WERROR)
  add_compile_options(-Werror)
endif()
if(PACKDESK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Adds every CMakeLists.txt one level below DIR, so that each area owns its folder.
function(packdesk_add_children dir)
  file(GLOB children RELATIVE ${dir} CONFIGURE_DEPENDS ${dir}/*/CMakeLists.txt)
  list(SORT children)
  foreach(child IN LISTS children)
    get_filename_component(sub ${child} DIRECTORY)
    add_subdirectory(${dir}/${sub})
  endforeach()
endfunction()

# An installed program carries the C++ runtime in itself: it starts about a millisecond sooner
# without the shared library's loading and relocation, which a listing or a compressor run that
# takes a few milliseconds notices. The sanitizer build keeps the shared runtime.
function(packdesk_program target)
  if(NOT PACKDESK_SANITIZE)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()
