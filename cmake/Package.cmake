# The Debian package: `cpack -G DEB` in a build tree makes packdesk_<version>_<arch>.deb of
# everything the build installs, under /usr.
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "PACKDESK maintainers <packdesk@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "front end and lister for the LZEXE executable compressor")
set(CPACK_PACKAGE_DESCRIPTION
    "packdesk drives the DOS executable compressor LZEXE and its companion tools in a
full-screen terminal session; pakscan lists which EXE files LZEXE compressed. Both
run on a small emulated PC. The package holds its own lzexe, unlzexe, upackexe and
comtoexe.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The libraries the programs load, from the programs themselves when dpkg-shlibdeps is there.
find_program(PACKDESK_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(PACKDESK_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libvterm0, libtinfo6")
endif()
include(CPack)
