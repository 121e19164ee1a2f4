# Makes the installed form of the manual page: the page with the program's version in its
# footer, compressed as Debian wants it. Run as
#   cmake -DSOURCE=mirrorpane.1 -DOUTPUT=man1/mirrorpane.1 -DVERSION=1.2 -P man_page.cmake
# which writes OUTPUT and OUTPUT.gz.
file(READ "${SOURCE}" page)
set(footer "\"Mirrorpane\" \"User Commands\"")
string(FIND "${page}" "${footer}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${SOURCE}: no ${footer} in the .TH line to put the version into")
endif()
string(REPLACE "${footer}" "\"Mirrorpane ${VERSION}\" \"User Commands\"" page "${page}")
file(WRITE "${OUTPUT}" "${page}")
# -n leaves the name and time out of the header, so that the same page gives the same bytes.
execute_process(COMMAND gzip -9 -n -c "${OUTPUT}" OUTPUT_FILE "${OUTPUT}.gz" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${OUTPUT}")
endif()
