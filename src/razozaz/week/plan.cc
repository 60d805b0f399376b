#include "plan.h"

#include <algorithm>

#include "exit_codes.h"
#include "fs.h"
#include "issue_order.h"
#include "nlnames.h"
#include "path.h"
#include "setup_lock.h"
#include "text.h"

namespace {

// A clock further past the installed list than this is named when it lets
// in a list far past the installed one: no network leaves its list
// unchanged for a year.
constexpr long long kMostDaysClockAhead = 366;

// Tells whether a list with this first line belongs to the plan's
// network: any when the plan has none, or the line names none.
bool of_network(const Plan &plan, const std::string &first_line) {
  std::string name;
  return plan.network.empty() || !network_of(first_line, &name) || name == plan.network;
}

// Tells whether the diff was made for the list at point: it carries the
// list's first line, which holds the list's date.
bool made_for(const SurveyFile &diff, const ChainPoint &point) {
  return diff.file.readable && point.date.dated && !diff.first_line.empty() &&
         diff.first_line == point.first_line;
}

// Tells whether path names the file base + "." + day, in plain decimal or
// with three digits, as networks name their weekly files.
bool is_day_name(const char *path, const char *base, int day, bool padded) {
  char name[kTextSize];
  char wanted[kTextSize];
  return plat_file_part(path, name, sizeof name) &&
         format_text(wanted, sizeof wanted, padded ? "%s.%03i" : "%s.%i", base, day) &&
         equal_nocase(name, wanted);
}

// The index of the diff named for the day one week after the point's, not
// yet applied: the plain decimal name first, then the three-digit one.
int week_after(const Survey &survey, const ConfigInfo &settings, const ChainPoint &point,
               const std::vector<bool> &applied) {
  if (!point.date.dated) return -1;
  int16_t day = point.date.day;
  int16_t year = point.date.year;
  AddDay(year, day, 7);
  for (bool padded : {false, true})
    for (size_t i = 0; i < survey.diffs.size(); ++i)
      if (!applied[i] &&
          is_day_name(survey.diffs[i].file.path, settings.NodeDiffName, day, padded))
        return static_cast<int>(i);
  return -1;
}

// The diff to apply at point: the week's diff when it was made for the
// list, else the first other diff made for it; -1 for none.
int next_diff(const Survey &survey, int weekly, const ChainPoint &point,
              const std::vector<bool> &applied) {
  if (weekly >= 0 && made_for(survey.diffs[static_cast<size_t>(weekly)], point)) return weekly;
  for (size_t i = 0; i < survey.diffs.size(); ++i)
    if (!applied[i] && made_for(survey.diffs[i], point)) return static_cast<int>(i);
  return -1;
}

// Where a chain ends, and how far it is known.
struct ChainEnd {
  ChainPoint point;
  bool open;          // the last list made shows only once made
  int blocked;        // the week's diff, which cannot be read; -1: none
  int other_network;  // the diff that makes another network's list; -1: none
  std::vector<int> steps;
};

// Follows the diffs from point, each applied at most once.
ChainEnd follow_chain(const Survey &survey, const ConfigInfo &settings, const Plan &plan,
                      ChainPoint point, std::vector<bool> applied) {
  ChainEnd end{point, false, -1, -1, {}};
  for (;;) {
    int weekly = week_after(survey, settings, end.point, applied);
    int next = next_diff(survey, weekly, end.point, applied);
    if (next < 0) {
      if (weekly >= 0 && !survey.diffs[static_cast<size_t>(weekly)].file.readable)
        end.blocked = weekly;
      return end;
    }
    const SurveyFile &diff = survey.diffs[static_cast<size_t>(next)];
    // A nodediff that makes another network's list is never applied.
    if (diff.makes_known && !of_network(plan, diff.makes_line)) {
      end.other_network = next;
      return end;
    }
    applied[static_cast<size_t>(next)] = true;
    end.steps.push_back(next);
    if (!diff.makes_known || !diff.makes.dated) {
      end.open = true;
      return end;
    }
    end.point.first_line = diff.makes_line;
    end.point.date = diff.makes;
  }
}

// Tells whether chain a reaches further than chain b: a newer list, or of
// one date, one still to be seen.
bool reaches_further(const ChainEnd &a, const ChainEnd &b) {
  int c = compare_dates(a.point.date, b.point.date);
  if (c != 0) return c > 0;
  return a.open && !b.open;
}

// The point of a surveyed list.
ChainPoint point_of(const SurveyFile &list) {
  ChainPoint point{list.first_line, list.file.date, ""};
  copy_text(point.name, sizeof point.name, list.file.path);
  return point;
}

// Where the chain starts when it starts from the installed list: the list
// itself in the temp directory, or a copy of it there, or the installed one.
int installed_start(const Survey &survey) {
  if (survey.installed_in_temp >= 0) return survey.installed_in_temp;
  for (size_t i = 0; i < survey.lists.size(); ++i)
    if (survey.lists[i].file.readable && same_issue(survey.lists[i], survey.installed))
      return static_cast<int>(i);
  return kStartInstalled;
}

// The day count the 60-day rule measures from: the clock's, or the
// installed list's date when that is later, so that a machine whose clock
// is far behind (a board that boots in 1970 until the network time
// arrives) still takes the network's lists. False when neither is known.
bool newest_known_day(const Survey &survey, long long *day) {
  bool known = false;
  if (survey.today.dated) {
    *day = day_count(survey.today.year, survey.today.day);
    known = true;
  }
  const ListDate &installed = survey.installed.file.date;
  if (survey.have_installed && installed.dated) {
    long long d = day_count(installed.year, installed.day);
    if (!known || d > *day) *day = d;
    known = true;
  }
  return known;
}

// Tells whether the list is dated beyond what the clock, or the installed
// list, allows.
bool too_far_ahead(const Survey &survey, const SurveyFile &list) {
  long long newest = 0;
  if (!list.file.date.dated || !newest_known_day(survey, &newest)) return false;
  return day_count(list.file.date.year, list.file.date.day) - newest > kMostDaysAhead;
}

// Tells whether a list or a nodediff of the week is dated more than 60
// days past the installed list: taken only because the clock says so.
bool dated_far_past(const Survey &survey, long long installed_day) {
  for (const SurveyFile &list : survey.lists)
    if (list.file.date.dated && !too_far_ahead(survey, list) &&
        day_count(list.file.date.year, list.file.date.day) - installed_day > kMostDaysAhead)
      return true;
  for (const SurveyFile &diff : survey.diffs)
    if (diff.makes_known && diff.makes.dated &&
        day_count(diff.makes.year, diff.makes.day) - installed_day > kMostDaysAhead)
      return true;
  return false;
}

// Days the clock stands after (or, negative, before) the installed list's
// date, when that is far enough to tell that one of them is wrong: more
// than 60 days behind, or more than a year ahead while the week brings a
// list that only such a clock lets in; 0 otherwise. A clock long past an
// old list is no news by itself: a node may stay off the network a while.
int clock_skew_of(const Survey &survey) {
  const ListDate &installed = survey.installed.file.date;
  if (!survey.today.dated || !survey.have_installed || !installed.dated) return 0;
  long long installed_day = day_count(installed.year, installed.day);
  long long skew = day_count(survey.today.year, survey.today.day) - installed_day;
  if (skew < -kMostDaysAhead ||
      (skew > kMostDaysClockAhead && dated_far_past(survey, installed_day)))
    return static_cast<int>(skew);
  return 0;
}

// Sorts the temp directory's lists into those that may start the chain or
// be installed, and those set aside; the rest are out of date or copies
// of the installed list.
void sort_lists(const Survey &survey, std::vector<int> *candidates, Plan *plan) {
  for (size_t i = 0; i < survey.lists.size(); ++i) {
    const SurveyFile &list = survey.lists[i];
    int index = static_cast<int>(i);
    if (index == survey.installed_in_temp || !list.file.date.dated) continue;
    if (survey.have_installed && !may_follow(list, survey.installed)) continue;
    if (too_far_ahead(survey, list)) {
      plan->aside.push_back({index, kAsideFuture});
      continue;
    }
    if (!of_network(*plan, list.first_line)) {
      plan->aside.push_back({index, kAsideNetwork});
      continue;
    }
    switch (list.crc) {
      case kCrcGood: candidates->push_back(index); break;
      case kCrcBad: plan->aside.push_back({index, kAsideBadCrc}); break;
      case kCrcNoHeader: plan->aside.push_back({index, kAsideNoHeader}); break;
      default: plan->aside.push_back({index, kAsideUnreadable}); break;
    }
  }
}

// Tells whether some list at hand carries the line as its first line.
bool list_at_hand(const Survey &survey, const std::string &line) {
  for (const SurveyFile &list : survey.lists)
    if (list.first_line == line) return true;
  return survey.have_installed && survey.installed.first_line == line;
}

bool incoming_gone(const Survey &survey, const std::string &path);

// The diffs that no list at hand can take: made for a list newer than the
// chain's end, or for another issue of its day that is not at hand, and
// the week's diff when its date cannot be read. Older ones are stale; a
// copy whose incoming file is gone is cleared, and keeps no week at 3.
void find_missing(const Survey &survey, const ConfigInfo &settings, const ChainEnd &end,
                  const std::vector<bool> &applied, Plan *plan) {
  int weekly = week_after(survey, settings, end.point, applied);
  for (size_t i = 0; i < survey.diffs.size(); ++i) {
    const SurveyFile &diff = survey.diffs[i];
    if (applied[i] || !diff.file.readable || incoming_gone(survey, diff.origin)) continue;
    int index = static_cast<int>(i);
    if (!diff.file.date.dated) {
      if (index == weekly) plan->missing.push_back({index, diff.file.date});
      continue;
    }
    int c = compare_dates(diff.file.date, end.point.date);
    if (c > 0 || (c == 0 && diff.first_line != end.point.first_line &&
                  !list_at_hand(survey, diff.first_line)))
      plan->missing.push_back({index, diff.file.date});
  }
}

// The exit code of a list set aside.
int aside_code(SetAside why) {
  switch (why) {
    case kAsideBadCrc: return kExitBadCrc;
    case kAsideUnreadable: return kExitNoList;
    default: return kExitBadFirstLine;
  }
}

// Tells whether an incoming file that did not come in failed because its
// copy could not be written into the temp directory: then freeing room
// there is what the operator must do, as for any file the run cannot
// write (4).
bool copy_not_written(const Survey &survey, const Plan &plan) {
  for (size_t i = 0; i < survey.failures.size(); ++i)
    if (survey.failures[i].not_written &&
        std::find(plan.stale_failures.begin(), plan.stale_failures.end(),
                  static_cast<int>(i)) == plan.stale_failures.end())
      return true;
  return false;
}

// The arrival of the list in place once the plan is carried out; null
// for none.
const ArrivalOrder *in_place_arrival(const Survey &survey, const Plan &plan) {
  if (!plan.steps.empty()) return &survey.diffs[static_cast<size_t>(plan.steps.back())].arrived;
  const SurveyFile *start = start_file(survey, plan);
  if (plan.install != kInstallNothing && start != nullptr) return &start->arrived;
  return survey.have_installed ? &survey.installed.arrived : nullptr;
}

// Sorts the incoming files that did not come in into those that count and
// those out of date: what arrived before the list in place can bring
// nothing newer than it.
// A file that this user may not read is no broken archive: it ends the
// week as a list (1) or a nodediff (2) that cannot be read.
void judge_failures(const Survey &survey, Plan *plan) {
  plan->stale_failures.clear();
  plan->unpack_failed = false;
  plan->unreadable_code = 0;
  const ArrivalOrder *in_place = in_place_arrival(survey, *plan);
  for (size_t i = 0; i < survey.failures.size(); ++i) {
    const SurveyFailure &f = survey.failures[i];
    if (in_place != nullptr && compare_arrivals(f.arrived, *in_place) < 0)
      plan->stale_failures.push_back(static_cast<int>(i));
    else if (f.cause.unreadable == kUnreadableDiff)
      plan->unreadable_code = kExitNoDiff;
    else if (f.cause.unreadable == kUnreadableList && plan->unreadable_code == 0)
      plan->unreadable_code = kExitNoList;
    else if (f.cause.unreadable == kReadable)
      plan->unpack_failed = true;
  }
}

int exit_code_of(const Survey &survey, const Plan &plan);
bool is_incoming(const ConfigInfo &settings, const char *dir);

// The list that the hub's nodediff to a list with first line is made
// from: the installed list, its kept copy, or one at hand that holds the
// issue from_issue; null for none.
const SurveyFile *list_holding(const Survey &survey, const std::string &issue) {
  if (survey.have_installed && survey.installed.first_line == issue) return &survey.installed;
  if (survey.have_base && survey.base.file.readable && survey.base.first_line == issue)
    return &survey.base;
  for (const std::vector<SurveyFile> *files : {&survey.lists, &survey.destination})
    for (const SurveyFile &f : *files)
      if (f.file.readable && f.first_line == issue) return &f;
  return nullptr;
}

// The path of the copy kept for the hub's nodediff.
std::string kept_base_path(const ConfigInfo &settings) {
  return std::string(settings.TempDirectory) + kKeptBaseName;
}

// The letter of the hub's nodediff to a re-issue of day, or 0 for a list
// of another day; replaced is the first line of the issue it replaces,
// whose own nodediff from the hub, when the record holds it, names the
// letter before.
char diff_letter(const Survey &survey, bool reissue, const std::string &replaced, int day) {
  if (!reissue) return '\0';
  return reissue_letter(survey.hub_diff_makes == replaced ? survey.hub_diff_path.c_str() : "", day);
}

// Adds a collision when path and other are one file; empty paths are none.
// present tells whether anything may lie at path: a path that names
// nothing is one file with another only as the same name, which spares a
// look at the disk (a listing, for a name found case-blind) for each other.
void collide(const std::string &path, bool present, const char *what, const std::string &other,
             const char *other_what, Plan *plan) {
  if (path.empty() || other.empty()) return;
  if (present ? !plat_same_path(path.c_str(), other.c_str())
              : !equal_nocase(path.c_str(), other.c_str()))
    return;
  plan->collisions.push_back({path, what, other, other_what});
}

// What each kind of output is, in the lines that name it.
const char *output_words(OutputKind kind) {
  switch (kind) {
    case kOutputList: return "the list installed";
    case kOutputArchive: return "the archive";
    case kOutputDiff: return "the hub's nodediff";
    case kOutputBase: return "the copy kept for the hub's nodediff";
  }
  return "";
}

// Finds every output that is one file with another output, or with an
// input of the week: the installed list (which only the list installed may
// replace), the incoming files, the nodediffs applied, the settings file,
// the record, the lock and the log.
void find_collisions(const Survey &survey, const ConfigInfo &settings, Plan *plan) {
  const std::vector<PlannedOutput> &outputs = plan->outputs;
  for (size_t i = 0; i < outputs.size(); ++i) {
    const PlannedOutput &out = outputs[i];
    const char *what = output_words(out.kind);
    const bool present = plat_access(out.path.c_str(), kAccessExists) != kAccessMissing;
    for (size_t j = i + 1; j < outputs.size(); ++j)
      collide(out.path, present, what, outputs[j].path, output_words(outputs[j].kind), plan);
    if (out.kind != kOutputList && survey.have_installed)
      collide(out.path, present, what, survey.installed.file.path, "the installed list", plan);
    for (const SurveyIncoming &in : survey.incoming)
      collide(out.path, present, what, in.seen.path, "an incoming file", plan);
    // The list made may take the name of the nodediff that makes it, a
    // working file of the temp directory.
    for (int step : plan->steps) {
      const char *diff = survey.diffs[static_cast<size_t>(step)].file.path;
      bool working = out.kind == kOutputList && !flag_on(settings.MoveNNL) &&
                     !is_incoming(settings, settings.TempDirectory);
      if (!working) collide(out.path, present, what, diff, "a nodediff it applies", plan);
    }
    collide(out.path, present, what, settings.SettingsFile, "the settings file", plan);
    collide(out.path, present, what, std::string(settings.TempDirectory) + kRecordName,
            "the record of the setup", plan);
    collide(out.path, present, what, std::string(settings.TempDirectory) + kPlatLockName,
            "the lock file", plan);
    collide(out.path, present, what, settings.LogFile, "the log", plan);
  }
}

// The outputs of the list of date and first line, named in form, that
// the plan installs: the list, the archive, and the hub's nodediff from
// the list installed now with the copy of that list it keeps.
void plan_outputs(const Survey &survey, const ConfigInfo &settings, const ListDate &date,
                  const std::string &first_line, DayForm form, const char *in_place,
                  bool reissue, Plan *plan) {
  char path[kTextSize];
  std::string list_path = in_place != nullptr ? in_place : "";
  const char *dir = flag_on(settings.MoveNNL) ? settings.MoveTo : settings.TempDirectory;
  if (in_place == nullptr && installed_list_name(settings, dir, date.day, form, path))
    list_path = path;
  else if (in_place == nullptr)
    // The name as it would be, too long for a path: the move names it.
    list_path = std::string(dir) +
                (flag_on(settings.MoveNNL) && flag_on(settings.RenameWithMove)
                     ? std::string(settings.NewName)
                     : std::string(settings.NewNodeListName) + "." + std::to_string(date.day));
  PlannedOutput list{kOutputList, list_path, kFaultNone, false, "", ""};
  // The archive holds the list under the name it lies under when it is
  // packed: a list that came in or was made in other letters, or under
  // another base name, is renamed first. What lies in an incoming
  // directory, and a list installed where it lies, keep their names.
  if (in_place == nullptr && !is_incoming(settings, settings.TempDirectory) &&
      make_day_name_in(path, sizeof path, settings.TempDirectory, settings.NewNodeListName,
                       date.day, form))
    plan->staged_list = path;
  // A re-issue takes the place of the issue of its day under the same
  // name; the installed list the record knows, emptied (as a power cut
  // leaves what was not synced), is replaced by the list made again.
  list.reissue = reissue && survey.have_installed &&
                 plat_same_path(list.path.c_str(), survey.installed.file.path);
  for (const SurveyOutput &out : survey.outputs)
    if (out.kind == kOutputList && out.exists && out.size == 0 &&
        plat_same_path(out.path.c_str(), list.path.c_str()))
      list.fault = kFaultEmpty;
  plan->outputs.push_back(list);
  if (flag_on(settings.ArchiveNewNodeList))
    plan->outputs.push_back(
        {kOutputArchive, settings.NewNodeListArchiveName, kFaultNone, false, "", ""});
  if (survey.have_installed && survey.installed.first_line != first_line &&
      hub_diff_name(settings, date.day, form,
                    diff_letter(survey, reissue, survey.installed.first_line, date.day), path)) {
    const SurveyFile &from = survey.installed;
    plan->outputs.push_back(
        {kOutputBase, kept_base_path(settings), kFaultNone, false, from.file.path, from.first_line});
    plan->outputs.push_back(
        {kOutputDiff, path, kFaultNone, reissue, kept_base_path(settings), from.first_line});
  }
  find_collisions(survey, settings, plan);
}

// Tells whether the installed list was put in place by a run that did not
// finish: the record holds an earlier issue of a list as installed.
bool finishes_stopped_run(const Survey &survey) {
  const RecordIssue &before = survey.recorded_installed;
  return survey.have_installed && survey.have_recorded_installed &&
         before.first_line != survey.installed.first_line &&
         compare_dates(survey.installed.file.date, before.date) >= 0;
}

// Tells whether the list the record says is installed is gone or empty,
// in a week that installs a list as in one that does not. The list that a
// stopped run cleared once it had put a later one in place is not lost:
// the run that finishes it takes its place.
bool installed_lost(const Survey &survey) {
  if (!survey.have_recorded_installed || finishes_stopped_run(survey)) return false;
  for (const SurveyOutput &out : survey.outputs)
    if (out.kind == kOutputList && !out.record.issue.empty() &&
        (!survey.have_installed || survey.installed.first_line != out.record.issue) &&
        (!out.exists || out.size == 0) &&
        survey.recorded_installed.first_line == out.record.issue)
      return true;
  return false;
}

}  // namespace

