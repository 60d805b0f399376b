// Finding the program that a command line starts with, as the command
// interpreter here would find it, so that a missing archiver is named
// before a run depends on it.
#pragma once

#include <cstddef>

#include "os.h"

// Writes into out the program word that command starts with: the text
// between the quotes of a quoted first word, else the text up to the first
// blank or redirection; on cmd.exe a leading '@' is passed over. False when
// the command holds no word or the word does not fit.
bool plat_command_program(PlatShellKind shell, const char *command, char *out, size_t size);

// Tells whether the interpreter runs name itself (cd, exit, copy, ...),
// so that no program file is needed for it.
bool plat_shell_builtin(PlatShellKind shell, const char *name);

// Tells whether the interpreter finds the program name: as given when it
// holds a directory, else in the directories of PATH (cmd.exe: the current
// directory first, and a name without extension with each of PATHEXT).
// path_list is PATH and extensions PATHEXT, either null when unset.
bool plat_find_program_in(PlatShellKind shell, const char *name, const char *path_list,
                          const char *extensions);

// plat_find_program_in for the interpreter here, with this process's PATH
// and PATHEXT; builtins count as found.
bool plat_find_program(const char *name);
