# The documents that are installed as Debian policy has them, made in the
# build tree from their sources:
#   man/razozaz.1.gz   the man page with the project's version filled in,
#                      compressed with gzip -9n
#   doc/copyright      LICENSE in Debian's machine-readable copyright format
#   doc/changelog.gz   the changelog of this version, compressed likewise
# The version comes from project(VERSION) alone.
find_program(RAZOZAZ_GZIP gzip REQUIRED)
set(docs ${CMAKE_BINARY_DIR}/doc)

configure_file(${CMAKE_SOURCE_DIR}/man/razozaz.1 ${docs}/razozaz.1 @ONLY)
set(RAZOZAZ_MAN_PAGE ${docs}/razozaz.1)

# The notice "Copyright (c) ..." of LICENSE, and the licence text after
# it, each line indented and each blank line a " .".
file(READ ${CMAKE_SOURCE_DIR}/LICENSE licence)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
string(REGEX MATCH "(Copyright \\(c\\) [^\n]*)\n\n(.*)$" found "${licence}")
if(NOT found)
  message(FATAL_ERROR "LICENSE has no line \"Copyright (c) ...\" followed by the licence")
endif()
set(RAZOZAZ_COPYRIGHT_NOTICE "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" licence_text)
string(REPLACE "\n" "\n " licence_text " ${licence_text}")
string(REPLACE "\n \n" "\n .\n" RAZOZAZ_LICENCE_TEXT "${licence_text}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${docs}/copyright @ONLY)

# The changelog's date follows SOURCE_DATE_EPOCH where it is set.
string(TIMESTAMP RAZOZAZ_RELEASE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${docs}/changelog @ONLY)

foreach(doc razozaz.1 changelog)
  add_custom_command(OUTPUT ${docs}/${doc}.gz
    COMMAND ${RAZOZAZ_GZIP} -9nf ${docs}/${doc} -c > ${docs}/${doc}.gz
    DEPENDS ${docs}/${doc}
    COMMENT "Compressing ${doc}")
endforeach()
add_custom_target(razozaz_docs ALL DEPENDS ${docs}/razozaz.1.gz ${docs}/changelog.gz)