OutputFault output_fault(const SurveyOutput &out, const std::string &issue) {
  if (!out.exists) return kFaultMissing;
  if (out.size == 0) return kFaultEmpty;
  if (!out.recorded) return kFaultUnknown;
  // Changed since it was made for another list, it may be what a stopped
  // run made for this one: not known, rather than stale.
  if (out.record.issue != issue) return out.same_as_recorded ? kFaultStale : kFaultUnknown;
  return out.same_as_recorded ? kFaultNone : kFaultChanged;
}

namespace {

// Plans what puts right the outputs of the installed list in a week that
// installs nothing: an archive missing, empty, changed or holding another
// issue is packed again; the hub's nodediff to it made again from the list
// it is made from, or named as lost when no list at hand holds that one;
// and when a run that did not finish put the list in
// place, everything that run would have made. The installed list itself
// cannot be made again here (installed_lost names it when it is lost).
void plan_repairs(const Survey &survey, const ConfigInfo &settings, Plan *plan) {
  const RecordIssue &before = survey.recorded_installed;
  plan->completes = finishes_stopped_run(survey);
  if (!survey.have_installed) return;
  const SurveyFile &installed = survey.installed;
  bool diff_surveyed = false;
  for (size_t i = 0; i < survey.outputs.size(); ++i) {
    const SurveyOutput &out = survey.outputs[i];
    OutputFault fault = output_fault(out, installed.first_line);
    if (out.kind == kOutputArchive && fault != kFaultNone)
      plan->outputs.push_back({kOutputArchive, out.path, fault, false, "", ""});
    if (out.kind != kOutputDiff) continue;
    diff_surveyed = true;
    const SurveyFile *from = list_holding(survey, out.record.from_issue);
    if (fault == kFaultNone) continue;
    if (from == nullptr) {
      plan->lost_diff = static_cast<int>(i);
      continue;
    }
    bool reissue = compare_dates(from->file.date, installed.file.date) == 0;
    plan->outputs.push_back({kOutputDiff, out.path, fault, reissue, from->file.path, from->first_line});
  }
  char path[kTextSize];
  if (!plan->completes || diff_surveyed) return;
  const SurveyFile *from = list_holding(survey, before.first_line);
  bool reissue = compare_dates(before.date, installed.file.date) == 0;
  if (from == nullptr ||
      !hub_diff_name(settings, installed.file.date.day, day_form_of(installed.file.path),
                     diff_letter(survey, reissue, before.first_line, installed.file.date.day),
                     path))
    return;
  if (from != &survey.base)
    plan->outputs.push_back(
        {kOutputBase, kept_base_path(settings), kFaultUnknown, false, from->file.path, from->first_line});
  plan->outputs.push_back(
      {kOutputDiff, path, kFaultUnknown, reissue, kept_base_path(settings), from->first_line});
}

// Plans the outputs of the week: those of the list the plan installs, once
// its date is known (an open chain shows it only once applied), or else
// those that put right what the installed list should have.
void plan_week_outputs(const Survey &survey, const ConfigInfo &settings, Plan *plan) {
  plan->outputs.clear();
  plan->staged_list.clear();
  plan->collisions.clear();
  plan->completes = false;
  plan->lost_installed = installed_lost(survey);
  plan->lost_diff = -1;
  const SurveyFile *start = start_file(survey, *plan);
  if (plan->install == kInstallNothing) {
    plan_repairs(survey, settings, plan);
    // Outputs are put right in a week that is otherwise quiet, or that
    // finishes what a stopped run began; a week with something for the
    // operator to mend leaves them as they are.
    if (!plan->completes && exit_code_of(survey, *plan) != kExitNothingToDo)
      plan->outputs.clear();
    find_collisions(survey, settings, plan);
    return;
  }
  if (start == nullptr) return;
  DayForm form = day_form_of(start->file.path);
  const char *in_place = flag_on(settings.MoveNNL) || plan->install == kInstallMade
                             ? nullptr
                             : start->file.path;
  if (plan->install != kInstallMade) {
    plan_outputs(survey, settings, start->file.date, start->first_line, form, in_place,
                 plan->install == kInstallReissue, plan);
    return;
  }
  ListDate date;
  const std::string *line = nullptr;
  if (plan->have_made && plan->made_step == static_cast<int>(plan->steps.size()) - 1) {
    date = plan->made_date;
    line = &plan->made_line;
  } else {
    const SurveyFile &last = survey.diffs[static_cast<size_t>(plan->steps.back())];
    if (!last.makes_known || !last.makes.dated) return;
    date = last.makes;
    line = &last.makes_line;
  }
  bool reissue = survey.have_installed && compare_dates(date, survey.installed.file.date) == 0;
  plan_outputs(survey, settings, date, *line, form, nullptr, reissue, plan);
}

// The network whose lists the setup installs: that of the list named on
// the command line, which moves the setup to its network on purpose; else
// the installed list's, or, with none installed, that of the dated list
// at hand that arrived first.
std::string network_of_setup(const Survey &survey) {
  std::string name;
  const SurveyFile *first = survey.have_argument ? &survey.argument : nullptr;
  if (first == nullptr && survey.have_installed) first = &survey.installed;
  if (first == nullptr)
    for (const SurveyFile &list : survey.lists)
      if (list.file.readable && list.file.date.dated &&
          (first == nullptr || compare_arrivals(list.arrived, first->arrived) < 0))
        first = &list;
  if (first == nullptr || !network_of(first->first_line, &name)) return "";
  return name;
}

// The exit code when every step succeeds. A week that installs a newer
// list, or finishes what a stopped run began, ends 0 whatever else lies
// beside it (its lines name that); a nodediff that cannot be read while
// it keeps the node back ends 2.
int exit_code_of(const Survey &survey, const Plan &plan) {
  bool installs = plan.install != kInstallNothing || plan.completes;
  if (!plan.collisions.empty()) return kExitNoIni;
  if (plan.start == kStartNone) {
    if (survey.argument_code != kExitOk) return survey.argument_code;
    if (plan.unreadable_code != 0) return plan.unreadable_code;
    if (plan.unpack_failed) return copy_not_written(survey, plan) ? kExitNotWritten : kExitUnpackFailed;
    if (!plan.aside.empty()) return aside_code(plan.aside.front().why);
    return kExitNoList;
  }
  if (plan.blocked_diff >= 0 && (installs || !plan.unpack_failed)) return kExitNoDiff;
  if (installs) return kExitOk;
  if (plan.unreadable_code != 0) return plan.unreadable_code;
  if (plan.unpack_failed) return copy_not_written(survey, plan) ? kExitNotWritten : kExitUnpackFailed;
  if (!plan.aside.empty()) return aside_code(plan.aside.front().why);
  if (plan.other_network_diff >= 0) return kExitBadFirstLine;
  if (!plan.missing.empty()) return kExitWrongDiff;
  // A nodediff the hub's nodes need that cannot be written, as when its
  // file cannot be.
  if (plan.lost_diff >= 0) return kExitNotWritten;
  if (plan.lost_installed) return kExitNoList;
  return kExitNothingToDo;
}

// Decides what the plan installs: the list its last step makes, or a
// full list it starts from that is newer than the installed one, or of
// its day another issue that arrived later.
void decide_install(const Survey &survey, Plan *plan) {
  plan->install = kInstallNothing;
  const SurveyFile *start = start_file(survey, *plan);
  if (!plan->steps.empty()) {
    plan->install = kInstallMade;
  } else if (start != nullptr && plan->start != kStartInstalled) {
    bool newer = !survey.have_installed ||
                 compare_dates(start->file.date, survey.installed.file.date) > 0;
    bool reissue = !newer && may_follow(*start, survey.installed);
    if (start->crc == kCrcGood && (newer || reissue))
      plan->install = newer ? kInstallFull : kInstallReissue;
  }
}

// Fills the plan's chain, install and reports from the chosen end.
void finish(const Survey &survey, const ConfigInfo &settings, const ChainEnd &end,
            const std::vector<bool> &applied_before, Plan *plan) {
  plan->steps.insert(plan->steps.end(), end.steps.begin(), end.steps.end());
  plan->chain_open = end.open;
  plan->blocked_diff = end.blocked;
  plan->other_network_diff = end.other_network;
  std::vector<bool> applied = applied_before;
  for (int step : end.steps) applied[static_cast<size_t>(step)] = true;
  plan->missing.clear();
  if (!end.open) find_missing(survey, settings, end, applied, plan);
  decide_install(survey, plan);
  judge_failures(survey, plan);
  plan_week_outputs(survey, settings, plan);
  plan->exit_code = exit_code_of(survey, *plan);
}

}  // namespace

