// The command interpreter and quoting for it.
#pragma once

#include <cstddef>

#include "os.h"

// Runs one command line through the interpreter (/bin/sh, cmd.exe) and
// waits for it; standard output is flushed first so that the log keeps
// its order. While the console holds output back or keeps a log, what the
// command prints (standard output and error) passes through the console. Returns the command's exit status (0 to 255), or -1 when it
// could not be run or was ended by a signal.
int plat_run_command(const char *command_line);

// Runs one command line as plat_run_command does, within limits (see
// plat_os_run), and tells how it ended.
PlatRunOutcome plat_run_limited(const char *command_line, const PlatRunLimits &limits);

// Results of quoting a value.
enum PlatQuote {
  kQuoteDone = 0,        // out holds the value as one literal word
  kQuoteTooLong = 1,     // the result does not fit out
  kQuoteNotLiteral = 2,  // the interpreter cannot be made to take it
                         // literally (cmd.exe: '%', '!', '"' or a line end)
};

// Writes value into out as one word that the interpreter here takes
// literally: unchanged when every character is plain, else quoted. out is
// empty unless the result is kQuoteDone.
PlatQuote plat_shell_quote(const char *value, char *out, size_t size);

// Writes value into out for a place inside a word that plat_shell_quote
// quoted, where it must stay literal too.
PlatQuote plat_shell_quote_inside(const char *value, char *out, size_t size);

// The character that opens a word that plat_shell_quote quoted.
char plat_shell_quote_mark();

// plat_shell_quote and plat_shell_quote_inside for the interpreter shell,
// whichever runs here.
PlatQuote plat_quote_for(PlatShellKind shell, const char *value, char *out, size_t size);
PlatQuote plat_quote_inside_for(PlatShellKind shell, const char *value, char *out, size_t size);
