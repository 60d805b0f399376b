#include "options.h"

#include <cstring>
#include <vector>

#include "check.h"
#include "config_info.h"
#include "console.h"
#include "exit_codes.h"
#include "make_diff.h"
#include "program_search.h"
#include "settings_keys.h"
#include "status.h"
#include "text.h"
#include "usage.h"
#include "verify.h"

namespace {

// What the command line asks for.
enum Mode { kModeRun, kModeHelp, kModeVersion, kModeCheck, kModeVerify, kModeMakeDiff, kModeStatus };

// The settings file when the command line names none.
constexpr char kDefaultSettingsFile[] = "razozaz.ini";

struct CommandLine {
  Mode mode = kModeRun;
  const char *mode_option = nullptr;   // the option that chose the mode
  const char *settings = kDefaultSettingsFile;  // the file of -c, or the default
  bool force = false;                  // --force: --make-diff replaces its DIFF
  bool json = false;                   // --json: --status prints one JSON object
  std::vector<const char *> words;     // the words that are no options, in order
};

// The mode each option without a value chooses.
struct ModeOption {
  const char *name;
  Mode mode;
};
const ModeOption kModeOptions[] = {
    {"-h", kModeHelp},        {"--help", kModeHelp},     {"--version", kModeVersion},
    {"--check", kModeCheck},  {"--verify", kModeVerify},   {"--make-diff", kModeMakeDiff},
    {"--status", kModeStatus},
};

// Tells whether a word of the command line is an option; "-" alone is a
// file, standard output.
bool is_option(const char *word) { return word[0] == '-' && word[1] != '\0'; }

// Prints why the command line cannot be read; the exit code that says so.
int bad_command_line(const char *what, const char *option) {
  plat_print("■ %s %s; razozaz --help lists the options.\n", what, option);
  return kExitBadCommandLine;
}

// Takes the option argv[*i] into line, and its value when it has one;
// kRunOn, or the exit code after a status line.
int take_option(int argc, char **argv, int *i, CommandLine *line) {
  const char *option = argv[*i];
  // The run itself asked for quiet output before its banner.
  if (is_quiet_option(option)) return kRunOn;
  if (strcmp(option, "--force") == 0) {
    line->force = true;
    return kRunOn;
  }
  if (strcmp(option, "--json") == 0) {
    line->json = true;
    return kRunOn;
  }
  if (strcmp(option, "-c") == 0 || strcmp(option, "--config") == 0) {
    if (*i + 1 >= argc) return bad_command_line("No settings file after", option);
    line->settings = argv[++*i];
    return kRunOn;
  }
  for (const ModeOption &m : kModeOptions) {
    if (strcmp(option, m.name) != 0) continue;
    if (line->mode != kModeRun && line->mode != m.mode) {
      plat_print("■ Options %s and %s cannot be used together.\n", line->mode_option, option);
      return kExitBadCommandLine;
    }
    line->mode = m.mode;
    line->mode_option = option;
    return kRunOn;
  }
  return bad_command_line("Unknown option", option);
}

// Reads the whole command line into line; kRunOn, or the exit code after
// a status line.
int read_command_line(int argc, char **argv, CommandLine *line) {
  for (int i = 1; i < argc; ++i) {
    if (!is_option(argv[i])) {
      line->words.push_back(argv[i]);
      continue;
    }
    int taken = take_option(argc, argv, &i, line);
    if (taken != kRunOn) return taken;
  }
  if (line->json && line->mode != kModeStatus) {
    plat_print("■ Option --json goes with --status alone; razozaz --help lists the options.\n");
    return kExitBadCommandLine;
  }
  if (strlen(line->settings) >= kTextSize) {
    plat_print("■ Name too long for a path (over 254 characters): %s\n", line->settings);
    return kExitBadCommandLine;
  }
  // The run and --check alike find an archiver beside the settings file or
  // razozaz itself, wherever they were started.
  plat_search_programs_beside(line->settings);
  return kRunOn;
}

// Verifies the lists named; the wait for a list that another program
// holds is the one a run has when no time-out is set.
int verify_mode(const CommandLine &line) {
  if (line.words.empty()) return bad_command_line("No node list after", "--verify");
  return verify_lists(line.words.data(), static_cast<int>(line.words.size()),
                      kDefaultFileTimeOut);
}

// Makes the nodediff from the first list named to the second.
int make_diff_mode(const CommandLine &line) {
  if (line.words.size() != 3) {
    plat_print("■ --make-diff takes three files, OLD NEW DIFF; razozaz --help lists the options.\n");
    return kExitBadCommandLine;
  }
  ConfigInfo settings = {};
  settings.SharedFileTimeOut = kDefaultFileTimeOut;
  return make_nodediff(settings, line.words[0], line.words[1], line.words[2], line.force, nullptr);
}

}  // namespace

// Looks for --status among the options, skipping the file of -c.
bool banner_wanted(int argc, char **argv) {
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "-c") == 0 || strcmp(argv[i], "--config") == 0) {
      ++i;
      continue;
    }
    if (strcmp(argv[i], "--status") == 0) return false;
  }
  return true;
}

// Tells whether option is -q or --quiet.
bool is_quiet_option(const char *option) {
  return strcmp(option, "-q") == 0 || strcmp(option, "--quiet") == 0;
}

// Looks for -q or --quiet among the options, before the command line is
// read, and for --make-diff with "-": the nodediff alone goes to standard
// output then.
bool quiet_asked(int argc, char **argv) {
  bool make_diff = false, to_stdout = false;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--make-diff") == 0) make_diff = true;
    if (strcmp(argv[i], "-") == 0) to_stdout = true;
  }
  if (make_diff && to_stdout) return true;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "-c") == 0 || strcmp(argv[i], "--config") == 0) {
      ++i;
      continue;
    }
    if (is_quiet_option(argv[i])) return true;
  }
  return false;
}

// Reads the command line and ends the run here unless its stages follow.
int handle_command_line(int argc, char **argv, const char **argument,
                        const char **settings_file) {
  CommandLine line;
  int read = read_command_line(argc, argv, &line);
  if (read != kRunOn) return read;
  switch (line.mode) {
    case kModeHelp:
      help();
      help_options();
      return kExitOk;
    case kModeVersion:
      plat_print("razozaz %s\n", RAZOZAZ_VERSION);
      return kExitOk;
    case kModeCheck:
      return check_mode(line.settings, line.words.empty() ? nullptr : line.words[0]);
    case kModeVerify:
      return verify_mode(line);
    case kModeMakeDiff:
      return make_diff_mode(line);
    case kModeStatus:
      return status_mode(line.settings, line.json);
    case kModeRun:
      break;
  }
  *argument = line.words.empty() ? nullptr : line.words[0];
  *settings_file = line.settings;
  if (*argument != nullptr && equal_nocase(*argument, "?")) {
    help();
    return kExitOk;
  }
  return kRunOn;
}
