# The Debian package: `cpack -G DEB` in the build tree (or the `package` target) makes
# mirrorpane_<version>_<arch>.deb from what `cmake --install` installs, under /usr.

install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION share/doc/mirrorpane)

set(MP_PACKAGE_MAINTAINER "The Mirrorpane developers <maintainers@mirrorpane.invalid>"
  CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mirrorpane)
set(CPACK_PACKAGE_VERSION ${MP_VERSION})
set(CPACK_PACKAGE_VENDOR "The Mirrorpane developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "compare two files side by side in the terminal, as text lines or hex rows")
set(CPACK_PACKAGE_DESCRIPTION
  "Mirrorpane shows two files one above the other on a full-screen terminal,
as text lines or as rows of bytes in hexadecimal. It scrolls them together
or apart, jumps to the next difference and marks it, finds where the files
agree again after an insertion or a deletion, counts and maps the
differences, and searches for text or hex strings. Blanks, blank lines and
chosen byte values can be ignored. It never writes the files it compares,
and its memory does not grow with their size.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${MP_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies are those of the binary as dpkg-shlibdeps finds them, never written by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack_checks.cmake)
include(CPack)
