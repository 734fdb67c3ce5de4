# SPDX-License-Identifier: MIT
# Run by cpack on the files it is about to package: every ELF file is stripped as Debian strips
# programs, of its symbols and of the compiler's notes (.comment, .note), which a plain strip
# keeps. CPACK_PACKDESK_STRIP is the build's strip program.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS staged)
  if(IS_SYMLINK ${file})
    continue()
  endif()
  file(READ ${file} magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46")
    continue()
  endif()
  execute_process(COMMAND ${CPACK_PACKDESK_STRIP} --remove-section=.comment
                          --remove-section=.note ${file} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CPACK_PACKDESK_STRIP} failed on ${file}: ${status}")
  endif()
endforeach()
