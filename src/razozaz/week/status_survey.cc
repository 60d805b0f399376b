#include "status_survey.h"

#include "decompress.h"
#include "exit_codes.h"
#include "issue_order.h"
#include "nlnames.h"
#include "run_lock.h"

namespace {

// Tells whether the record holds the incoming file as it lies: its size
// and time, or its size and bytes (a file touched, not changed), as the
// unpack stage tells a file it need not bring in again.
bool known_now(const IncomingSeen &seen, const RecordFile *file) {
  if (file == nullptr || seen.size < 0 || seen.size != file->size) return false;
  uint64_t hash = 0;
  return seen.mtime == file->mtime || (hash_file(seen.path.c_str(), &hash) && hash == file->hash);
}

// Tells whether a list an incoming file held is out of date beside the
// installed list: dated before it, or the installed issue itself, or of
// its day an issue that arrived before it.
bool behind_installed(const SetupStatus &status, const RecordMember &m) {
  const Survey &survey = status.survey;
  if (!survey.have_installed) return false;
  int c = compare_dates(m.date, survey.installed.file.date);
  if (c != 0) return c < 0;
  if (m.first_line == survey.installed.first_line) return true;
  const RecordIssue *issue = record_issue(status.record, m.first_line);
  return issue != nullptr && compare_arrivals(issue->arrived, survey.installed.arrived) < 0;
}

// Why the run set aside a list that an incoming file held, as the record
// and the plan's rules tell it; empty when it did not, or when the list
// is out of date.
std::string aside_why(const SetupStatus &status, const RecordMember &m) {
  if (m.kind != kWeekList || !m.date.dated || behind_installed(status, m)) return "";
  if (m.crc == kCrcBad) return "its CRC does not match";
  if (m.crc == kCrcNoHeader) return "its first line gives no CRC";
  if (m.crc == kCrcUnreadable) return "it could not be read";
  const Survey &survey = status.survey;
  long long newest = survey.today.dated ? day_count(survey.today.year, survey.today.day) : 0;
  if (survey.have_installed) {
    const ListDate &installed = survey.installed.file.date;
    long long day = day_count(installed.year, installed.day);
    if (day > newest) newest = day;
  }
  if (newest > 0 && day_count(m.date.year, m.date.day) - newest > kMostDaysAhead)
    return "it is dated more than 60 days ahead of the clock";
  std::string network;
  const std::string &ours = status.plan.network;
  if (!ours.empty() && network_of(m.first_line, &network) && network != ours)
    return "it is the list of " + network + ", not of " + ours;
  return "";
}

// Reads the incoming directories: each file found, what the record knows
// of it, and the lists it brought that were set aside.
void read_incoming(const ConfigInfo &settings, SetupStatus *status) {
  const Survey &survey = status->survey;
  for (const IncomingSeen &seen : find_incoming(settings)) {
    const RecordFile *file = record_file(status->record, seen.key.c_str());
    StatusIncoming in{seen.path, known_now(seen, file), false, false};
    if (!in.known) {
      status->incoming.push_back(in);
      continue;
    }
    in.failed = file->failed;
    in.out_of_date = in.failed && survey.have_installed &&
                     compare_arrivals(file->arrived, survey.installed.arrived) < 0;
    status->incoming.push_back(in);
    for (const RecordMember &m : file->members) {
      std::string why = aside_why(*status, m);
      if (!why.empty()) status->aside.push_back({m.name, seen.path, m.date, why});
    }
  }
}

// Where the installed issue arrived and was installed: the record's
// install of it, or, from a record that kept no installs, its arrival.
void read_install(SetupStatus *status) {
  const SurveyFile &installed = status->survey.installed;
  for (const RecordInstall &install : status->record.installs)
    if (install.first_line == installed.first_line) {
      status->have_install = true;
      status->install = install;
    }
  const RecordIssue *issue = record_issue(status->record, installed.first_line);
  if (status->have_install || issue == nullptr) return;
  status->have_install = true;
  status->install = RecordInstall{installed.first_line, installed.file.date, "",
                                  issue->arrived.run, issue->seen, 0, 0};
}

// Adds the outputs that the plan makes for the installed list and the
// survey found none of: those a run that did not finish never made.
void add_unmade(SetupStatus *status) {
  for (const PlannedOutput &planned : status->plan.outputs) {
    if (planned.kind != kOutputArchive && planned.kind != kOutputDiff) continue;
    bool listed = false;
    for (const StatusOutput &out : status->outputs)
      listed = listed || (out.kind == planned.kind && out.path == planned.path);
    if (!listed)
      status->outputs.push_back(
          {planned.kind, planned.path, status->survey.installed.file.date, planned.fault});
  }
}

// Tells whether an output is not what was made for the installed list;
// one the record does not know is made again by the next run, unasked.
bool output_wrong(const StatusOutput &out) {
  return out.fault != kFaultNone && out.fault != kFaultUnknown;
}

// Finds the first trouble, from what the disk shows now to what the last
// run said, and the exit code that names it.
void judge(SetupStatus *s) {
  bool wrong_output = false;
  for (const StatusOutput &out : s->outputs) wrong_output = wrong_output || output_wrong(out);
  bool unpack_failed = false;
  for (const StatusIncoming &in : s->incoming)
    unpack_failed = unpack_failed || (in.failed && !in.out_of_date);
  // What the disk shows decides 1 and 10 now; the last run's other
  // failures stand until a run ends otherwise.
  int last = s->record.last_time != 0 ? s->record.last_code : kExitOk;
  bool last_failed = last != kExitOk && last != kExitNothingToDo && last != kExitStale &&
                     last != kExitNoList && last != kExitUnpackFailed;
  const SurveyFile &installed = s->survey.installed;
  const struct {
    bool found;
    StatusTrouble trouble;
    int code;
  } order[] = {
      {s->lock != kExitOk, kTroubleLock, s->lock},
      {!s->plan.collisions.empty(), kTroubleCollision, kExitNoIni},
      {!s->survey.have_installed && !s->plan.lost_installed, kTroubleNoList, kExitNoList},
      {s->plan.lost_installed, kTroubleLost, kExitNoList},
      {installed.crc == kCrcUnreadable, kTroubleUnreadable, kExitNoList},
      {installed.crc != kCrcGood, kTroubleBadCrc, kExitBadCrc},
      {s->plan.completes, kTroubleUnfinished, kExitNotInstalled},
      {wrong_output, kTroubleOutput, kExitNotInstalled},
      {unpack_failed, kTroubleUnpack, kExitUnpackFailed},
      {last_failed, kTroubleLastRun, last},
      {s->plan.stale_age > 0, kTroubleStale, kExitStale},
  };
  s->trouble = kTroubleNone;
  s->code = kExitOk;
  for (const auto &o : order)
    if (o.found) {
      s->trouble = o.trouble;
      s->code = o.code;
      return;
    }
}

}  // namespace

