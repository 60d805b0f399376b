/*
 * Turns the survey and the plan of a run into console messages, and deletes the files the plan
 * clears. The plan refers to surveyed files by their index in the survey's vectors, so both
 * arguments must belong together: a plan held against another survey would name the wrong files or
 * index past the end. Survey and plan are only read here; the one change to the disk is the
 * deletion in remove_cleared, which clear_set_aside calls for each clearing it is given. Messages
 * that may follow unfinished output first close the open line through end_open_line.
 */
#include "week_report.h"

#include <cerrno>
#include <string>

#include "console.h"
#include "diff_check.h"
#include "exit_codes.h"
#include "fs.h"
#include "nlnames.h"
#include "shared_open.h"
#include "text.h"

namespace {

// Ends the line a message left open ("Error in new nodelist." has no
// line end), so that the next line starts on its own.
void end_open_line() {
  if (!plat_at_line_start()) plat_print("\n");
}

// The network a first line names, for a line; "another network" when it
// names none.
std::string network_named(const std::string &first_line) {
  std::string name;
  return network_of(first_line, &name) ? name : std::string("another network");
}

// Says, once, why each list of the temp directory set aside is not used.
void report_aside(const Survey &survey, const Plan &plan) {
  for (const AsideList &aside : plan.aside) {
    const SurveyFile &list = survey.lists[static_cast<size_t>(aside.list)];
    const char *path = list.file.path;
    switch (aside.why) {
      case kAsideBadCrc:
        plat_print("■ Bad CRC in the node list %s, it is not installed!\n", path);
        print_crc_values(list.embedded_crc, list.calculated_crc);
        break;
      case kAsideNoHeader:
        plat_print("■ No CRC in the first line of the node list %s, it is not installed!\n",
                   path);
        break;
      case kAsideUnreadable:
        plat_print("■ Could not read the node list %s, it is not installed!\n", path);
        // An error of 0 means the survey holds no errno for the list, so there is no system reason
        // to print.
        if (list.error != 0) print_reason(list.error);
        break;
      case kAsideFuture:
        plat_print("■ The node list %s is dated day %d of %d, more than 60 days ahead of "
                   "the clock; it is not installed!\n",
                   path, list.file.date.day, list.file.date.year);
        break;
      // The braces give as_arrived a scope of its own; without them a case label added below would
      // jump past its initialisation, which C++ rejects.
      case kAsideNetwork: {
        std::string as_arrived;
        arrived_as(list, &as_arrived);
        plat_print("■ %s is the list of %s, not of %s, whose list is installed; it is not "
                   "installed!\n",
                   as_arrived.c_str(), network_named(list.first_line).c_str(),
                   plan.network.c_str());
        // Goes straight to the next list and so skips print_origin below: the advice to fetch the
        // file again is not given for a list of another network. The other cases break out of the
        // switch and reach it.
        continue;
      }
    }
    print_origin(list);
  }
}

// Names a surveyed file that cannot be read ("nodelist", "nodediff"),
// with the system's reason.
void print_unreadable(const char *what, const SurveyFile &file) {
  plat_print("■ Could not access the %s %s!\n", what, file.file.path);
  if (file.error != 0) print_reason(file.error);
}

// Names, in one line each, the incoming files that could not be unpacked
// but are out of date: a list that arrived after them is in place.
void report_stale_failures(const Survey &survey, const Plan &plan) {
  for (int i : plan.stale_failures)
    plat_print("■ %s could not be unpacked, but a list that arrived after it is in place; it "
               "is out of date.\n",
               survey.failures[static_cast<size_t>(i)].incoming.c_str());
}

// What became of an output the record holds for the installed list: it
// is missing, empty, or holds other bytes.
const char *lost_words(const SurveyOutput &out) {
  // Existence is tested first, so a size of 0 is reported as empty only for a file that is there.
  // The words complete a sentence that begins with the output's path.
  if (!out.exists) return "is missing";
  return out.size == 0 ? "is empty" : "is not the one made";
}

// Names each pair of outputs, or output and input, that are one file.
void report_collisions(const Plan &plan) {
  for (const Collision &c : plan.collisions)
    plat_print("■ %s would be %s and %s (%s) at once; nothing was changed. Give them other "
               "names in the settings!\n",
               c.first.c_str(), c.first_what.c_str(), c.second_what.c_str(), c.second.c_str());
}

// The number of files that came in this run.
int brought_in(const std::vector<SurveyFile> &files) {
  int count = 0;
  for (const SurveyFile &f : files)
    if (f.came_in) ++count;
  return count;
}

// Writes "1 list", "2 lists" into text (32 bytes).
void count_words(char *text, int count, const char *word) {
  // Only a count of exactly 1 takes the singular, so 0 gives "0 lists". The size is fixed at 32
  // here, not passed in, so each caller's buffer must hold at least that much.
  format_text(text, 32, "%d %s%s", count, word, count == 1 ? "" : "s");
}

// Why a cleared file goes, in its line.
const char *why_cleared(ClearWhy why) {
  // The switch has no default; the return after it keeps a value without a case from running off
  // the end of the function.
  switch (why) {
    case kClearStaleDiff: return "a nodediff for a list older than the installed one";
    case kClearOlderList: return "a list older than the installed one";
    case kClearCopy: return "a copy of the installed list";
    case kClearFarAhead: return "set aside: dated more than 60 days ahead";
    case kClearNoWeekFile: return "set aside: neither a dated list nor a nodediff";
    case kClearGoneCopy: return "a copy of an incoming file that is gone";
    case kClearKeptBase: return "the list the hub's nodediff is made from";
    case kClearOtherNetwork: return "set aside: the list of another network";
  }
  return "";
}

}  // namespace

