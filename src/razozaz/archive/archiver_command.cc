/*
 * Builds an archiver's command line from a template and runs a finished line, printing a status
 * line when either step fails. The two steps meet in the caller: archiver_command fills the
 * caller's line buffer, and run_archiver takes that line along with the template it came from,
 * because a failed run is explained by looking up the template's programs. Nothing is kept here
 * between calls; results go back through the return value, line and MissingProgram.
 */
#include "archiver_command.h"

#include "config_info.h"
#include "console.h"
#include "shell.h"
#include "template_programs.h"

// Builds the command line of one template of a definition. A line that
// does not fit is never cut: a cut path could name another file.
CommandBuild archiver_command(const char *archiver, const char *key, const char *command_template,
                              const char *first_mark, const char *first_value,
                              const char *second_mark, const char *second_value, char *line) {
  // An empty template returns before build_command is reached, so line is made an empty string
  // first.
  line[0] = '\0';
  if (command_template[0] == '\0') return kCommandNoTemplate;
  // The size passed is one more than kPlatCommandMost, which leaves room for the ending NUL.
  CommandBuild built = build_command(command_template, first_mark, first_value,
                                     second_mark, second_value, line, kPlatCommandMost + 1);
  if (built == kCommandTooLong)
    plat_print("\n■ The %s command of archiver %s is longer than %d characters; "
               "it is not run.\n", key, archiver, static_cast<int>(kPlatCommandMost));
  if (built == kCommandNotLiteral)
    plat_print("\n■ A value for the %s command of archiver %s holds %%, !, a quote or a line end, which "
               "the command interpreter cannot take literally; it is not run.\n", key,
               archiver);
  if (built == kCommandQuotedMark)
    plat_print("\n■ The %s command of archiver %s puts ^s or ^d inside quotes, or leaves "
               "a quote open; it is not run.\n", key, archiver);
  return built;
}

namespace {

// Tells whether the command failed for want of a program, and which, and
// says to install it.
void name_missing(const char *command_template, const PlatRunOutcome &ran,
                  MissingProgram *missing) {
  missing->missing = missing_program(command_template, missing->name, sizeof missing->name);
  if (missing->missing) {
    plat_print("    %s is not installed: it is found neither as given, nor beside the settings "
               "file or razozaz, nor on PATH; install %s.\n",
               missing->name, missing->name);
    return;
  }
  missing->name[0] = '\0';
  // The status counts only after kRunExited. A command that could not be started, though the
  // search found its programs, therefore leaves missing false.
  missing->missing = ran.end == kRunExited && ran.status == kPlatNotFoundStatus;
  if (missing->missing)
    plat_print("    The command interpreter found no program that the command runs (its own "
               "line above names it); install that program.\n");
}

}  // namespace

// Runs the archiver within the limits and names every way it failed.
bool run_archiver(const ConfigInfo &settings, const char *archiver, const char *command_template,
                  const char *line, const char *doing, const char *file, const char *lead,
                  MissingProgram *missing) {
  // Cleared before the run, since success, a signal and a time-out all skip name_missing and would
  // otherwise leave an earlier result in the caller's struct.
  missing->missing = false;
  missing->name[0] = '\0';
  PlatRunOutcome ran = plat_run_limited(line, {settings.ArchiverTimeOut, kArchiverOutputCap, nullptr});
  // Stands before the switch because status 0 returns from inside it, and cut output is reported
  // for a successful run too.
  if (ran.output_cut) plat_print("\n... output cut\n");
  switch (ran.end) {
    case kRunExited:
      if (ran.status == 0) return true;
      plat_print("%s■ The archiver %s ended with status %d %s %s!\n", lead, archiver, ran.status,
                 doing, file);
      name_missing(command_template, ran, missing);
      break;
    case kRunNotStarted:
      plat_print("%s■ The archiver %s could not be started %s %s!\n", lead, archiver, doing, file);
      name_missing(command_template, ran, missing);
      break;
    case kRunSignalled:
      plat_print("%s■ The archiver %s was ended by a signal %s %s!\n", lead, archiver, doing,
                 file);
      break;
    case kRunTimedOut:
      plat_print("%s■ The archiver %s ran longer than ArchiverTimeOut (%d seconds) %s %s and "
                 "was ended!\n", lead, archiver, static_cast<int>(settings.ArchiverTimeOut), doing,
                 file);
      break;
  }
  return false;
}