// The survey of the setup alone, and the plan of a week in which nothing
// arrives, decide what stands: the plan holds the installed list's
// outputs against the record, and its age against StaleAfterDays.
void read_status(const ConfigInfo &settings, SetupStatus *status) {
  *status = SetupStatus{};
  char path[kTextSize];
  status->loaded = record_path(settings, path) ? load_record(path, &status->record) : kRecordDamaged;
  survey_setup(settings, status->record, &status->survey);
  Survey &survey = status->survey;
  if (survey.have_installed && survey.installed.file.readable)
    survey_crc(&survey.installed, settings.SharedFileTimeOut);
  else if (survey.have_installed)
    survey.installed.crc = kCrcUnreadable;
  status->plan = make_plan(survey, settings);
  if (survey.have_installed) {
    read_install(status);
    const ListDate &date = survey.installed.file.date;
    if (survey.today.dated)
      status->age = static_cast<int>(day_count(survey.today.year, survey.today.day) -
                                     day_count(date.year, date.day));
    for (const SurveyOutput &out : survey.outputs) {
      if (out.kind != kOutputArchive && out.kind != kOutputDiff) continue;
      ListDate holds{false, 0, 0, 0};
      int16_t day = 0, year = 0;
      if (out.recorded && parse_nl_day(out.record.issue.c_str(), day, year) == 0)
        holds = ListDate{true, year, day, 0};
      status->outputs.push_back(
          {out.kind, out.path, holds, output_fault(out, survey.installed.first_line)});
    }
    // What a run that did not finish left unmade, the next run makes.
    if (status->plan.completes) add_unmade(status);
  }
  status->next = next_issue(status->record.installs, settings.NodeDiffName);
  status->unpacking = flag_on(settings.DecompressNodeListsAndDiffs);
  if (status->unpacking) read_incoming(settings, status);
  status->lock = probe_run_lock(settings, &status->holder);
  judge(status);
}
