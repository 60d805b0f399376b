#include "check_plan.h"

#include <algorithm>
#include <string>
#include <vector>

#include "config_info.h"
#include "console.h"
#include "decompress.h"
#include "exit_codes.h"
#include "incoming_record.h"
#include "path.h"
#include "plan.h"
#include "scratch_dir.h"
#include "setup_record.h"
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

// Brings the new incoming files into scratch as the run would bring them
// into the temp directory, and adds what came to files; the record (a
// copy) learns what arrived, as the run's would.
void unpack_for_check(const ConfigInfo &settings, const char *scratch, const Survey &survey,
                      SetupRecord *record, std::vector<SurveyFile> *files,
                      std::vector<IncomingSeen> *seen) {
  ConfigInfo into_scratch = settings;
  copy_text(into_scratch.TempDirectory, sizeof into_scratch.TempDirectory, scratch);
  std::vector<Arrival> arrivals;
  std::vector<KnownIncoming> known = known_incoming(settings, *record, survey);
  Decompress(into_scratch, survey.have_installed ? survey.installed.file.path : "", nullptr,
             &arrivals, &known, seen);
  note_incoming(*seen, arrivals, record);
  std::vector<SurveyFile> came;
  survey_temp_files(into_scratch, &came);
  note_origins(arrivals, &came);
  for (const SurveyFile &f : came) add_to(files, f);
}

// Prints a list's name and the date its header gives.
void print_list(const char *what, const SurveyFile &list) {
  std::string name;
  arrived_as(list, &name);
  if (list.file.date.dated)
    plat_print("    %s: %s, day %d of %d", what, name.c_str(), list.file.date.day,
               list.file.date.year);
  else
    plat_print("    %s: %s, no date in its first line", what, name.c_str());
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
    const SurveyFile &diff = survey.diffs[static_cast<size_t>(missing.diff)];
    const char *path = diff.file.path;
    std::string as_arrived;
    arrived_as(diff, &as_arrived);
    if (missing.needs.dated)
      plat_print("    Nodediff %s is made for the list of day %d of %d, %s, which is "
                 "not at hand.\n",
                 as_arrived.c_str(), missing.needs.day, missing.needs.year, crc_named(diff).c_str());
    else
      plat_print("    Nodediff %s gives no date in its first line.\n", path);
  }
  for (int i : plan.stale_failures)
    plat_print("    %s could not be unpacked; it is out of date beside the list in place.\n",
               survey.failures[static_cast<size_t>(i)].incoming.c_str());
  if (plan.unpack_failed)
    for (size_t i = 0; i < survey.failures.size(); ++i)
      if (std::find(plan.stale_failures.begin(), plan.stale_failures.end(),
                    static_cast<int>(i)) == plan.stale_failures.end())
        plat_print("    %s cannot be unpacked; fetch it again.\n",
                   survey.failures[i].incoming.c_str());
  if (plan.blocked_diff >= 0)
    plat_print("    Nodediff %s cannot be read.\n",
               survey.diffs[static_cast<size_t>(plan.blocked_diff)].file.path);
}

// Prints the chain as far as the nodediffs show the lists they make.
void print_chain(const Survey &survey, const Plan &plan) {
  int count = 0;
  for (int step : plan.steps) {
    const SurveyFile &diff = survey.diffs[static_cast<size_t>(step)];
    std::string name;
    arrived_as(diff, &name);
    ++count;
    if (diff.makes_known && diff.makes.dated)
      plat_print("    Nodediff %d: %s, makes the list of day %d of %d\n", count, name.c_str(),
                 diff.makes.day, diff.makes.year);
    else
      plat_print("    Nodediff %d: %s; what it makes shows only when it is applied.\n", count,
                 name.c_str());
  }
}

}  // namespace

// Surveys the files as the run would see them after unpacking, plans, and
// prints the plan.
int print_plan(const ConfigInfo &settings, const char *argument) {
  SetupRecord record;
  load_setup_record(settings, &record);
  Survey survey{};
  survey_installed(settings, record, &survey);
  std::vector<SurveyFile> files;
  survey_temp_files(settings, &files);
  std::vector<IncomingSeen> seen;
  char scratch[kTextSize] = "";
  if (flag_on(settings.DecompressNodeListsAndDiffs)) {
    char parent[kTextSize];
    if (!plat_system_temp_dir(parent, sizeof parent) ||
        !plat_make_scratch_dir(parent, "check", scratch, sizeof scratch)) {
      plat_print("■ No scratch directory can be made in %s; the incoming files cannot be "
                 "looked into!\n",
                 parent);
      return kExitUnpackFailed;
    }
    unpack_for_check(settings, scratch, survey, &record, &files, &seen);
    note_recorded_origins(record, &files);
    survey_classify(settings, record, &survey, files);
    survey_failures(record, seen, &survey);
    note_members(survey, seen, &record);
  } else {
    note_recorded_origins(record, &files);
    survey_classify(settings, record, &survey, files);
  }
  plat_print("■ Plan of the next run:\n");
  if (survey.have_installed) {
    print_list("Installed list", survey.installed);
    plat_print("\n");
  } else {
    plat_print("    No list is installed yet.\n");
  }
  if (argument != nullptr &&
      !survey_argument(argument, settings.SharedFileTimeOut, record, &survey)) {
    plat_print("    Starting list: %s cannot be read.\n", argument);
  }
  Plan plan = make_plan(survey, settings);
  char clock_line[2 * kTextSize];
  if (clock_skew_line(survey, plan, clock_line, sizeof clock_line))
    plat_print("    %s\n", clock_line);
  print_problems(survey, plan);
  const SurveyFile *start = start_file(survey, plan);
  if (start == nullptr) {
    plat_print("    No list with a date to start from.\n");
  } else {
    SurveyFile shown = *start;
    if (shown.crc == kCrcUnchecked) survey_crc(&shown, settings.SharedFileTimeOut);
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
  plat_print("    The run would end with %d.\n", plan.exit_code);
  // What the scratch directory holds is read to the end of the plan.
  if (scratch[0] != '\0') plat_remove_tree(scratch);
  return plan.exit_code;
}