const SurveyFile *start_file(const Survey &survey, const Plan &plan) {
  if (plan.start >= 0) return &survey.lists[static_cast<size_t>(plan.start)];
  if (plan.start == kStartInstalled && survey.have_installed) return &survey.installed;
  if (plan.start == kStartArgument && survey.have_argument) return &survey.argument;
  return nullptr;
}

bool start_point(const Survey &survey, const Plan &plan, ChainPoint *point) {
  const SurveyFile *start = start_file(survey, plan);
  if (start == nullptr) return false;
  *point = point_of(*start);
  return true;
}

// Follows the chain from every list that may start it and takes the one
// that reaches furthest; of equal reach, the later issue, then the
// installed list.
Plan make_plan(const Survey &survey, const ConfigInfo &settings) {
  Plan plan{};
  plan.start = kStartNone;
  plan.blocked_diff = -1;
  plan.other_network_diff = -1;
  plan.clock_skew = clock_skew_of(survey);
  plan.stale_after = settings.StaleAfterDays;
  if (survey.have_installed)
    plan.stale_age = stale_age_of(survey.today, survey.installed.file.date, settings.StaleAfterDays);
  plan.network = network_of_setup(survey);
  std::vector<int> candidates;
  sort_lists(survey, &candidates, &plan);
  std::vector<bool> none(survey.diffs.size(), false);
  if (survey.have_argument) {
    plan.start = survey.argument.file.readable && survey.argument.file.date.dated
                     ? kStartArgument
                     : kStartNone;
  } else {
    // The installed list is started from where it, or a copy of it, lies in
    // the temp directory, when it does; the installed file itself is then
    // never read.
    if (survey.have_installed) candidates.push_back(installed_start(survey));
    ChainEnd best{};
    const SurveyFile *best_file = nullptr;
    for (int c : candidates) {
      Plan probe = plan;
      probe.start = c;
      const SurveyFile *file = start_file(survey, probe);
      ChainEnd end = follow_chain(survey, settings, plan, point_of(*file), none);
      if (best_file == nullptr || reaches_further(end, best) ||
          (!reaches_further(best, end) && later_issue(*file, *best_file))) {
        best = end;
        best_file = file;
        plan.start = c;
      }
    }
  }
  ChainPoint point;
  if (!start_point(survey, plan, &point)) {
    judge_failures(survey, &plan);
    plan_week_outputs(survey, settings, &plan);
    plan.exit_code = exit_code_of(survey, plan);
    return plan;
  }
  finish(survey, settings, follow_chain(survey, settings, plan, point, none), none, &plan);
  return plan;
}

