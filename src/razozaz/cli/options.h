// The command line: the one argument (a list to start from, or "?") and
// the options, words that begin with "-", which no node list name does.
#pragma once

// What handle_command_line returns when the run goes on with its stages.
constexpr int kRunOn = -1;

// Reads the options and does what they ask: -h/--help, --version, --check,
// --verify, --make-diff and --status (with --json) end the run here with
// their exit code, as does "?" as the
// first argument that is no option, and a command line that cannot be
// read (with a status line). -c/--config names the settings file, which
// is "razozaz.ini" in the current directory otherwise. Returns kRunOn with
// *argument set to the list to start from (null for none) and
// *settings_file to the settings file when the stages of a run are to
// follow.
int handle_command_line(int argc, char **argv, const char **argument,
                        const char **settings_file);

// Tells whether the run prints the banner: every mode but --status, whose
// first line is its most important one, and whose JSON is all it prints.
bool banner_wanted(int argc, char **argv);

// Tells whether option is -q or --quiet.
bool is_quiet_option(const char *option);

// Tells whether the command line asks for a quiet run (-q or --quiet), or
// for a nodediff on standard output (--make-diff with "-"): nothing is
// shown when it ends with 0 or 8, everything otherwise.
bool quiet_asked(int argc, char **argv);
