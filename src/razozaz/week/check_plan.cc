#include "check_plan.h"

#include <algorithm>
#include <string>
#include <vector>

#include "arrivals.h"
#include "config_info.h"
#include "console.h"
#include "error_text.h"
#include "exit_codes.h"
#include "fs.h"
#include "nodediff.h"
#include "path.h"
#include "plan.h"
#include "run_lock.h"
#include "scratch_dir.h"
#include "setup_record.h"
#include "survey.h"
#include "text.h"

namespace {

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

// Prints where a new list would go, as the plan names it.
void print_destination(const ConfigInfo &settings, const Plan &plan) {
  for (OutputKind kind : {kOutputArchive, kOutputList, kOutputDiff})
    for (const PlannedOutput &out : plan.outputs) {
      if (out.kind != kind) continue;
      if (kind == kOutputArchive)
        plat_print("    It would be packed into %s by archiver %d.\n", out.path.c_str(),
                   static_cast<int>(settings.NNLArchiver));
      if (kind == kOutputList && flag_on(settings.MoveNNL))
        plat_print("    It would be moved to %s.\n", out.path.c_str());
      if (kind == kOutputDiff)
        plat_print("    The hub's nodediff %s would take nodes from the list installed now to "
                   "it.\n",
                   out.path.c_str());
    }
  if (!flag_on(settings.ArchiveNewNodeList) && !flag_on(settings.MoveNNL))
    plat_print("    It would stay in %s.\n", settings.TempDirectory[0] ? settings.TempDirectory : "./");
}

// Prints what the run would put right of the installed list's outputs.
void print_repairs(const Survey &survey, const Plan &plan) {
  static const char *const kFaults[] = {"", "is missing", "is empty", "is not the one made",
                                        "was made for another list",
                                        "is not known to be the one made"};
  if (plan.completes)
    plat_print("    %s was put in place by a run that did not finish; the run would finish it.\n",
               survey.installed.file.path);
  for (const PlannedOutput &out : plan.outputs) {
    if (out.kind == kOutputArchive && out.fault != kFaultNone)
      plat_print("    The archive %s %s; it would be packed again.\n", out.path.c_str(),
                 kFaults[out.fault]);
    if (out.kind == kOutputDiff && out.fault != kFaultNone)
      plat_print("    The hub's nodediff %s %s; it would be made again from %s.\n",
                 out.path.c_str(), kFaults[out.fault], out.from.c_str());
  }
  if (plan.lost_diff >= 0)
    plat_print("    The hub's nodediff %s cannot be made again: the list it is made from is not "
               "at hand.\n",
               survey.outputs[static_cast<size_t>(plan.lost_diff)].path.c_str());
  if (plan.lost_installed) plat_print("    The installed list the record holds is gone or empty.\n");
}

// Prints the lists set aside, the nodediffs no list at hand can take, and
// the outputs that would be one file.
void print_problems(const Survey &survey, const Plan &plan) {
  for (const Collision &c : plan.collisions)
    plat_print("    %s would be %s and %s (%s) at once.\n", c.first.c_str(),
               c.first_what.c_str(), c.second_what.c_str(), c.second.c_str());
  for (const AsideList &aside : plan.aside) {
    const SurveyFile &list = survey.lists[static_cast<size_t>(aside.list)];
    if (aside.why == kAsideFuture) {
      print_list("Set aside, dated more than 60 days ahead", list);
      plat_print("\n");
    } else if (aside.why == kAsideNetwork) {
      print_list("Set aside, the list of another network", list);
      plat_print("\n");
    } else {
      print_list("Set aside", list);
      print_crc_verdict(list);
    }
  }
  if (plan.other_network_diff >= 0)
    plat_print("    Nodediff %s makes the list of another network; it would not be applied.\n",
               survey.diffs[static_cast<size_t>(plan.other_network_diff)].file.path);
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
  for (size_t i = 0; i < survey.failures.size(); ++i) {
    const SurveyFailure &f = survey.failures[i];
    if (std::find(plan.stale_failures.begin(), plan.stale_failures.end(),
                  static_cast<int>(i)) != plan.stale_failures.end())
      continue;
    if (f.cause.unreadable != kReadable)
      plat_print("    %s cannot be read: %s.\n", f.incoming.c_str(),
                 plat_error_text(f.cause.reason));
    else if (f.cause.program.missing && f.cause.program.name[0] != '\0')
      plat_print("    %s cannot be unpacked; install %s.\n", f.incoming.c_str(),
                 f.cause.program.name);
    else if (f.cause.program.missing)
      plat_print("    %s cannot be unpacked; install the program its archiver runs.\n",
                 f.incoming.c_str());
    else
      plat_print("    %s cannot be unpacked; fetch it again.\n", f.incoming.c_str());
  }
  if (plan.blocked_diff >= 0)
    plat_print("    Nodediff %s cannot be read.\n",
               survey.diffs[static_cast<size_t>(plan.blocked_diff)].file.path);
}

// What applying the chain in the scratch directory showed.
struct Tried {
  int ret;                       // the last result of an application; 0 for none
  std::vector<SurveyFile> made;  // the lists made, in order
};

// Applies the plan's nodediffs in the scratch directory as the run would
// in the temp directory, the rest of an open chain planned from the list
// each step made; the lists it makes stay there until it is removed.
Tried try_chain(const ConfigInfo &settings, const char *scratch, const Survey &survey,
                Plan *plan) {
  Tried tried{kExitOk, {}};
  const SurveyFile *start = start_file(survey, *plan);
  if (start == nullptr || plan->steps.empty()) return tried;
  ConfigInfo in_scratch = settings;
  copy_text(in_scratch.TempDirectory, sizeof in_scratch.TempDirectory, scratch);
  // What the applications say is shown only when one fails.
  bool hold = !plat_console_holding();
  if (hold) plat_console_hold();
  std::string current = start->file.path;
  for (size_t i = 0; i < plan->steps.size(); ++i) {
    const SurveyFile &diff = survey.diffs[static_cast<size_t>(plan->steps[i])];
    char made[kTextSize];
    tried.ret = nodediff_made(in_scratch, current.c_str(), diff.file.path, made, false, nullptr);
    if (!plat_at_line_start()) plat_print("\n");
    if (tried.ret != kExitOk) break;
    SurveyFile list;
    survey_file(made, settings.SharedFileTimeOut, &list);
    list.arrived = diff.arrived;
    if (i + 1 == plan->steps.size() && plan->chain_open) {
      *plan = continue_plan(survey, settings, *plan, list);
      if (plan->steps.size() <= i) break;
    }
    tried.made.push_back(list);
    current = made;
  }
  if (hold) plat_console_release(tried.ret != kExitOk);
  return tried;
}

// Prints the chain: each nodediff and the list it makes, as applying it
// showed.
void print_chain(const Survey &survey, const Plan &plan, const Tried &tried) {
  int count = 0;
  for (size_t i = 0; i < plan.steps.size(); ++i) {
    const SurveyFile &diff = survey.diffs[static_cast<size_t>(plan.steps[i])];
    std::string name;
    arrived_as(diff, &name);
    ++count;
    const ListDate *makes = diff.makes_known && diff.makes.dated ? &diff.makes : nullptr;
    if (i < tried.made.size() && tried.made[i].file.date.dated) makes = &tried.made[i].file.date;
    if (makes != nullptr)
      plat_print("    Nodediff %d: %s, makes the list of day %d of %d\n", count, name.c_str(),
                 makes->day, makes->year);
    else
      plat_print("    Nodediff %d: %s; it does not apply.\n", count, name.c_str());
  }
}

// The scratch directory the plan is carried out in, outside the setup;
// false after a status line when none can be made.
bool make_check_scratch(char *scratch) {
  char parent[kTextSize];
  if (plat_system_temp_dir(parent, sizeof parent) &&
      plat_make_scratch_dir(parent, "check", scratch, kTextSize))
    return true;
  plat_print("■ No scratch directory can be made in %s; the plan cannot be tried!\n", parent);
  return false;
}

}  // namespace