Plan stopped_plan(const Survey &survey, const ConfigInfo &settings, const Plan &plan,
                  const std::vector<SurveyFile> &made) {
  Plan rest = plan;
  rest.steps.resize(made.size());
  rest.chain_open = false;
  rest.have_made = !made.empty();
  if (rest.have_made) {
    rest.made_step = static_cast<int>(made.size()) - 1;
    rest.made_date = made.back().file.date;
    rest.made_line = made.back().first_line;
  }
  decide_install(survey, &rest);
  plan_week_outputs(survey, settings, &rest);
  return rest;
}

Plan continue_plan(const Survey &survey, const ConfigInfo &settings, const Plan &plan,
                   const SurveyFile &made) {
  Plan rest = plan;
  rest.have_made = true;
  rest.made_step = static_cast<int>(plan.steps.size()) - 1;
  rest.made_date = made.file.date;
  rest.made_line = made.first_line;
  std::vector<bool> applied(survey.diffs.size(), false);
  for (int step : plan.steps) applied[static_cast<size_t>(step)] = true;
  rest.outputs.clear();
  rest.staged_list.clear();
  rest.collisions.clear();
  if (!of_network(rest, made.first_line)) {
    // What the last step made shows another network's list: the chain
    // stops before it, and that list is not installed.
    rest.other_network_diff = rest.steps.back();
    rest.steps.pop_back();
    rest.chain_open = false;
    rest.install = rest.steps.empty() ? kInstallNothing : kInstallMade;
    judge_failures(survey, &rest);
    rest.exit_code = exit_code_of(survey, rest);
    return rest;
  }
  finish(survey, settings, follow_chain(survey, settings, rest, point_of(made), applied), applied,
         &rest);
  return rest;
}

