// The programs that an archiver's command template runs, found as the
// command interpreter here finds them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The programs that command_template runs, in order (plat_command_programs),
// each once, but the interpreter's own commands and the words that a
// placeholder or a variable stands for (holding ^s, ^d, % or $), which name
// a program only once the line runs.
std::vector<std::string> template_programs(const char *command_template);

// Writes into name (size bytes) the first program of command_template
// that the interpreter here does not find (plat_find_program); false when
// it finds them all, or the name does not fit.
bool missing_program(const char *command_template, char *name, size_t size);
