# SPDX-License-Identifier: MIT
# The Debian package: `cpack -G DEB` in a build tree makes packdesk_<version>_<arch>.deb of
# everything the build installs, under /usr, with the files Debian's policy asks of a package
# (copyright, changelog) in /usr/share/doc/packdesk and lintian's overrides with their reasons.
set(PACKDESK_MAINTAINER "PACKDESK maintainers <maintainers@packdesk.invalid>")
set(packaging_dir ${PROJECT_SOURCE_DIR}/packaging/debian)
set(packaging_out ${PROJECT_BINARY_DIR}/packaging)

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${PACKDESK_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "front end and lister for the LZEXE executable compressor")
# Debian's control file holds lines of at most 80 columns, the leading blank included.
set(CPACK_PACKAGE_DESCRIPTION
    "packdesk drives the DOS executable compressor LZEXE and its companion tools
in a full-screen terminal session; pakscan lists which EXE files LZEXE
compressed. Both run on a small emulated PC. The package holds its own lzexe,
unlzexe, upackexe and comtoexe.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The programs are stripped as Debian strips them, by cmake/PackageStrip.cmake on the staged
# files, rather than by CPack's plain strip.
set(CPACK_STRIP_FILES OFF)
set(CPACK_PACKDESK_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/PackageStrip.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs load, from the programs themselves when dpkg-shlibdeps is there.
find_program(PACKDESK_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(PACKDESK_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libvterm0, libtinfo6")
endif()
# The lintian tags the package has for a reason, each with the reason beside it: a file of the
# package alone, which an install with cmake (into /usr/local) goes without. CPack copies the
# directory's files to the place given below its staging root.
set(overrides_dir ${packaging_out}/lintian-overrides)
configure_file(${packaging_dir}/lintian-overrides ${overrides_dir}/${PROJECT_NAME} COPYONLY)
set(CPACK_INSTALLED_DIRECTORIES
    ${overrides_dir} ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/lintian/overrides)
include(CPack)

# The machine-readable copyright file: the notice and the permission text of LICENSE, as the
# copyright format lays out a licence (each line indented, an empty line as " .").
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" notice "${licence}")
set(PACKDESK_COPYRIGHT ${CMAKE_MATCH_1})
string(FIND "${licence}" "Permission is hereby granted" permission_start)
string(SUBSTRING "${licence}" ${permission_start} -1 permission)
string(STRIP "${permission}" permission)
string(REPLACE "\n\n" "\n.\n" permission "${permission}")
string(REPLACE "\n" "\n " PACKDESK_LICENCE_TEXT " ${permission}")
configure_file(${packaging_dir}/copyright.in ${packaging_out}/copyright @ONLY)

# The changelog, compressed as Debian keeps it.
include(${PROJECT_SOURCE_DIR}/cmake/Gzip.cmake)
configure_file(${packaging_dir}/changelog.in ${packaging_out}/changelog @ONLY)
packdesk_gzip_file(${packaging_out}/changelog ${packaging_out}/changelog.gz)
add_custom_target(debian_changelog ALL DEPENDS ${packaging_out}/changelog.gz)

install(FILES ${packaging_out}/copyright ${packaging_out}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