namespace {

// Tells whether lists or diffs arrive in dir, which is then never cleared.
bool is_incoming(const ConfigInfo &settings, const char *dir) {
  return flag_on(settings.DecompressNodeListsAndDiffs) &&
         (plat_same_directory(dir, settings.PathToLists) || plat_same_directory(dir, settings.PathToDiffs));
}

// Tells whether path is now one of the files this run made, whatever the
// survey saw under that name before.
bool made_this_run(const char *path, const std::vector<SurveyFile> &made) {
  for (const SurveyFile &file : made)
    if (plat_same_path(file.file.path, path)) return true;
  return false;
}

// Tells whether the list, another file than the installed one, is out of
// date beside it.
bool out_of_date(const SurveyFile &list, const SurveyFile &installed) {
  return list.file.date.dated && !plat_same_path(list.file.path, installed.file.path) &&
         superseded(list, installed);
}

// Tells whether the nodediff was applied by the plan.
bool applied_now(const Survey &survey, const Plan &plan, const SurveyFile &diff) {
  for (int step : plan.steps)
    if (&survey.diffs[static_cast<size_t>(step)] == &diff) return true;
  return false;
}

// Tells whether the incoming file at path is one the record held that is
// gone now.
bool incoming_gone(const Survey &survey, const std::string &path) {
  for (const std::string &gone : survey.gone_incoming)
    if (gone == path) return true;
  return false;
}

// Tells whether a nodediff can never be applied beside the installed
// list: made for a list older than it, or for another issue of its day.
bool diff_out_of_date(const SurveyFile &diff, const SurveyFile &installed) {
  if (!diff.file.date.dated) return false;
  int c = compare_dates(diff.file.date, installed.file.date);
  return c < 0 || (c == 0 && diff.first_line != installed.first_line);
}

}  // namespace

