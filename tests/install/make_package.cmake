# SPDX-License-Identifier: MIT
# The install tests' fixture: makes the build tree's Debian package with cpack into DIR/out and
# unpacks it with dpkg -x into DIR/root, DIR made anew. Run as
#   cmake -DCPACK=... -DDPKG_DEB=... -DCONFIG=<build>/CPackConfig.cmake -DDIR=...
#         -P make_package.cmake
file(REMOVE_RECURSE ${DIR})
execute_process(COMMAND ${CPACK} -G DEB --config ${CONFIG} -B ${DIR}/out
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack failed (${status}):\n${out}")
endif()
file(GLOB debs ${DIR}/out/*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made ${count} packages, not one:\n${out}")
endif()
execute_process(COMMAND ${DPKG_DEB} -x ${debs} ${DIR}/root RESULT_VARIABLE status
                ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "dpkg-deb -x ${debs} failed (${status}):\n${out}")
endif()
