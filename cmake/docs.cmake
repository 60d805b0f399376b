# The documents that are installed as Debian policy has them, made in the
# build tree from their sources:
#   man/razozaz.1.gz   the man page with the project's version filled in,
#                      compressed with gzip -9n
#   doc/copyright      LICENSE in Debian's machine-readable copyright format
#   doc/changelog.gz   the first entry of CHANGELOG.md as a Debian changelog,
#                      compressed likewise
# The package's version comes from project(VERSION) alone; the tests check
# that CHANGELOG.md's first entry and razozaz --version carry the same.
find_program(RAZOZAZ_GZIP gzip REQUIRED)
set(docs ${CMAKE_BINARY_DIR}/doc)

# A list item of CMake ends at a ";" outside square brackets, so the texts
# carry each ";", "[" and "]" as a control character while they are taken
# apart.
string(ASCII 1 semicolon)
string(ASCII 2 open_bracket)
string(ASCII 3 close_bracket)
# Hides (or, with the marks given the other way round, restores) the marks
# of CMake's lists in the variable named var.
macro(razozaz_list_marks var from_semicolon from_open from_close to_semicolon to_open to_close)
  string(REPLACE "${from_semicolon}" "${to_semicolon}" ${var} "${${var}}")
  string(REPLACE "${from_open}" "${to_open}" ${var} "${${var}}")
  string(REPLACE "${from_close}" "${to_close}" ${var} "${${var}}")
endmacro()
# The man page's EXIT STATUS is made from the table of exit codes in
# README.md, so that the two never tell an operator different things. A row
# "| 3 | words of the usage text | what to do |" becomes an entry
# ".TP / .B 3 / words / .br / what to do", each `code span` set in bold with its
# hyphens as roff's \-.
file(READ ${CMAKE_SOURCE_DIR}/README.md readme)
razozaz_list_marks(readme ";" "[" "]" "${semicolon}" "${open_bracket}" "${close_bracket}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/README.md)
string(REGEX MATCHALL "\n\\| [0-9]+ \\| [^|\n]+ \\| [^|\n]+ \\|" exit_rows "${readme}")
if(NOT exit_rows)
  message(FATAL_ERROR "README.md holds no table of exit codes (| code | words | what to do |)")
endif()
set(RAZOZAZ_EXIT_STATUS "")
foreach(row IN LISTS exit_rows)
  string(REGEX MATCH "^\n\\| ([0-9]+) \\| ([^|]+) \\| ([^|]+) \\|$" found "${row}")
  set(code "${CMAKE_MATCH_1}")
  string(STRIP "${CMAKE_MATCH_2}" words)
  string(STRIP "${CMAKE_MATCH_3}" todo)
  set(roff "")
  while(todo MATCHES "^([^`]*)`([^`]*)`(.*)$")
    string(REPLACE "-" "\\-" span "${CMAKE_MATCH_2}")
    string(APPEND roff "${CMAKE_MATCH_1}\\fB${span}\\fR")
    set(todo "${CMAKE_MATCH_3}")
  endwhile()
  string(APPEND RAZOZAZ_EXIT_STATUS ".TP\n.B ${code}\n${words}\n.br\n${roff}${todo}\n")
endforeach()
razozaz_list_marks(RAZOZAZ_EXIT_STATUS "${semicolon}" "${open_bracket}" "${close_bracket}" ";" "[" "]")
string(REGEX REPLACE "\n$" "" RAZOZAZ_EXIT_STATUS "${RAZOZAZ_EXIT_STATUS}")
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

# The Debian changelog is the first entry of CHANGELOG.md: its heading
# "## 1.0.0 (2027-01-02)" gives the version and the date, and each item
# "- ..." with its indented lines becomes "  * ..." as Debian writes it.
file(READ ${CMAKE_SOURCE_DIR}/CHANGELOG.md changelog)
razozaz_list_marks(changelog ";" "[" "]" "${semicolon}" "${open_bracket}" "${close_bracket}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG.md)
if(NOT changelog MATCHES "\n## ([^ \n]+) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)\n")
  message(FATAL_ERROR "CHANGELOG.md has no entry \"## VERSION (YYYY-MM-DD)\"")
endif()
set(RAZOZAZ_CHANGELOG_VERSION "${CMAKE_MATCH_1}")
# The date as days since 1970 (the civil-from-days rule turned round), then
# as Debian's RFC 5322 date through SOURCE_DATE_EPOCH.
math(EXPR year "${CMAKE_MATCH_2}")
math(EXPR month "${CMAKE_MATCH_3}")
math(EXPR day "${CMAKE_MATCH_4}")
if(month LESS_EQUAL 2)
  math(EXPR year "${year} - 1")
  math(EXPR month "${month} + 9")
else()
  math(EXPR month "${month} - 3")
endif()
math(EXPR days "${year} / 400 * 146097 + (${year} % 400) * 365 + (${year} % 400) / 4 - (${year} % 400) / 100 + (153 * ${month} + 2) / 5 + ${day} - 1 - 719468")
math(EXPR epoch "${days} * 86400")
set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
string(TIMESTAMP RAZOZAZ_RELEASE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")
string(FIND "${changelog}" "${CMAKE_MATCH_0}" entry_start)
string(LENGTH "${CMAKE_MATCH_0}" heading_length)
math(EXPR entry_start "${entry_start} + ${heading_length}")
string(SUBSTRING "${changelog}" ${entry_start} -1 entry)
string(FIND "${entry}" "\n## " entry_end)
string(SUBSTRING "${entry}" 0 ${entry_end} entry)
string(REGEX MATCHALL "\n- [^\n]*(\n  [^\n]*)*" items "\n${entry}")
set(RAZOZAZ_CHANGES "")
foreach(item IN LISTS items)
  string(REGEX REPLACE "^\n- " "  * " item "${item}")
  string(REPLACE "\n  " "\n    " item "${item}")
  string(APPEND RAZOZAZ_CHANGES "${item}\n")
endforeach()
string(REGEX REPLACE "\n$" "" RAZOZAZ_CHANGES "${RAZOZAZ_CHANGES}")
razozaz_list_marks(RAZOZAZ_CHANGES "${semicolon}" "${open_bracket}" "${close_bracket}" ";" "[" "]")
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${docs}/changelog @ONLY)

foreach(doc razozaz.1 changelog)
  add_custom_command(OUTPUT ${docs}/${doc}.gz
    COMMAND ${RAZOZAZ_GZIP} -9nf ${docs}/${doc} -c > ${docs}/${doc}.gz
    DEPENDS ${docs}/${doc}
    COMMENT "Compressing ${doc}")
endforeach()
add_custom_target(razozaz_docs ALL DEPENDS ${docs}/razozaz.1.gz ${docs}/changelog.gz)
