// Finding the program that a command line starts with, as the command
// interpreter here would find it, so that a missing archiver is named
// before a run depends on it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "os.h"

// Writes into out the program word that command starts with, as the
// interpreter reads it: up to the first unquoted blank, separator or
// redirection, with its quotes taken off; on cmd.exe a leading '@' is
// passed over. False when the command holds no word or the word does not
// fit.
bool plat_command_program(PlatShellKind shell, const char *command, char *out, size_t size);

// Writes into programs the program word of every command of command, in
// order: the first word of each command that plat_next_command finds, on
// /bin/sh after the assignments (NAME=value) before it and behind "exec"
// and "command"; and after an interpreter that is given a command line,
// "sh -c SCRIPT" (bash, dash, ksh, zsh) or "cmd /c LINE" (or /k), the
// program words of that line. So "sh -c 'cd \"$1\" && exec arc x \"$0\"'"
// gives sh, cd and arc. Words holding placeholders or variables come as
// they stand.
void plat_command_programs(PlatShellKind shell, const char *command,
                           std::vector<std::string> *programs);

// Points at the next command of command after the one that starts at
// it: behind the next unquoted "&", "|", "(" (and on /bin/sh ";"), or on
// cmd.exe behind the word "do" of a "for"; null when there is none. So
// "for %i in (^d) do (copy ^s x & 7za.exe e x)" gives "copy ^s x & ..."
// and then "7za.exe e x".
const char *plat_next_command(PlatShellKind shell, const char *command);

// Tells whether the interpreter runs name itself (cd, exit, copy, ...),
// so that no program file is needed for it.
bool plat_shell_builtin(PlatShellKind shell, const char *name);

// Tells whether the interpreter finds the program name, and writes the
// file it runs into found (size bytes; not written when null): as given
// when name holds a directory, else in the directories of PATH, an empty
// entry being the current directory (cmd.exe: the current directory first,
// and a name without extension with each of PATHEXT). path_list is PATH
// and extensions PATHEXT, either null when unset. False also when the
// file's path does not fit found.
bool plat_find_program_in(PlatShellKind shell, const char *name, const char *path_list,
                          const char *extensions, char *found = nullptr, size_t size = 0);

// plat_find_program_in for the interpreter here, with this process's PATH
// and PATHEXT; a builtin counts as found, as its own name.
bool plat_find_program(const char *name, char *found = nullptr, size_t size = 0);

// Puts the folder of the settings file at settings_path, then the folder
// of this program's own file, before PATH, for this process and every
// program it starts: an archiver beside either is found wherever the run
// was started, after one given with its folder (and, on cmd.exe, one in
// the current folder), before any on PATH. A folder whose name holds
// PATH's separator is left out.
void plat_search_programs_beside(const char *settings_path);
