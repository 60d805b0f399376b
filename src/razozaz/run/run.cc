#include "run.h"

#include "config_info.h"
#include "console.h"
#include "decompress.h"
#include "file.h"
#include "nlnames.h"
#include "options.h"
#include "pack.h"
#include "settings.h"
#include "stages.h"
#include "usage.h"

// Exit code of a run that found no starting list or no day number in it.
constexpr int kExitNoStartList = 1;

// Clears away what killed runs left, under hidden names, in the
// directories this run writes lists to.
static void remove_stale_work_files() {
  plat_remove_stale_temps(CI.TempDir);
  if (flag_on(CI.MoveNNL)) plat_remove_stale_temps(CI.MoveTo);
}

// Performs one run: banner, command line, settings, unpacking, the starting
// list, the chain, packing and moving, in this fixed order.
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
  if (flag_on(CI.DecompressNStar)) {
    plat_print("■ Extracting Node Lists and Node Diffs...\n");
    Decompress();
  }
  char nodelist[kTextSize];
  int16_t day = 0;
  int16_t year = 0;
  if (!choose_start_list(argument, nodelist, day, year))
    return kExitNoStartList;
  AddDay(year, day, 7);
  ChainResult chain = run_chain(nodelist, day, year);
  if (chain.nothing_to_do) {
    plat_print("■ No files to Process.");
    return kExitNothingToDo;
  }
  if (flag_on(CI.ArchiveNNL)) {
    plat_print("■ Archiving New Node List...");
    ArchiveNewNodeList();
    plat_print("done.\n");
  }
  if (flag_on(CI.MoveNNL)) move_stage();
  return chain.ret;
}
