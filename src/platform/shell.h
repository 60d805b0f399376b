// The command interpreter and quoting for it.
#pragma once

#include <cstddef>

// Runs one command line through /bin/sh and waits for it; standard output
// is flushed first so that the log keeps its order. Returns the raw status.
int plat_run_command(const char *command_line);

// Writes value into out, quoted for the shell when it holds any character
// outside [A-Za-z0-9._/:@%+=,-]; false when the result does not fit.
bool plat_shell_quote(const char *value, char *out, size_t size);
