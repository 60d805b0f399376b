#include "config_info.h"
#include "console.h"
#include "diff_check.h"
#include "newest_list.h"
#include "nodediff.h"
#include "pack.h"
#include "path.h"
#include "run.h"
#include "stages.h"
#include "text.h"

namespace {

// Tells whether the list, not made by this run, passes the check a new
// list passes; when it does not, says so with its name and the CRCs.
bool list_passes(const char *list) {
  uint16_t embedded = 0;
  uint16_t calculated = 0;
  ListCheck check = check_list(list, &embedded, &calculated);
  if (check == kListGood) return true;
  if (check == kListBadCrc) {
    plat_print("■ Bad CRC in the node list %s, it is not installed!\n", list);
    print_crc_values(embedded, calculated);
  } else if (check == kListNoHeader) {
    plat_print("■ No CRC in the first line of the node list %s, it is not installed!\n",
               list);
  } else {
    plat_print("■ Could not read the node list %s, it is not installed!\n", list);
  }
  return false;
}

// Packs and moves the list as configured; true when every stage that is
// on has put the list in place. A list that was not packed is not moved
// either: it stays in the temp directory, so the next run installs it and
// packs it again.
bool pack_and_move(const char *list) {
  bool in_place = true;
  if (flag_on(CI.ArchiveNewNodeList)) {
    plat_print("■ Archiving New Node List...");
    if (!ArchiveNewNodeList(list)) in_place = false;
    plat_print("done.\n");
  }
  if (flag_on(CI.MoveNNL) && in_place && !move_stage(list)) in_place = false;
  return in_place;
}

// Tells whether a is newer than the installed list (null: none).
bool newer_than(const WeekFile &a, const WeekFile *installed) {
  return a.date.dated && (installed == nullptr || compare_dates(a.date, installed->date) > 0);
}

}  // namespace

// Finds the newest list of the temp directory and installs it only when
// it is newer than the installed one and known good: made by this chain,
// whose check it passed, or checked now.
int install_stage(const ChainResult &chain, const WeekFile *installed,
                  WeekFile *now_installed, bool *have_now_installed) {
  *have_now_installed = installed != nullptr;
  if (installed != nullptr) *now_installed = *installed;
  WeekFile newest;
  bool have_newest = FindNewestNL(CI.TempDirectory, installed != nullptr ? installed->path : "",
                                 &newest) == kNewestFound;
  bool newer = have_newest && newer_than(newest, installed);
  if (chain.nothing_to_do && !newer) {
    plat_print("■ No files to Process.");
    return kExitNothingToDo;
  }
  bool stages_on = flag_on(CI.ArchiveNewNodeList) || flag_on(CI.MoveNNL);
  bool was_made = chain.ret == kDiffApplied && !chain.nothing_to_do;
  if (!have_newest) {
    pack_and_move("");
    return was_made && stages_on ? kExitNotInstalled : chain.ret;
  }
  bool made_here = chain.last_made[0] != '\0' && plat_same_path(newest.path, chain.last_made);
  if (!newer || (!made_here && !list_passes(newest.path))) {
    if (chain.nothing_to_do) return kBadCrc;
    if (!was_made || !stages_on) return chain.ret;
    if (!newer)
      plat_print("■ The new list is not newer than %s; it is not installed!\n",
                 installed != nullptr ? installed->path : "");
    return kExitNotInstalled;
  }
  if (!pack_and_move(newest.path))
    return chain.nothing_to_do || was_made ? kExitNotInstalled : chain.ret;
  // Only a list in place everywhere replaces the installed one as the
  // measure of what is out of date.
  *now_installed = newest;
  *have_now_installed = true;
  if (chain.nothing_to_do) plat_print("■ Full node list %s installed.\n", newest.path);
  return chain.nothing_to_do ? kExitOk : chain.ret;
}
