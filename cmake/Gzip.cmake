# SPDX-License-Identifier: MIT
# Files compressed as Debian keeps documentation: gzip -9n leaves the name and the time out, so
# the same text always gives the same bytes.
include_guard(GLOBAL)
find_program(PACKDESK_GZIP gzip REQUIRED)

# Adds the build rule that makes OUTPUT, the compressed SOURCE; OUTPUT's directory is made.
function(packdesk_gzip_file source output)
  get_filename_component(output_dir ${output} DIRECTORY)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
    COMMAND ${PACKDESK_GZIP} -9nc ${source} > ${output}
    DEPENDS ${source}
    COMMENT "Compressing ${source}")
endfunction()
