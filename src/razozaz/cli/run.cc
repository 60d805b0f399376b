#include "run.h"

#include <cerrno>
#include <cstring>

#include "check_report.h"
#include "config_info.h"
#include "console.h"
#include "file.h"
#include "options.h"
#include "os.h"
#include "path.h"
#include "run_lock.h"
#include "scratch_dir.h"
#include "settings.h"
#include "week_run.h"
#include "text.h"
#include "usage.h"

// Clears away what killed runs left in every directory a run writes to:
// files under hidden names, and the scratch directories of archivers and
// of the nodediff's check, whether or not this run unpacks, packs or
// makes a nodediff; each directory is listed once for all of them.
static void remove_stale_work_files(const ConfigInfo &settings) {
  const char *const temp_purposes[] = {"unpack", "makediff"};
  plat_remove_stale_work(settings.TempDirectory, temp_purposes, 2);
  if (flag_on(settings.MoveNNL)) plat_remove_stale_work(settings.MoveTo, nullptr, 0);
  char archive_dir[kTextSize];
  const char *const pack[] = {"pack"};
  if (settings.NewNodeListArchiveName[0] != '\0' &&
      plat_dir_part(settings.NewNodeListArchiveName, archive_dir, sizeof archive_dir))
    plat_remove_stale_work(archive_dir, pack, 1);
  char diff_dir[kTextSize];
  const char *const makediff[] = {"makediff"};
  if (settings.MakeNodeDiffTo[0] != '\0' &&
      format_text(diff_dir, sizeof diff_dir, "%s%s", settings.MakeNodeDiffTo,
                  plat_is_separator(settings.MakeNodeDiffTo[strlen(settings.MakeNodeDiffTo) - 1])
                      ? ""
                      : "/"))
    plat_remove_stale_work(diff_dir, makediff, 1);
}

// Performs one run: banner and usage, settings, the installed list,
// unpacking, the starting list, the chain, installing the new list and
// clearing what is out of date, in this fixed order.
static int run_stages(int argc, char **argv) {
  if (banner_wanted(argc, argv)) print_banner();
  const char *argument = nullptr;
  const char *settings_file = nullptr;
  int handled = handle_command_line(argc, argv, &argument, &settings_file);
  if (handled != kRunOn) return handled;
  // The settings file is read once: what --check rejects stops the run
  // before any file is touched.
  ConfigInfo settings = {};
  CheckReport report = {0, true};
  int16_t config = GetConfig(settings_file, &settings, &report);
  if (config == kSettingsNoIni) print_ini_not_found(settings_file, errno);
  if (config != kSettingsRead) return kExitNoIni;
  // The banner stays out of the log: it says nothing about the run.
  if (settings.LogFile[0] != '\0') plat_log_open(settings.LogFile);
  RunLock lock;
  int locked = take_run_lock(settings, &lock);
  if (locked != kExitOk) return locked;
  remove_stale_work_files(settings);
  return run_week(settings, argument);
}

// Runs the stages; a quiet run shows what it printed only when it failed.
// Closed standard descriptors are opened first, before anything else is,
// so that the lock file or the log never takes the number of standard
// output; and a signal to end stops the archiver running with the run.
int run_razozaz(int argc, char **argv) {
  plat_os_open_standard_descriptors();
  plat_os_end_on_signals(plat_log_last_line);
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