// Works from what the survey saw and what the run made; nothing is listed
// again.
std::vector<Clearing> plan_clearing(const Survey &survey, const ConfigInfo &settings,
                                    const Plan &plan, const std::vector<SurveyFile> &made,
                                    const SurveyFile &installed, const std::string &keep) {
  std::vector<Clearing> paths;
  bool moving = flag_on(settings.MoveNNL);
  bool clear_temp = !is_incoming(settings, settings.TempDirectory);
  bool clear_destination = moving && !plat_same_directory(settings.MoveTo, settings.TempDirectory) &&
                           !is_incoming(settings, settings.MoveTo);
  if (clear_temp)
    for (const SurveyFile &diff : survey.diffs) {
      if (made_this_run(diff.file.path, made)) continue;
      // A copy whose incoming file is gone, or that can never be applied,
      // is of no use: a stray nodediff never keeps a week at 3 for good.
      bool copy = !diff.origin.empty() && !applied_now(survey, plan, diff);
      if (copy && incoming_gone(survey, diff.origin))
        paths.push_back({diff.file.path, kClearGoneCopy, true, diff.origin});
      else if (copy && diff_out_of_date(diff, installed))
        paths.push_back({diff.file.path, kClearStaleDiff, true, diff.origin});
      else if (flag_on(settings.DeleteNodeDiffs) && diff.file.date.dated &&
               compare_dates(diff.file.date, installed.file.date) < 0)
        paths.push_back({diff.file.path, kClearStaleDiff, true, ""});
    }
  std::vector<const SurveyFile *> temp_lists;
  for (const SurveyFile &list : survey.lists)
    if (!made_this_run(list.file.path, made)) temp_lists.push_back(&list);
  for (const SurveyFile &list : made) temp_lists.push_back(&list);
  if (clear_temp)
    for (const SurveyFile *list : temp_lists) {
      if (plat_same_path(list->file.path, installed.file.path)) continue;
      // With moving on, a copy of the installed list in the temp directory
      // is only a working copy.
      bool copy = moving && list->file.date.dated && same_issue(*list, installed);
      if (copy)
        paths.push_back({list->file.path, kClearCopy, true, ""});
      else if (flag_on(settings.DeleteOldNodeList) && out_of_date(*list, installed))
        paths.push_back({list->file.path, kClearOlderList, true, ""});
    }
  if (clear_destination && flag_on(settings.DeleteOldNodeList))
    for (const SurveyFile &list : survey.destination)
      // A list of the installed issue under another name (another letter
      // case, from an earlier version) goes like an older one.
      if (out_of_date(list, installed) ||
          (list.file.date.dated && same_issue(list, installed) &&
           !plat_same_path(list.file.path, installed.file.path)))
        paths.push_back({list.file.path, kClearOlderList, false, ""});
  std::vector<Clearing> kept;
  for (const Clearing &c : paths)
    if (keep.empty() || !plat_same_path(c.path.c_str(), keep.c_str())) kept.push_back(c);
  return kept;
}

