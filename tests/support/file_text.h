// What the utility writes to a file or pipe in the form of the system's
// text files (on Windows: CR LF, the console's OEM code page), read back
// as the UTF-8 text with line feeds that the tests compare.
#pragma once

#include <string>

// The UTF-8 text with line feeds that bytes in the file form stand for;
// on POSIX the bytes themselves.
std::string text_from_file_form(const std::string &bytes);
