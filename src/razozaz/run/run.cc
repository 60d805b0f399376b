#include "run.h"

#include "config_info.h"
#include "check_settings.h"
#include "console.h"
#include "file.h"
#include "options.h"
#include "run_lock.h"
#include "settings.h"
#include "stages.h"
#include "text.h"
#include "usage.h"

// Clears away what killed runs left, under hidden names, in the
// directories this run writes lists to.
static void remove_stale_work_files(const ConfigInfo &settings) {
  plat_remove_stale_temps(settings.TempDirectory);
  if (flag_on(settings.MoveNNL)) plat_remove_stale_temps(settings.MoveTo);
}

// Performs one run: banner and usage, settings, the installed list,
// unpacking, the starting list, the chain, installing the new list and
// clearing what is out of date, in this fixed order.
static int run_stages(int argc, char **argv) {
  print_banner();
  const char *argument = nullptr;
  int handled = handle_command_line(argc, argv, &argument);
  if (handled != kRunOn) return handled;
  int16_t config = GetConfig();
  if (config != kSettingsRead) {
    if (config == kSettingsNoIni) print_ini_not_found();
    return kExitNoIni;
  }
  // The banner stays out of the log: it says nothing about the run.
  if (CI.LogFile[0] != '\0') plat_log_open(CI.LogFile);
  // What --check rejects stops the run before any file is touched.
  if (check_settings(true)) return kExitNoIni;
  RunLock lock;
  int locked = take_run_lock(CI, &lock);
  if (locked != kExitOk) return locked;
  remove_stale_work_files(CI);
  return run_week(CI, argument);
}

// Runs the stages; a quiet run shows what it printed only when it failed.
int run_razozaz(int argc, char **argv) {
  if (quiet_asked(argc, argv)) plat_console_hold();
  int code = run_stages(argc, argv);
  // The log's last line of each run says how it ended; the console has
  // the exit code itself.
  char last[64];
  if (format_text(last, sizeof last, "■ The run ends with exit code %d.", code))
    plat_log_line(last);
  plat_log_close();
  plat_console_release(code != kExitOk && code != kExitNothingToDo);
  return code;
}
