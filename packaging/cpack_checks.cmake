# Read by cpack for each package it makes. Without dpkg-shlibdeps cpack would make a Debian
# package with no dependencies at all and say nothing: stop instead.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(MP_SHLIBDEPS dpkg-shlibdeps)
  find_program(MP_FILE file)
  if(NOT MP_SHLIBDEPS OR NOT MP_FILE)
    message(FATAL_ERROR
      "the Debian package needs dpkg-shlibdeps and file to find its dependencies "
      "(apt-get install dpkg-dev file)")
  endif()
endif()
