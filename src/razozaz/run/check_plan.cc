#include "check_plan.h"

#include <vector>

#include "config_info.h"
#include "console.h"
#include "diff_check.h"
#include "diff_choice.h"
#include "diff_preview.h"
#include "dirsearch.h"
#include "identify.h"
#include "krvini.h"
#include "line_read.h"
#include "newest_list.h"
#include "nlnames.h"
#include "path.h"
#include "settings_file.h"
#include "stages.h"
#include "text.h"
#include "wildcard.h"

namespace {

// The lists and nodediffs that the chain would see after the unpack stage.
struct Pool {
  std::vector<WeekFile> lists;
  std::vector<WeekFile> diffs;
};

// Puts file into the pool, in place of a file of the same name that it
// would replace in the temp directory.
void add_to(std::vector<WeekFile> *files, const WeekFile &file) {
  char name[kTextSize];
  char other[kTextSize];
  if (plat_file_part(file.path, name, sizeof name))
    for (size_t i = 0; i < files->size(); ++i)
      if (plat_file_part((*files)[i].path, other, sizeof other) && equal_nocase(name, other)) {
        (*files)[i] = file;
        return;
      }
  files->push_back(file);
}

// Tells whether a file found in an incoming directory would be unpacked
// by an archiver (named into archiver), not copied. The INI store holds
// the settings file.
bool is_packed(const char *path, char *archiver) {
  check_file_type(path, archiver);
  char command[kTextSize];
  return archiver[0] != '\0' &&
         GetConfigString(archiver, "Uncompress", command, sizeof command) == kKrvOk;
}

// Adds the files base.* of an incoming directory: a packed one is named,
// since what it holds shows only when it is unpacked; a plain one is
// taken as the copy that the temp directory would hold.
void add_incoming(const char *dir, const char *base, Pool *pool) {
  char pattern[kTextSize];
  if (!format_text(pattern, sizeof pattern, "%s%s.*", dir, base)) return;
  char list_pattern[kTextSize];
  if (!format_text(list_pattern, sizeof list_pattern, "%s.*", CI.NodeListName)) return;
  PlatFind found;
  for (int more = plat_find_first(pattern, &found); more == 0;
       more = plat_find_next(&found)) {
    char path[kTextSize];
    char archiver[kTextSize];
    WeekFile file;
    if (!format_text(path, sizeof path, "%s%s", dir, found.name)) continue;
    if (is_packed(path, archiver)) {
      plat_print("    To be unpacked by %s: %s (what it holds shows only then)\n", archiver,
                 path);
    } else if (read_week_file(path, &file)) {
      if (file.kind == kWeekDiff) add_to(&pool->diffs, file);
      else if (plat_wildcard_match(list_pattern, found.name)) add_to(&pool->lists, file);
    }
  }
}

// Prints a list's name and the date its header gives.
void print_list(const char *what, const WeekFile &list) {
  if (list.date.dated)
    plat_print("    %s: %s, day %d of %d", what, list.path, list.date.day, list.date.year);
  else
    plat_print("    %s: %s, no date in its first line", what, list.path);
}

// Prints, after a list's line, what its CRC check says; true when it matches.
bool print_crc_verdict(const char *path) {
  uint16_t embedded = 0;
  uint16_t calculated = 0;
  ListCheck check = check_list(path, &embedded, &calculated);
  if (check == kListGood) plat_print(", CRC matches\n");
  else if (check == kListBadCrc)
    plat_print(", CRC does not match (%05u in its header, %05u calculated)\n",
               static_cast<unsigned>(embedded), static_cast<unsigned>(calculated));
  else if (check == kListNoHeader) plat_print(", no CRC in its first line\n");
  else plat_print(", cannot be read\n");
  return check == kListGood;
}

// Prints where a new list would go.
void print_destination() {
  if (flag_on(CI.ArchiveNewNodeList))
    plat_print("    It would be packed into %s by archiver %d.\n", CI.NewNodeListArchiveName,
               static_cast<int>(CI.NNLArchiver));
  if (flag_on(CI.MoveNNL))
    plat_print("    It would be moved to %s%s.\n", CI.MoveTo,
               flag_on(CI.RenameWithMove) ? CI.NewName : "");
  if (!flag_on(CI.ArchiveNewNodeList) && !flag_on(CI.MoveNNL))
    plat_print("    It would stay in %s.\n", CI.TempDirectory[0] ? CI.TempDirectory : "./");
}

// Follows the chain from the starting list as far as the diffs show the
// lists they make; the number of diffs that would be applied.
int print_chain(const WeekFile &start, const std::vector<WeekFile> &diffs) {
  WeekFile current = start;
  char line[kFirstLineBuffer];
  size_t length = 0;
  if (!read_first_line_of(start.path, line, &length)) return 0;
  std::vector<bool> applied(diffs.size(), false);
  int count = 0;
  for (int next; (next = choose_next_diff(current, line, length, diffs, applied)) >= 0;) {
    applied[next] = true;
    ++count;
    const WeekFile &diff = diffs[next];
    if (!made_for(diff, current.date, line, length)) {
      plat_print("    Nodediff %d: %s is made for another list; the run would end with 3.\n",
                 count, diff.path);
      return count;
    }
    int16_t day = 0;
    int16_t year = 0;
    if (!preview_first_line(current.path, diff.path, line, &length) ||
        parse_nl_day(line, day, year) != 0) {
      plat_print("    Nodediff %d: %s; what it makes shows only when it is applied.\n", count,
                 diff.path);
      return count;
    }
    plat_print("    Nodediff %d: %s, makes the list of day %d of %d\n", count, diff.path, day,
               year);
    current.path[0] = '\0';
    current.date = ListDate{true, year, day, day};
  }
  return count;
}

// Without a diff to apply: the full list that would be installed, or none.
void print_full_list(const Pool &pool, const WeekFile *installed) {
  int newest = pick_newest(pool.lists, pool.diffs, installed ? installed->path : "");
  if (newest < 0 || !pool.lists[newest].date.dated ||
      (installed != nullptr && compare_dates(pool.lists[newest].date, installed->date) <= 0)) {
    plat_print("    Nothing new: the run would end with 8.\n");
    return;
  }
  print_list("Full list newer than the installed one", pool.lists[newest]);
  if (print_crc_verdict(pool.lists[newest].path))
    print_destination();
  else
    plat_print("    It would not be installed; the run would end with 6.\n");
}

}  // namespace