void print_origin(const SurveyFile &file) {
  // Runs even when no origin is known, so whatever is printed next starts on a line of its own.
  end_open_line();
  if (!file.origin.empty())
    plat_print("    It came from %s; fetch that again.\n", file.origin.c_str());
}

// Each part prints on its own condition, so one run may show several of these messages or none.
// The clock's line comes first, ahead of the lists set aside for being dated too far ahead of that
// clock.
void report_plan(const Survey &survey, const Plan &plan) {
  char clock_line[2 * kTextSize];
  if (clock_skew_line(survey, plan, clock_line, sizeof clock_line))
    plat_print("■ %s\n", clock_line);
  report_collisions(plan);
  report_aside(survey, plan);
  report_stale_failures(survey, plan);
  // A negative index means there is no such nodediff. The test must come before the cast, which
  // would turn -1 into a huge index.
  if (plan.other_network_diff >= 0) {
    const SurveyFile &diff = survey.diffs[static_cast<size_t>(plan.other_network_diff)];
    std::string as_arrived;
    arrived_as(diff, &as_arrived);
    plat_print("■ The nodediff %s makes the list of %s, not of %s, whose list is installed; "
               "it is not applied!\n",
               as_arrived.c_str(), network_named(diff.makes_line).c_str(), plan.network.c_str());
  }
  if (plan.lost_diff >= 0) {
    const SurveyOutput &out = survey.outputs[static_cast<size_t>(plan.lost_diff)];
    plat_print("■ The hub's nodediff %s %s, and the list it is made from is not at hand; it "
               "cannot be made again!\n",
               out.path.c_str(), lost_words(out));
  }
  // The flag does not say which output is meant, so the outputs are searched for the installed
  // list. Its message tells only gone from empty, by whether the file exists.
  if (plan.lost_installed)
    for (const SurveyOutput &out : survey.outputs)
      if (out.kind == kOutputList)
        plat_print("■ The installed list %s is %s; a list at hand takes its place if one can!\n",
                   out.path.c_str(), out.exists ? "empty" : "gone");
}

void report_missing(const Survey &survey, const Plan &plan) {
  for (const MissingDiff &missing : plan.missing) {
    const SurveyFile &diff = survey.diffs[static_cast<size_t>(missing.diff)];
    const char *path = diff.file.path;
    std::string as_arrived;
    arrived_as(diff, &as_arrived);
    // Without a date there is no list to ask for, so the other branch names the nodediff by its
    // path in place of telling which list to fetch.
    if (missing.needs.dated)
      plat_print("■ The nodediff %s is made for the list of day %d of %d, %s, which is "
                 "not at hand; fetch that list, or a newer full list!\n",
                 as_arrived.c_str(), missing.needs.day, missing.needs.year,
                 crc_named(diff).c_str());
    else
      plat_print("■ The nodediff %s gives no day number and year in its first line; it is "
                 "not made for the current list!\n",
                 path);
  }
  if (plan.blocked_diff >= 0)
    print_unreadable("nodediff", survey.diffs[static_cast<size_t>(plan.blocked_diff)]);
}

// Explains why there is no list to start from. A named list that could not come in has its own
// exit code, and then nothing is printed here. With a named list only that list is spoken of;
// otherwise each unreadable list is named, and the general message appears only if there was none.
void report_no_start(const Survey &survey) {
  if (survey.argument_code != kExitOk) return;
  if (survey.have_argument && !survey.argument.file.readable)
    print_unreadable("nodelist", survey.argument);
  else if (survey.have_argument)
    plat_print("■ No day number and year in the first line of %s!\n",
               survey.argument.file.path);
  bool said = false;
  // A list that exists but cannot be read is named as such.
  for (const SurveyFile &list : survey.lists)
    if (!survey.have_argument && !list.file.readable) {
      print_unreadable("nodelist", list);
      said = true;
    }
  if (!survey.have_argument && !said) plat_print("\n■ No Nodelist found!\n");
}

