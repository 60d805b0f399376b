#include "week_run.h"

#include <cerrno>
#include <string>
#include <vector>

#include "arrivals.h"
#include "clock.h"
#include "config_info.h"
#include "console.h"
#include "copy_file.h"
#include "diff_check.h"
#include "exit_codes.h"
#include "fs.h"
#include "make_diff.h"
#include "move_stage.h"
#include "nodediff.h"
#include "pack.h"
#include "path.h"
#include "plan.h"
#include "record_key.h"
#include "record_update.h"
#include "setup_record.h"
#include "shared_open.h"
#include "survey.h"
#include "text.h"
#include "week_report.h"

namespace {

// What carrying out the chain left.
struct ChainDone {
  int ret;                       // the last result of an application; 0 for none
  std::vector<SurveyFile> made;  // the lists made, in order
};

// Applies the plan's nodediffs in order; a step that fails ends the chain
// with its result. Where what a step makes was not known beforehand, the
// rest of the chain is planned from the list it made; a list made of
// another network than the installed one is not kept.
ChainDone carry_out_chain(const ConfigInfo &settings, const Survey &survey, Plan *plan,
                          PlatOwedSync *owed) {
  ChainDone done{kExitOk, {}};
  const SurveyFile *start = start_file(survey, *plan);
  char current[kTextSize];
  copy_text(current, sizeof current, start->file.path);
  for (size_t i = 0; i < plan->steps.size(); ++i) {
    // The application reads the installed list where it lies and deletes
    // no input: what is out of date is cleared by the plan at the end, and
    // never in an incoming directory or before the new list is in place.
    char made[kTextSize];
    const SurveyFile &diff = survey.diffs[static_cast<size_t>(plan->steps[i])];
    done.ret = nodediff_made(settings, current, diff.file.path, made, false, owed);
    if (done.ret != kExitOk) {
      print_origin(diff);
      break;
    }
    SurveyFile list;
    survey_file(made, settings.SharedFileTimeOut, &list);
    // A list made here takes its place in time where its nodediff arrived.
    list.arrived = diff.arrived;
    if (i + 1 == plan->steps.size() && plan->chain_open) {
      *plan = continue_plan(survey, settings, *plan, list);
      if (plan->other_network_diff == static_cast<int>(i) ||
          plan->steps.size() <= i) {
        plat_remove(made);
        break;
      }
    }
    done.made.push_back(list);
    copy_text(current, sizeof current, made);
  }
  return done;
}

// The list the plan installs once the chain is carried out: the last one
// it made, or the full list it starts from; null for none.
const SurveyFile *list_to_install(const Survey &survey, const Plan &plan,
                                  const ChainDone &done) {
  if (plan.install == kInstallMade) return done.made.empty() ? nullptr : &done.made.back();
  if (plan.install == kInstallNothing) return nullptr;
  return start_file(survey, plan);
}

// The file name the list the plan installs came as: the last nodediff
// applied, or the full list itself.
std::string came_as(const Survey &survey, const Plan &plan, const ChainDone &done,
                    const SurveyFile &list) {
  const SurveyFile *from = &list;
  if (plan.install == kInstallMade && !done.made.empty())
    from = &survey.diffs[static_cast<size_t>(plan.steps[done.made.size() - 1])];
  char name[kTextSize];
  return plat_file_part(from->file.path, name, sizeof name) ? name : "";
}

// Pays the sync that renames in the temp directory owe before what needs
// them on the disk; false, after the line naming what is in place, when
// it failed.
bool paid(PlatOwedSync *owed) {
  char named[kTextSize];
  bool owing = owed->dir[0] != '\0' && copy_text(named, sizeof named, owed->named);
  if (plat_pay_sync(owed)) return true;
  if (owing) print_unsynced(named, errno);
  return false;
}

// The planned output of kind, or null.
const PlannedOutput *planned(const Plan &plan, OutputKind kind) {
  for (const PlannedOutput &out : plan.outputs)
    if (out.kind == kind) return &out;
  return nullptr;
}

// The record's entry of an output as it lies at path now, holding the
// issue issue; the list's hash is the CRC its first line carries, which
// its bytes were checked against, the others' that of their bytes.
RecordOutput output_now(const ConfigInfo &settings, OutputKind kind, const std::string &path,
                        const SurveyFile &list) {
  RecordOutput out{kind, record_key(settings, path.c_str()), -1, -1, 0, list.first_line, "", 0, ""};
  // The open tells the size and the time of the file it takes.
  PlatFile *f = plat_open(path.c_str(), "rbn");
  if (f != nullptr) {
    out.size = plat_opened_info(f).size;
    out.mtime = plat_opened_info(f).changed_ns;
    plat_close(f);
  }
  uint16_t crc = 0;
  bool have_crc = header_crc_of(list.first_line.c_str(), &crc);
  if (kind == kOutputList || kind == kOutputBase) {
    if (have_crc) out.hash = crc;
  } else {
    hash_file(path.c_str(), &out.hash);
  }
  // An archive's member is the list packed, known by its name and CRC.
  char member[kTextSize];
  if (kind == kOutputArchive && plat_file_part(list.file.path, member, sizeof member)) {
    out.member = member;
    if (have_crc) out.member_hash = crc;
  }
  return out;
}

// Keeps a copy of the list the hub's nodediff is made from in the temp
// directory, checked as every copy of a list is; true when it is there.
bool keep_base(const ConfigInfo &settings, const PlannedOutput &base) {
  if (plat_same_path(base.from.c_str(), base.path.c_str())) return true;
  CheckedCopy copied = CopyCheckedList(base.from.c_str(), base.path.c_str(), header_crc_of,
                                       settings.SharedFileTimeOut);
  if (copied == kCheckedCopyMade) return true;
  int reason = errno;
  plat_print("%s■ Could not keep a copy of %s as %s for the hub's nodediff!\n",
             plat_at_line_start() ? "" : "\n", base.from.c_str(), base.path.c_str());
  if (copied != kCheckedCopyBadCrc && copied != kCheckedCopyNoHeader) print_reason(reason);
  return false;
}

// Makes the hub's nodediff from the list at from to the list at to, with
// a line saying why when it puts one right; 0 or the exit code.
int make_hub_diff(const ConfigInfo &settings, const PlannedOutput &diff, const char *to) {
  if (diff.reissue)
    plat_print("■ The network issued its list again: %s takes the hub's nodes from the issue "
               "it replaces to %s.\n",
               diff.path.c_str(), to);
  return make_nodediff(settings, diff.from.c_str(), to, diff.path.c_str(), true, nullptr);
}

// What putting the outputs in place left: where the list lies now, the
// outputs as they lie, and the exit code (0 when all of them are there).
struct Placed {
  char where[kTextSize];
  std::vector<RecordOutput> outputs;
  int code;
};

// Packs, moves and makes what the plan names for the list at list: the
// copy of the list the hub's nodediff is made from first (a move may
// replace that list), the archive made aside, the list moved into place,
// the archive put beside it, then the hub's nodediff. A list that could
// not be packed is not moved: it stays in the temp directory, and the
// next run installs it whole; the archive replaces the old one only once
// the list is in place, so that the two agree. What is made from the list,
// or moves it, waits for the sync its rename owes.
Placed place_outputs(const ConfigInfo &settings, const Plan &plan, const SurveyFile &made,
                     PlatOwedSync *owed) {
  Placed placed{};
  SurveyFile list = made;
  if (!plan.staged_list.empty()) {
    if (plat_rename(list.file.path, plan.staged_list.c_str()) != 0) {
      int reason = errno;
      plat_print("■ Could not rename %s to %s; the list is not installed!\n", list.file.path,
                 plan.staged_list.c_str());
      print_reason(reason);
      placed.code = kExitNotInstalled;
      return placed;
    }
    copy_text(list.file.path, sizeof list.file.path, plan.staged_list.c_str());
  }
  copy_text(placed.where, sizeof placed.where, list.file.path);
  const PlannedOutput *base = planned(plan, kOutputBase);
  const PlannedOutput *diff = planned(plan, kOutputDiff);
  bool more = base != nullptr || diff != nullptr || planned(plan, kOutputArchive) != nullptr ||
              flag_on(settings.MoveNNL);
  if (more && !paid(owed)) {
    placed.code = kExitNotWritten;
    return placed;
  }
  bool have_base = base != nullptr && keep_base(settings, *base);
  const bool packing = planned(plan, kOutputArchive) != nullptr;
  PackedArchive packed{};
  if (packing) {
    plat_print("■ Archiving New Node List...");
    bool packed_aside = pack_aside(settings, list.file.path, &packed);
    plat_print("done.\n");
    if (!packed_aside) {
      placed.code = kExitNotInstalled;
      return placed;
    }
  }
  if (flag_on(settings.MoveNNL)) {
    const PlannedOutput *target = planned(plan, kOutputList);
    int moved = move_stage(settings, list.file.path, target->path.c_str(),
                           target->fault != kFaultNone || target->reissue, placed.where);
    if (moved != kExitOk) {
      drop_packed(&packed);
      placed.code = moved;
      return placed;
    }
  }
  placed.outputs.push_back(output_now(settings, kOutputList, placed.where, list));
  if (packing) {
    if (!install_packed(settings, &packed)) {
      placed.code = kExitNotInstalled;
      return placed;
    }
    placed.outputs.push_back(output_now(settings, kOutputArchive, settings.NewNodeListArchiveName, list));
  }
  if (have_base) {
    SurveyFile from{};
    from.first_line = base->from_issue;
    placed.outputs.push_back(output_now(settings, kOutputBase, base->path, from));
  }
  if (diff != nullptr && have_base) {
    int made = make_hub_diff(settings, *diff, placed.where);
    if (made != kExitOk) {
      placed.code = made;
      return placed;
    }
    RecordOutput out = output_now(settings, kOutputDiff, diff->path, list);
    out.from_issue = diff->from_issue;
    placed.outputs.push_back(out);
  } else if (diff != nullptr) {
    placed.code = kExitNotWritten;
  }
  return placed;
}

// Puts right, one line each, the outputs of the installed list that the
// plan names: the archive packed again, the hub's nodediff made again
// (from its kept copy); the others kept as the record holds them.
// Returns the exit code: code, or that of the first that failed.
int repair_outputs(const ConfigInfo &settings, const Survey &survey, const Plan &plan,
                   std::vector<RecordOutput> *outputs, int code) {
  const SurveyFile &installed = survey.installed;
  // What is put right replaces what the record held of its kind.
  for (const PlannedOutput &out : plan.outputs)
    for (size_t i = outputs->size(); i-- > 0;)
      if ((*outputs)[i].kind == out.kind) outputs->erase(outputs->begin() + static_cast<long>(i));
  if (plan.completes && planned(plan, kOutputList) == nullptr)
    outputs->push_back(output_now(settings, kOutputList, installed.file.path, installed));
  bool have_base = true;
  for (const PlannedOutput &out : plan.outputs) {
    int done = kExitOk;
    report_repair(out, installed);
    if (out.kind == kOutputArchive) {
      plat_print("■ Archiving New Node List...");
      bool packed = ArchiveNewNodeList(settings, installed.file.path);
      plat_print("done.\n");
      if (packed) outputs->push_back(output_now(settings, kOutputArchive, out.path, installed));
      done = packed ? kExitOk : kExitNotInstalled;
    } else if (out.kind == kOutputBase) {
      have_base = keep_base(settings, out);
      SurveyFile from{};
      from.first_line = out.from_issue;
      if (have_base) outputs->push_back(output_now(settings, kOutputBase, out.path, from));
      done = have_base ? kExitOk : kExitNotWritten;
    } else if (out.kind == kOutputDiff && have_base) {
      done = make_hub_diff(settings, out, installed.file.path);
      RecordOutput made = output_now(settings, kOutputDiff, out.path, installed);
      made.from_issue = out.from_issue;
      if (done == kExitOk) outputs->push_back(made);
    }
    if (done != kExitOk && (code == kExitOk || code == kExitNothingToDo)) code = done;
  }
  return code;
}

// Deletes what the plan clears now that the list installed is in place,
// once the sync its rename owes is paid: nothing goes before the list is
// on the disk. False, with nothing deleted, when that sync failed.
bool clear_week(const ConfigInfo &settings, const Survey &survey, const Plan &plan,
                const ChainDone &done, const SurveyFile &installed,
                const std::vector<RecordOutput> &outputs, PlatOwedSync *owed) {
  std::string keep;
  for (const RecordOutput &out : outputs)
    if (out.kind == kOutputBase) keep = out.path;
  std::vector<Clearing> clearings = plan_clearing(survey, settings, plan, done.made, installed, keep);
  if (!clearings.empty() && !paid(owed)) return false;
  for (const Clearing &clearing : clearings) remove_cleared(clearing);
  return true;
}

// The outputs the record holds for the installed list that are still
// right: those a run that installs nothing keeps.
std::vector<RecordOutput> outputs_kept(const Survey &survey, const SetupRecord &record) {
  std::vector<RecordOutput> kept;
  for (const RecordOutput &out : record.outputs) {
    bool right = false;
    for (const SurveyOutput &s : survey.outputs)
      if (s.kind == out.kind && s.recorded && s.same_as_recorded && survey.have_installed &&
          out.issue == survey.installed.first_line)
        right = true;
    if (out.kind == kOutputBase)
      right = survey.have_base && survey.base.first_line == out.issue;
    if (right) kept.push_back(out);
  }
  return kept;
}

// Survey, plan, carry out: no stage lists a directory or reads a file to
// decide again what the plan decided. What the run leaves for the record
// goes into week: the list installed once all that goes with it is in
// place, and the outputs as they lie.
int plan_and_run(const ConfigInfo &settings, const char *argument, const SetupRecord &record,
                 Survey *survey, WeekDone *week, PlatOwedSync *owed) {
  if (flag_on(settings.DecompressNodeListsAndDiffs))
    plat_print("■ Extracting Node Lists and Node Diffs...\n");
  survey_week(settings, record, nullptr, argument, survey);
  // A list named on the command line that did not come in ends the run.
  if (survey->argument_code != kExitOk) return survey->argument_code;
  print_arrived(*survey, record.run + 1);
  Plan plan = make_plan(*survey, settings);
  // Until a list is in place with all that goes with it, the record keeps
  // what it held: the next run finishes what this one leaves.
  week->have_now = survey->have_installed && !plan.completes;
  week->now = survey->installed;
  week->outputs = outputs_kept(*survey, record);
  report_plan(*survey, plan);
  if (!plan.collisions.empty() || plan.start == kStartNone) {
    if (plan.collisions.empty()) report_no_start(*survey);
    if (plan.collisions.empty()) clear_set_aside(settings, *survey, plan);
    print_summary(kSummaryStays, survey->have_installed, survey->installed, plan.exit_code);
    return plan.exit_code;
  }
  ChainDone done = carry_out_chain(settings, *survey, &plan, owed);
  week->made = done.made;
  // A chain that failed half way still installs what it made before.
  if (done.ret != kExitOk) plan = stopped_plan(*survey, settings, plan, done.made);
  const SurveyFile *install = list_to_install(*survey, plan, done);
  int code = done.ret != kExitOk ? done.ret : plan.exit_code;
  // The list in place at the end, for the clearing and the last line.
  SurveyFile in_place = survey->installed;
  bool have_in_place = survey->have_installed;
  Summary summary = kSummaryStays;
  if (install != nullptr) {
    bool reissue = plan.install == kInstallReissue ||
                   (survey->have_installed &&
                    compare_dates(install->file.date, survey->installed.file.date) == 0);
    Placed placed = place_outputs(settings, plan, *install, owed);
    if (!placed.outputs.empty()) {
      if (plan.install != kInstallMade)
        plat_print(reissue ? "■ Re-issued node list %s installed.\n"
                           : "■ Full node list %s installed.\n",
                   placed.where);
      in_place = *install;
      copy_text(in_place.file.path, sizeof in_place.file.path, placed.where);
      have_in_place = true;
      summary = placed.code == kExitOk ? kSummaryInstalled : kSummaryUnfinished;
    }
    // The first failure names the week: a nodediff that failed before.
    if (placed.code != kExitOk && code == kExitOk) code = placed.code;
    if (placed.code == kExitOk) {
      week->have_now = true;
      week->now = in_place;
      week->came_as = came_as(*survey, plan, done, *install);
      week->outputs = placed.outputs;
    }
  } else if (done.ret == kExitOk && plan.install == kInstallNothing && survey->have_installed) {
    if (plan.completes)
      plat_print("■ %s was put in place by a run that did not finish; this run finishes it.\n",
                 survey->installed.file.path);
    else if (plan.exit_code == kExitNothingToDo)
      print_nothing_new(*survey);
    std::vector<RecordOutput> outputs = week->outputs;
    code = repair_outputs(settings, *survey, plan, &outputs, code);
    bool whole = code == kExitOk || code == kExitNothingToDo;
    if (plan.completes) summary = whole ? kSummaryInstalled : kSummaryUnfinished;
    if (whole) {
      week->have_now = true;
      week->outputs = outputs;
    }
  } else if (done.ret == kExitOk && plan.exit_code == kExitNothingToDo) {
    print_nothing_new(*survey);
  }
  if (done.ret == kExitOk) report_missing(*survey, plan);
  if (have_in_place && !clear_week(settings, *survey, plan, done, in_place, week->outputs, owed) &&
      (code == kExitOk || code == kExitNothingToDo))
    code = kExitNotWritten;
  clear_set_aside(settings, *survey, plan);
  code = stale_exit_code(plan, code);
  report_stale(*survey, plan, code);
  print_summary(summary, have_in_place, in_place, code);
  return code;
}

}  // namespace

