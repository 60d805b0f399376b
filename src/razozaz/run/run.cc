#include "run.h"

#include "config_info.h"
#include "console.h"
#include "decompress.h"
#include "file.h"
#include "options.h"
#include "settings.h"
#include "stages.h"
#include "usage.h"

// Exit code of a run that found no starting list or no day number in it.
constexpr int kExitNoStartList = 1;

// Clears away what killed runs left, under hidden names, in the
// directories this run writes lists to.
static void remove_stale_work_files() {
  plat_remove_stale_temps(CI.TempDirectory);
  if (flag_on(CI.MoveNNL)) plat_remove_stale_temps(CI.MoveTo);
}

// Performs one run: banner and usage, settings, the installed list,
// unpacking, the starting list, the chain, installing the new list and
// clearing what is out of date, in this fixed order.
int run_razozaz(int argc, char **argv) {
  print_banner();
  const char *argument = nullptr;
  int handled = handle_command_line(argc, argv, &argument);
  if (handled != kRunOn) return handled;
  int16_t config = GetConfig();
  if (config != kSettingsRead) {
    if (config == kSettingsNoIni) print_ini_not_found();
    return kExitNoIni;
  }
  remove_stale_work_files();
  // What is installed is known before anything arrives.
  WeekFile installed;
  bool have_installed = find_installed(&installed);
  if (flag_on(CI.DecompressNodeListsAndDiffs)) {
    plat_print("■ Extracting Node Lists and Node Diffs...\n");
    Decompress(have_installed ? installed.path : "", nullptr);
  }
  StartList start;
  if (!choose_start_list(argument,
                         have_installed ? &installed : nullptr, &start))
    return kExitNoStartList;
  ChainResult chain = run_chain(start);
  WeekFile now_installed;
  bool have_now_installed = false;
  int code = install_stage(chain, have_installed ? &installed : nullptr, &now_installed,
                           &have_now_installed);
  if (have_now_installed) clear_old_files(now_installed);
  return code;
}