// Gathers the files the run would see, then walks through its stages.
void print_plan(const char *argument) {
  plat_print("■ Plan of the next run:\n");
  WeekFile installed;
  bool have_installed = find_installed(&installed);
  if (have_installed) {
    print_list("Installed list", installed);
    plat_print("\n");
  } else {
    plat_print("    No list is installed yet.\n");
  }
  Pool pool;
  find_week_files(CI.TempDirectory, CI.NodeListName, kWeekList, &pool.lists);
  find_week_files(CI.TempDirectory, CI.NodeDiffName, kWeekDiff, &pool.diffs);
  if (flag_on(CI.DecompressNodeListsAndDiffs)) {
    OpenConfigFile(settings_file());
    add_incoming(CI.PathToLists, CI.NodeListName, &pool);
    // One search serves both when lists and diffs share a directory and a name.
    if (!equal_nocase(CI.PathToLists, CI.PathToDiffs) || !equal_nocase(CI.NodeListName, CI.NodeDiffName))
      add_incoming(CI.PathToDiffs, CI.NodeDiffName, &pool);
    CloseConfigFile();
  }
  WeekFile start;
  if (argument != nullptr) {
    if (!read_week_file(argument, &start)) {
      plat_print("    Starting list: %s cannot be read; the run would end with 1.\n", argument);
      return;
    }
  } else {
    std::vector<WeekFile> candidates = pool.lists;
    if (have_installed) candidates.push_back(installed);
    int newest = pick_newest(candidates, pool.diffs, have_installed ? installed.path : "");
    if (newest < 0 || !candidates[newest].date.dated) {
      plat_print("    No list with a date to start from; the run would end with 1.\n");
      return;
    }
    start = candidates[newest];
  }
  print_list("Starting list", start);
  print_crc_verdict(start.path);
  if (print_chain(start, pool.diffs) > 0)
    print_destination();
  else
    print_full_list(pool, have_installed ? &installed : nullptr);
}
