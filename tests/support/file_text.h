// What the utility writes to a file or pipe in the form of the system's
// text files (on Windows: CR LF, the console's OEM code page), read back
// as the UTF-8 text with line feeds that the tests compare.
#pragma once

#include <string>

// The UTF-8 text with line feeds that bytes in the file form stand for;
// on POSIX the bytes themselves.
std::string text_from_file_form(const std::string &bytes);

// The UTF-8 text with line feeds that a log file holds: one that starts
// with the UTF-16 byte-order mark is decoded (its CR LF made line feeds);
// any other is its bytes.
std::string text_from_log(const std::string &bytes);