// Works from the survey's origins: only what arrived this run is cleared.
std::vector<Clearing> plan_set_aside_clearing(const Survey &survey, const ConfigInfo &settings,
                                              const Plan &plan) {
  std::vector<Clearing> paths;
  if (is_incoming(settings, settings.TempDirectory)) return paths;
  for (const AsideList &aside : plan.aside) {
    const SurveyFile &list = survey.lists[static_cast<size_t>(aside.list)];
    if (aside.why == kAsideFuture && !list.origin.empty())
      paths.push_back({list.file.path, kClearFarAhead, true, ""});
    // Kept, the copy would end every week 5 after its incoming file is
    // gone; cleared, it comes in again while that file is there.
    if (aside.why == kAsideNetwork && !list.origin.empty())
      paths.push_back({list.file.path, kClearOtherNetwork, true, ""});
  }
  for (const std::vector<SurveyFile> *files : {&survey.lists, &survey.diffs})
    for (const SurveyFile &f : *files)
      if (!f.origin.empty() && f.file.readable && !f.file.date.dated)
        paths.push_back({f.file.path, kClearNoWeekFile, true, ""});
  for (const SurveyFile &f : survey.strays)
    if (!f.origin.empty() && f.file.readable)
      paths.push_back({f.file.path, kClearNoWeekFile, true, ""});
  return paths;
}