// The record is read once at the start and written whole at the end, also
// after a run that failed (what arrived, arrived), as the run's last step:
// a run stopped before it is finished by the next one. A list made in the
// temp directory whose inputs stay and that nothing is made from is
// renamed without a sync of its own: the record's rename into the same
// directory comes after it, and the one sync after both keeps both. A
// power cut before that sync may keep either rename or neither; the list
// was not yet durable, and its inputs are still there. Without the list,
// the next run makes it again from them: as a week not yet recorded, or,
// where the record's rename was kept, as an installed list that is gone.
// With the list and the old record, the next run finishes the week it
// finds in place.
int run_week(const ConfigInfo &settings, const char *argument) {
  SetupRecord record;
  load_setup_record(settings, &record);
  Survey survey{};
  WeekDone week{};
  PlatOwedSync owed{};
  int code = plan_and_run(settings, argument, record, &survey, &week, &owed);
  week.exit_code = code;
  week.time = plat_clock_seconds();
  // A week that went well but could not be recorded is no success: the
  // next run would take what arrived now for new again.
  char path[kTextSize];
  bool recorded =
      record_path(settings, path) && save_record(path, updated_record(record, survey, week), &owed);
  if (!recorded && (code == kExitOk || code == kExitNothingToDo || code == kExitStale))
    return kExitNotWritten;
  return code;
}
