// The command lines of an archiver definition.
#pragma once

#include "config_info.h"
#include "template.h"

// Builds the command line of command_template, the template key
// ("Uncompress", "Compress" or "Comment") of the definition archiver, into
// line (kPlatCommandSize bytes) as build_command does, up to the
// kPlatCommandMost characters that the interpreter here is given;
// kCommandNoTemplate when the definition has no such template (it is
// empty). A command line that cannot be run is reported with a status
// line.
CommandBuild archiver_command(const char *archiver, const char *key, const char *command_template,
                              const char *first_mark, const char *first_value,
                              const char *second_mark, const char *second_value, char *line);

// The most of an archiver's output that goes to the log.
constexpr size_t kArchiverOutputCap = 64 * 1024;

// A program that an archiver's command could not run: one that is not
// installed.
struct MissingProgram {
  bool missing;          // the command failed for want of a program
  char name[kTextSize];  // the program as the template names it; empty when
                         // the interpreter found none, but the search finds
                         // every program the template names
};

// Runs the command line of archiver, made from command_template, doing
// ("unpacking", "packing") file, with no input, its output cut after
// kArchiverOutputCap bytes and ended after the settings' ArchiverTimeOut
// seconds (0 or less: no limit). True when it ended by itself with status
// 0; otherwise, and when its output was cut, a status line (after lead, ""
// or "\n") says what happened. A command that ended with another status
// or could not be started failed for want of a program when a program of
// the template is not found (template_programs), or it ended with
// kPlatNotFoundStatus: *missing then says so, and a line says to install
// it; else *missing is cleared.
bool run_archiver(const ConfigInfo &settings, const char *archiver, const char *command_template,
                  const char *line, const char *doing, const char *file, const char *lead,
                  MissingProgram *missing);
