#include <cerrno>
#include <vector>

#include "config_info.h"
#include "console.h"
#include "decompress.h"
#include "diff_check.h"
#include "exit_codes.h"
#include "fs.h"
#include "incoming_record.h"
#include "make_diff.h"
#include "move_stage.h"
#include "nodediff.h"
#include "pack.h"
#include "path.h"
#include "plan.h"
#include "setup_record.h"
#include "shared_open.h"
#include "survey.h"
#include "text.h"
#include "week_run.h"

namespace {

// Copies the list at source into the temp directory under its own file
// name, which goes into copy (255 bytes). 0; or, after a status line with
// the system's reason, 1 when the list cannot be read and 4 when the copy
// cannot be written: a list that can still be read after a failed copy
// was not the cause.
int copy_into_temp(const ConfigInfo &settings, const char *source, char *copy) {
  char file[kTextSize];
  if (!plat_file_part(source, file, sizeof file) ||
      !format_text(copy, kTextSize, "%s%s", settings.TempDirectory, file)) {
    plat_print("■ Name too long for a path (over 254 characters): %s%s\n",
               settings.TempDirectory, source);
    return kExitNotWritten;
  }
  if (CopyFile(source, copy, settings.SharedFileTimeOut) != kCopyMade) {
    int reason = errno;
    plat_print("■ Could not copy the nodelist %s to %s!\n", source, copy);
    print_reason(reason);
    return plat_access(source, kAccessRead) == kAccessOk ? kExitNotWritten : kExitNoList;
  }
  return kExitOk;
}

// Copies the list named on the command line into the temp directory; 0 or
// the exit code, as copy_into_temp.
int copy_argument(const ConfigInfo &settings, const char *argument, char *copy) {
  char source[kTextSize];
  if (!copy_text(source, sizeof source, argument)) {
    plat_print("■ Name too long for a path (over 254 characters): %s\n", argument);
    return kExitNoList;
  }
  plat_native_path(source);
  if (!plat_file_exists(source)) {
    plat_print("■ Could not find the nodelist %s!\n", source);
    return kExitNoList;
  }
  return copy_into_temp(settings, source, copy);
}

// Tells whether an incoming file failed because its copy could not be
// written into the temp directory: then freeing room there is what the
// operator must do, as for any file the run cannot write (4).
bool copy_not_written(const std::vector<UnpackFailure> &failures) {
  for (const UnpackFailure &f : failures)
    if (f.not_written) return true;
  return false;
}

// Ends the line a message left open ("Error in new nodelist." has no
// line end), so that the next line starts on its own.
void end_open_line() {
  if (!plat_at_line_start()) plat_print("\n");
}

// Says which incoming file to fetch again, when the file came from one.
void print_origin(const SurveyFile &file) {
  end_open_line();
  if (!file.origin.empty())
    plat_print("    It came from %s; fetch that again.\n", file.origin.c_str());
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
        if (list.error != 0) print_reason(list.error);
        break;
      case kAsideFuture:
        plat_print("■ The node list %s is dated day %d of %d, more than 60 days ahead of "
                   "the clock; it is not installed!\n",
                   path, list.file.date.day, list.file.date.year);
        break;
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

// Names each nodediff that no list at hand can take, and what it needs.
void report_missing(const Survey &survey, const Plan &plan) {
  for (const MissingDiff &missing : plan.missing) {
    const SurveyFile &diff = survey.diffs[static_cast<size_t>(missing.diff)];
    const char *path = diff.file.path;
    std::string as_arrived;
    arrived_as(diff, &as_arrived);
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

// Says why there is no list to start from.
void report_no_start(const Survey &survey) {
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

// Packs and moves the list as configured; 0 when every stage that is on
// has put it in place, else the exit code of the stage that did not. Its
// place afterwards goes into where. The new archive is made aside and
// replaces the old one only once the list is in place, so that the
// archive and the installed list agree; a list that could not be packed
// is not moved either: it stays in the temp directory, and the next run
// installs it whole.
int pack_and_move(const ConfigInfo &settings, const char *list, char *where) {
  copy_text(where, kTextSize, list);
  const bool packing = flag_on(settings.ArchiveNewNodeList);
  PackedArchive packed{};
  if (packing) {
    plat_print("■ Archiving New Node List...");
    bool made = pack_aside(settings, list, &packed);
    plat_print("done.\n");
    if (!made) return kExitNotInstalled;
  }
  int moved = flag_on(settings.MoveNNL) ? move_stage(settings, list, where) : kExitOk;
  if (!packing) return moved;
  if (moved != kExitOk) {
    drop_packed(&packed);
    return moved;
  }
  return install_packed(settings, &packed) ? kExitOk : kExitNotInstalled;
}

// Tells whether the list may take the installed one's place.
bool may_replace(const Survey &survey, const SurveyFile &list) {
  if (!survey.have_installed) return list.file.date.dated;
  return may_follow(list, survey.installed);
}

// Packs the installed list again when packing is on and its archive is
// gone, also in a week with nothing new; false when that failed.
bool repack_if_missing(const ConfigInfo &settings, const Survey &survey) {
  if (!flag_on(settings.ArchiveNewNodeList) || !survey.have_installed ||
      plat_file_exists(settings.NewNodeListArchiveName))
    return true;
  plat_print("■ The archive %s is missing; the installed list %s is packed again.\n",
             settings.NewNodeListArchiveName, survey.installed.file.path);
  plat_print("■ Archiving New Node List...");
  bool packed = ArchiveNewNodeList(settings, survey.installed.file.path);
  plat_print("done.\n");
  return packed;
}

// What carrying out the chain left.
struct ChainDone {
  int ret;                       // the last result of an application; 0 for none
  std::vector<SurveyFile> made;  // the lists made, in order
};

// Applies the plan's nodediffs in order; a step that fails ends the chain
// with its result. Where what a step makes was not known beforehand, the
// rest of the chain is planned from the list it made.
ChainDone carry_out_chain(const ConfigInfo &settings, const Survey &survey, Plan *plan) {
  ChainDone done{kExitOk, {}};
  const SurveyFile *start = start_file(survey, *plan);
  char current[kTextSize];
  copy_text(current, sizeof current, start->file.path);
  for (size_t i = 0; i < plan->steps.size(); ++i) {
    // The application reads the installed list where it lies and deletes
    // no input: what is out of date is cleared by the plan at the end, and
    // never in an incoming directory or before the new list is in place.
    char made[kTextSize];
    const char *diff = survey.diffs[static_cast<size_t>(plan->steps[i])].file.path;
    done.ret = nodediff_made(settings, current, diff, made, false);
    if (done.ret != kExitOk) {
      print_origin(survey.diffs[static_cast<size_t>(plan->steps[i])]);
      break;
    }
    done.made.emplace_back();
    survey_file(made, settings.SharedFileTimeOut, &done.made.back());
    // A list made here takes its place in time where its nodediff arrived.
    done.made.back().arrived = survey.diffs[static_cast<size_t>(plan->steps[i])].arrived;
    copy_text(current, sizeof current, made);
    if (i + 1 == plan->steps.size() && plan->chain_open)
      *plan = continue_plan(survey, settings, *plan, done.made.back());
  }
  return done;
}

// The list to install after the chain: the last one it made, or else a
// checked full list that the plan starts from; null for none.
const SurveyFile *list_to_install(const Survey &survey, const Plan &plan,
                                  const ChainDone &done) {
  if (!done.made.empty()) return &done.made.back();
  const SurveyFile *start = start_file(survey, plan);
  if (start == nullptr || plan.start == kStartInstalled || start->crc != kCrcGood) return nullptr;
  return may_replace(survey, *start) ? start : nullptr;
}

// Deletes one file the plan clears; a line for each outside the temp
// directory, and for each the run set aside there.
void remove_cleared(const Clearing &clearing) {
  static const char *const kWhy[] = {"a nodediff for a list older than the installed one",
                                     "a list older than the installed one",
                                     "a copy of the installed list",
                                     "set aside: dated more than 60 days ahead",
                                     "set aside: neither a dated list nor a nodediff"};
  bool said = !clearing.working || clearing.why == kClearFarAhead ||
              clearing.why == kClearNoWeekFile;
  if (plat_remove(clearing.path.c_str()) == 0) {
    if (said) plat_print("■ Deleted %s, %s.\n", clearing.path.c_str(), kWhy[clearing.why]);
  } else if (errno != ENOENT) {
    int reason = errno;
    plat_print("■ Could not delete %s, %s!\n", clearing.path.c_str(), kWhy[clearing.why]);
    print_reason(reason);
  }
}

// Deletes what is out of date beside the list installed now, a line for
// each file deleted outside the temp directory; what is deleted there is
// the run's own working copies, brought in again each week.
void clear_old_files(const ConfigInfo &settings, const Survey &survey, const ChainDone &done,
                     const SurveyFile &installed) {
  for (const Clearing &clearing : plan_clearing(survey, settings, done.made, installed))
    remove_cleared(clearing);
}

// Deletes what this run brought in and set aside, a line for each: left
// there, it would stay in the temp directory for good.
void clear_set_aside(const ConfigInfo &settings, const Survey &survey, const Plan &plan) {
  for (const Clearing &clearing : plan_set_aside_clearing(survey, settings, plan))
    remove_cleared(clearing);
}

// The number of files that came in this run.
int brought_in(const std::vector<SurveyFile> &files) {
  int count = 0;
  for (const SurveyFile &f : files)
    if (!f.origin.empty()) ++count;
  return count;
}

// Writes "1 list", "2 lists" into text (32 bytes).
void count_words(char *text, int count, const char *word) {
  format_text(text, 32, "%d %s%s", count, word, count == 1 ? "" : "s");
}

// Says that a week brought nothing new: what it brought in from the
// incoming directories, or that there was nothing to process.
void print_nothing_new(const Survey &survey) {
  int lists = brought_in(survey.lists);
  int diffs = brought_in(survey.diffs);
  if (lists + diffs == 0) {
    plat_print("■ No files to Process.\n");
    return;
  }
  char list_words[32];
  char diff_words[32];
  count_words(list_words, lists, "list");
  count_words(diff_words, diffs, "nodediff");
  plat_print("■ Brought in %s%s%s, nothing newer than the installed list.\n",
             lists > 0 ? list_words : "", lists > 0 && diffs > 0 ? " and " : "",
             diffs > 0 ? diff_words : "");
}

// Prints the last line of the run: what is installed now and where.
void print_summary(bool installed_now, bool have_list, const SurveyFile &list, int code) {
  end_open_line();
  if (!have_list) {
    plat_print("■ No list is installed yet.\n");
    return;
  }
  uint16_t embedded = 0;
  char crc[16] = "";
  if (header_crc_of(list.first_line.c_str(), &embedded))
    format_text(crc, sizeof crc, ", CRC %05u", static_cast<unsigned>(embedded));
  if (installed_now)
    plat_print("■ Installed %s, day %d of %d%s.\n", list.file.path, list.file.date.day,
               list.file.date.year, crc);
  else if (code == kExitNothingToDo)
    plat_print("■ Nothing new; %s stays installed.\n", list.file.path);
  else
    plat_print("■ %s stays installed.\n", list.file.path);
}

// Survey, plan, carry out: no stage lists a directory or reads a file to
// decide again what the plan decided. What the week showed goes into the
// record.
int plan_and_run(const ConfigInfo &settings, const char *argument, SetupRecord *record) {
  Survey survey{};
  survey_installed(settings, *record, &survey);
  std::vector<Arrival> arrivals;
  std::vector<IncomingSeen> seen;
  std::vector<UnpackFailure> failures;
  if (flag_on(settings.DecompressNodeListsAndDiffs)) {
    plat_print("■ Extracting Node Lists and Node Diffs...\n");
    std::vector<KnownIncoming> known = known_incoming(settings, *record, survey);
    Decompress(settings, survey.have_installed ? survey.installed.file.path : "", &failures,
               &arrivals, &known, &seen);
    note_incoming(seen, arrivals, record);
  }
  if (argument != nullptr) {
    char copy[kTextSize];
    int copied = copy_argument(settings, argument, copy);
    if (copied != kExitOk) return copied;
    survey_argument(copy, settings.SharedFileTimeOut, *record, &survey);
  }
  std::vector<SurveyFile> files;
  survey_temp_files(settings, &files);
  note_origins(arrivals, &files);
  note_recorded_origins(*record, &files);
  survey_classify(settings, *record, &survey, files);
  survey_failures(*record, seen, &survey);
  note_members(survey, seen, record);
  Plan plan = make_plan(survey, settings);
  if (plan.exit_code == kExitUnpackFailed && copy_not_written(failures))
    plan.exit_code = kExitNotWritten;
  char clock_line[2 * kTextSize];
  if (clock_skew_line(survey, plan, clock_line, sizeof clock_line))
    plat_print("■ %s\n", clock_line);
  report_aside(survey, plan);
  report_stale_failures(survey, plan);
  if (plan.start == kStartNone) {
    report_no_start(survey);
    clear_set_aside(settings, survey, plan);
    print_summary(false, survey.have_installed, survey.installed, plan.exit_code);
    remember_issues(survey, {}, survey.have_installed ? &survey.installed : nullptr, record);
    return plan.exit_code;
  }
  ChainDone done = carry_out_chain(settings, survey, &plan);
  const SurveyFile *install = list_to_install(survey, plan, done);
  bool have_now = survey.have_installed;
  bool installed_here = false;
  SurveyFile now = survey.installed;
  int code = done.ret != kExitOk ? done.ret : plan.exit_code;
  if (install != nullptr) {
    bool from_chain = !done.made.empty();
    char where[kTextSize];
    if (!may_replace(survey, *install)) {
      plat_print("■ The new list is not newer than %s; it is not installed!\n",
                 survey.installed.file.path);
      if (code == kExitOk) code = kExitNotInstalled;
    } else if (int placed = pack_and_move(settings, install->file.path, where)) {
      if (code == kExitOk || code == kExitWrongDiff) code = placed;
    } else {
      bool reissue = survey.have_installed &&
                     compare_dates(install->file.date, survey.installed.file.date) == 0;
      if (!from_chain)
        plat_print(reissue ? "■ Re-issued node list %s installed.\n"
                           : "■ Full node list %s installed.\n",
                   where);
      now = *install;
      copy_text(now.file.path, sizeof now.file.path, where);
      have_now = true;
      installed_here = true;
      if (survey.have_installed && !reissue)
        code = make_week_nodediff(settings, survey.installed.file.path, where, code);
    }
  } else if (done.ret == kExitOk && plan.exit_code == kExitNothingToDo) {
    print_nothing_new(survey);
    if (!repack_if_missing(settings, survey)) code = kExitNotInstalled;
  }
  if (done.ret == kExitOk) report_missing(survey, plan);
  if (have_now) clear_old_files(settings, survey, done, now);
  clear_set_aside(settings, survey, plan);
  print_summary(installed_here, have_now, now, code);
  remember_issues(survey, done.made, have_now ? &now : nullptr, record);
  return code;
}

}  // namespace

// The record is read once at the start and written whole at the end, also
// after a run that failed: what arrived, arrived.
int run_week(const ConfigInfo &settings, const char *argument) {
  SetupRecord record;
  load_setup_record(settings, &record);
  int code = plan_and_run(settings, argument, &record);
  record.run += 1;
  // A week that went well but could not be recorded is no success: the
  // next run would take what arrived now for new again.
  char path[kTextSize];
  bool recorded = record_path(settings, path) && save_record(path, record);
  if (!recorded && (code == kExitOk || code == kExitNothingToDo)) return kExitNotWritten;
  return code;
}
