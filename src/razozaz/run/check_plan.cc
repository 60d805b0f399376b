#include "check_plan.h"

#include <vector>

#include "config_info.h"
#include "console.h"
#include "dirsearch.h"
#include "exit_codes.h"
#include "identify.h"
#include "krvini.h"
#include "path.h"
#include "plan.h"
#include "settings_file.h"
#include "survey.h"
#include "text.h"

namespace {

// Puts file among files, in place of one of the same name that it would
// replace in the temp directory.
void add_to(std::vector<SurveyFile> *files, const SurveyFile &file) {
  char name[kTextSize];
  char other[kTextSize];
  if (plat_file_part(file.file.path, name, sizeof name))
    for (SurveyFile &f : *files)
      if (plat_file_part(f.file.path, other, sizeof other) && equal_nocase(name, other)) {
        f = file;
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
// taken as the copy that the temp directory would hold. The number of
// packed files.
int add_incoming(const char *dir, const char *base, std::vector<SurveyFile> *files) {
  char pattern[kTextSize];
  if (!format_text(pattern, sizeof pattern, "%s%s.*", dir, base)) return 0;
  int packed = 0;
  PlatFind found;
  for (int more = plat_find_first(pattern, &found); more == 0;
       more = plat_find_next(&found)) {
    char path[kTextSize];
    char archiver[kTextSize];
    if (!format_text(path, sizeof path, "%s%s", dir, found.name)) continue;
    if (is_packed(path, archiver)) {
      plat_print("    To be unpacked by %s: %s (what it holds shows only then)\n", archiver,
                 path);
      ++packed;
    } else {
      SurveyFile file;
      survey_file(path, &file);
      add_to(files, file);
    }
  }
  return packed;
}

// Prints a list's name and the date its header gives.
void print_list(const char *what, const SurveyFile &list) {
  if (list.file.date.dated)
    plat_print("    %s: %s, day %d of %d", what, list.file.path, list.file.date.day,
               list.file.date.year);
  else
    plat_print("    %s: %s, no date in its first line", what, list.file.path);
}

// Prints, after a list's line, what its CRC check says.
void print_crc_verdict(const SurveyFile &list) {
  switch (list.crc) {
    case kCrcGood: plat_print(", CRC matches\n"); break;
    case kCrcBad:
      plat_print(", CRC does not match (%05u in its header, %05u calculated)\n",
                 static_cast<unsigned>(list.embedded_crc),
                 static_cast<unsigned>(list.calculated_crc));
      break;
    case kCrcNoHeader: plat_print(", no CRC in its first line\n"); break;
    case kCrcUnreadable: plat_print(", cannot be read\n"); break;
    case kCrcUnchecked: plat_print("\n"); break;
  }
}

// Prints where a new list would go.
void print_destination(const ConfigInfo &settings) {
  if (flag_on(settings.ArchiveNewNodeList))
    plat_print("    It would be packed into %s by archiver %d.\n", settings.NewNodeListArchiveName,
               static_cast<int>(settings.NNLArchiver));
  if (flag_on(settings.MoveNNL))
    plat_print("    It would be moved to %s%s.\n", settings.MoveTo,
               flag_on(settings.RenameWithMove) ? settings.NewName : "");
  if (!flag_on(settings.ArchiveNewNodeList) && !flag_on(settings.MoveNNL))
    plat_print("    It would stay in %s.\n", settings.TempDirectory[0] ? settings.TempDirectory : "./");
}

// Prints the lists set aside and the nodediffs no list at hand can take.
void print_problems(const Survey &survey, const Plan &plan) {
  for (const AsideList &aside : plan.aside) {
    const SurveyFile &list = survey.lists[static_cast<size_t>(aside.list)];
    if (aside.why == kAsideFuture) {
      print_list("Set aside, dated more than 60 days ahead", list);
      plat_print("\n");
    } else {
      print_list("Set aside", list);
      print_crc_verdict(list);
    }
  }
  for (const MissingDiff &missing : plan.missing) {
    const char *path = survey.diffs[static_cast<size_t>(missing.diff)].file.path;
    if (missing.needs.dated)
      plat_print("    Nodediff %s is made for the list of day %d of %d, which is not at hand.\n",
                 path, missing.needs.day, missing.needs.year);
    else
      plat_print("    Nodediff %s gives no date in its first line.\n", path);
  }
  if (plan.blocked_diff >= 0)
    plat_print("    Nodediff %s cannot be read.\n",
               survey.diffs[static_cast<size_t>(plan.blocked_diff)].file.path);
}

// Prints the chain as far as the nodediffs show the lists they make.
void print_chain(const Survey &survey, const Plan &plan) {
  int count = 0;
  for (int step : plan.steps) {
    const SurveyFile &diff = survey.diffs[static_cast<size_t>(step)];
    ++count;
    if (diff.makes_known && diff.makes.dated)
      plat_print("    Nodediff %d: %s, makes the list of day %d of %d\n", count,
                 diff.file.path, diff.makes.day, diff.makes.year);
    else
      plat_print("    Nodediff %d: %s; what it makes shows only when it is applied.\n", count,
                 diff.file.path);
  }
}

}  // namespace

// Surveys the files as the run would see them after unpacking, plans, and
// prints the plan.
void print_plan(const ConfigInfo &settings, const char *argument) {
  plat_print("■ Plan of the next run:\n");
  Survey survey{};
  survey_installed(settings, &survey);
  if (survey.have_installed) {
    print_list("Installed list", survey.installed);
    plat_print("\n");
  } else {
    plat_print("    No list is installed yet.\n");
  }
  std::vector<SurveyFile> files;
  survey_temp_files(settings, &files);
  int packed = 0;
  if (flag_on(settings.DecompressNodeListsAndDiffs)) {
    OpenConfigFile(settings_file());
    packed = add_incoming(settings.PathToLists, settings.NodeListName, &files);
    // One search serves both when lists and diffs share a directory and a name.
    if (!plat_same_directory(settings.PathToLists, settings.PathToDiffs) ||
        !equal_nocase(settings.NodeListName, settings.NodeDiffName))
      packed += add_incoming(settings.PathToDiffs, settings.NodeDiffName, &files);
    CloseConfigFile();
  }
  if (argument != nullptr && !survey_argument(argument, &survey)) {
    plat_print("    Starting list: %s cannot be read.\n", argument);
  }
  survey_classify(settings, &survey, files);
  Plan plan = make_plan(survey, settings, false);
  char clock_line[2 * kTextSize];
  if (clock_skew_line(survey, plan, clock_line, sizeof clock_line))
    plat_print("    %s\n", clock_line);
  print_problems(survey, plan);
  const SurveyFile *start = start_file(survey, plan);
  if (start == nullptr) {
    plat_print("    No list with a date to start from.\n");
  } else {
    SurveyFile shown = *start;
    if (shown.crc == kCrcUnchecked) survey_crc(&shown);
    print_list("Starting list", shown);
    print_crc_verdict(shown);
  }
  print_chain(survey, plan);
  if (plan.install == kInstallFull || plan.install == kInstallReissue) {
    print_list(plan.install == kInstallFull ? "Full list newer than the installed one"
                                            : "Re-issued list of the installed day",
               *start);
    print_crc_verdict(*start);
  }
  if (plan.install != kInstallNothing)
    print_destination(settings);
  else if (plan.exit_code == kExitNothingToDo)
    plat_print("    Nothing new.\n");
  // A file that cannot be unpacked ends the run with 10 unless a list is
  // installed all the same.
  const char *proviso = "";
  if (packed > 0)
    proviso = plan.install != kInstallNothing
                  ? ", unless the packed files bring more"
                  : ", unless the packed files bring more, or 10 if one cannot be unpacked";
  plat_print("    The run would end with %d%s.\n", plan.exit_code, proviso);
}