// Writes the line that names a clock far from the installed list's date.
bool clock_skew_line(const Survey &survey, const Plan &plan, char *out, size_t size) {
  if (plan.clock_skew == 0) return false;
  const ListDate &today = survey.today;
  const ListDate &installed = survey.installed.file.date;
  if (plan.clock_skew < 0)
    return format_text(out, size,
                       "The clock (day %d of %d) is %d days behind the installed list's date "
                       "(day %d of %d); lists are measured from the list's date.",
                       today.day, today.year, -plan.clock_skew, installed.day, installed.year);
  return format_text(out, size,
                     "The clock (day %d of %d) is %d days past the installed list's date (day "
                     "%d of %d); lists dated up to 60 days past the clock are taken.",
                     today.day, today.year, plan.clock_skew, installed.day, installed.year);
}

int stale_age_of(const ListDate &today, const ListDate &installed, int stale_after) {
  if (stale_after <= 0 || !today.dated || !installed.dated) return 0;
  long long age = day_count(today.year, today.day) - day_count(installed.year, installed.day);
  return age > stale_after ? static_cast<int>(age) : 0;
}

// Only a quiet week turns stale: a week that installs, or fails, says so
// by its own code.
int stale_exit_code(const Plan &plan, int code) {
  return code == kExitNothingToDo && plan.stale_age > 0 ? kExitStale : code;
}

bool stale_line(const ListDate &installed, int age, int stale_after, char *out, size_t size) {
  char date[16];
  char shown[24] = "";
  if (iso_date(installed.year, installed.day, date, sizeof date))
    format_text(shown, sizeof shown, " (%s)", date);
  return format_text(out, size,
                     "The installed list, of day %d of %d%s, is %d days old, more than "
                     "StaleAfterDays=%d, and nothing newer arrived: check the mailer's link to "
                     "the network and the file area its lists come in!",
                     installed.day, installed.year, shown, age, stale_after);
}