void report_repair(const PlannedOutput &out, const SurveyFile &installed) {
  // Indexed by out.fault, so the strings must stay in the order of the fault values, and a new
  // fault needs its string here or the lookup reads past the end.
  static const char *const kFaults[] = {"", "is missing", "is empty", "is not the one made",
                                        "was made for another list",
                                        "is not known to be the one made"};
  // The kept base and the installed list get no message here even when they have a fault; what
  // remains is the archive, and the hub's nodediff in the last branch.
  if (out.fault == kFaultNone || out.kind == kOutputBase || out.kind == kOutputList) return;
  if (out.kind == kOutputArchive)
    plat_print("■ The archive %s %s; the installed list %s is packed again.\n", out.path.c_str(),
               kFaults[out.fault], installed.file.path);
  else
    plat_print("■ The hub's nodediff %s %s; it is made again from %s.\n", out.path.c_str(),
               kFaults[out.fault], out.from.c_str());
}

void remove_cleared(const Clearing &clearing) {
  const char *why = why_cleared(clearing.why);
  // The kept base stays on disk: this return comes before the deletion.
  if (clearing.why == kClearKeptBase) return;
  // A clearing marked as working is deleted without a message unless its reason is one of these
  // four; one not so marked is always told. This governs successful deletions only, as a failure
  // is printed either way.
  bool said = !clearing.working || clearing.why == kClearFarAhead ||
              clearing.why == kClearNoWeekFile || clearing.why == kClearGoneCopy ||
              clearing.why == kClearOtherNetwork;
  if (plat_remove(clearing.path.c_str()) == 0) {
    if (said && clearing.why == kClearGoneCopy)
      plat_print("■ Deleted %s, a copy of %s, which is gone.\n", clearing.path.c_str(),
                 clearing.origin.c_str());
    else if (said)
      plat_print("■ Deleted %s, %s.\n", clearing.path.c_str(), why);
  } else if (errno != ENOENT) {
    // Saved before printing, because the print may itself change errno and print_reason would then
    // give the wrong cause. ENOENT does not get here: a file already gone needs no deleting, so it
    // passes in silence.
    int reason = errno;
    plat_print("■ Could not delete %s, %s!\n", clearing.path.c_str(), why);
    print_reason(reason);
  }
}

void clear_set_aside(const ConfigInfo &settings, const Survey &survey, const Plan &plan) {
  for (const Clearing &clearing : plan_set_aside_clearing(survey, settings, plan))
    remove_cleared(clearing);
}

void report_stale(const Survey &survey, const Plan &plan, int code) {
  char line[2 * kTextSize];
  // The exit code is tested first, so stale_line is called, and line filled, only for a stale run.
  if (code == kExitStale &&
      stale_line(survey.installed.file.date, plan.stale_age, plan.stale_after, line, sizeof line))
    plat_print("■ %s\n", line);
}

void print_nothing_new(const Survey &survey) {
  int lists = brought_in(survey.lists);
  int diffs = brought_in(survey.diffs);
  // Only lists and nodediffs that came in this run count; strays are not looked at, so a run that
  // brought in nothing else also ends here.
  if (lists + diffs == 0) {
    plat_print("■ No files to Process.\n");
    return;
  }
  char list_words[32];
  char diff_words[32];
  count_words(list_words, lists, "list");
  count_words(diff_words, diffs, "nodediff");
  // Empty strings drop the parts that do not apply: 1 list and 2 nodediffs give "1 list and 2
  // nodediffs", while 0 lists and 1 nodediff give just "1 nodediff".
  plat_print("■ Brought in %s%s%s, nothing newer than the installed list.\n",
             lists > 0 ? list_words : "", lists > 0 && diffs > 0 ? " and " : "",
             diffs > 0 ? diff_words : "");
}

// The list is used only when have_list is true. The summary is weighed before the exit code, so
// code matters only when the run neither installed a list nor left one unfinished.
void print_summary(Summary summary, bool have_list, const SurveyFile &list, int code) {
  end_open_line();
  if (!have_list) {
    plat_print("■ No list is installed yet.\n");
    return;
  }
  uint16_t embedded = 0;
  // Stays empty when the first line carries no CRC, and the message then ends after the year. Five
  // digits with leading zeros make 345 into ", CRC 00345"; the longest text is 11 characters,
  // which fits with its terminator.
  char crc[16] = "";
  if (header_crc_of(list.first_line.c_str(), &embedded))
    format_text(crc, sizeof crc, ", CRC %05u", static_cast<unsigned>(embedded));
  if (summary == kSummaryInstalled)
    plat_print("■ Installed %s, day %d of %d%s.\n", list.file.path, list.file.date.day,
               list.file.date.year, crc);
  else if (summary == kSummaryUnfinished)
    plat_print("■ %s is in place, but not all that goes with it; the next run finishes it.\n",
               list.file.path);
  else if (code == kExitNothingToDo || code == kExitStale)
    plat_print("■ Nothing new; %s stays installed.\n", list.file.path);
  else
    plat_print("■ %s stays installed.\n", list.file.path);
}