// Surveys the week as the run would, with what is new unpacked into a
// scratch directory, plans it, carries the chain out there, and prints
// the plan; the lock is tried as the run would take it.
int print_plan(const ConfigInfo &settings, const char *argument) {
  char scratch[kTextSize];
  if (!make_check_scratch(scratch)) return kExitNotWritten;
  SetupRecord record;
  load_setup_record(settings, &record);
  Survey survey{};
  survey_week(settings, record, scratch, argument, &survey);
  print_arrived(survey, record.run + 1);
  Plan plan = make_plan(survey, settings);
  int locked = test_run_lock(settings);
  Tried tried{kExitOk, {}};
  if (plan.collisions.empty()) tried = try_chain(settings, scratch, survey, &plan);
  plat_print("■ Plan of the next run:\n");
  if (survey.have_installed) {
    print_list("Installed list", survey.installed);
    plat_print("\n");
  } else {
    plat_print("    No list is installed yet.\n");
  }
  if (argument != nullptr && survey.argument_code != kExitOk)
    plat_print("    Starting list: %s cannot be read.\n", argument);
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
  print_chain(survey, plan, tried);
  if (plan.install == kInstallFull || plan.install == kInstallReissue) {
    print_list(plan.install == kInstallFull ? "Full list newer than the installed one"
                                            : "Re-issued list of the installed day",
               *start);
    print_crc_verdict(*start);
  }
  if (plan.install != kInstallNothing && tried.ret == kExitOk && plan.collisions.empty())
    print_destination(settings, plan);
  else if (plan.install == kInstallNothing)
    print_repairs(survey, plan);
  if (plan.exit_code == kExitNothingToDo && plan.outputs.empty() && tried.ret == kExitOk)
    plat_print("    Nothing new.\n");
  // Another run that holds the lock now lets go of it, as a rule, before a
  // run started now has waited long: the plan then holds.
  bool lock_fails = locked != kExitOk && locked != kExitSetupHeld;
  int code = lock_fails ? locked : tried.ret != kExitOk ? tried.ret : stale_exit_code(plan, plan.exit_code);
  char stale[2 * kTextSize];
  if (code == kExitStale &&
      stale_line(survey.installed.file.date, plan.stale_age, plan.stale_after, stale, sizeof stale))
    plat_print("    %s\n", stale);
  plat_print("    The run would end with %d.\n", code);
  // What the scratch directory holds is read to the end of the plan.
  plat_remove_tree(scratch);
  return code;
}
