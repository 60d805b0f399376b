#include "incoming_record.h"

#include <string>

#include "console.h"
#include "fs.h"
#include "path.h"
#include "text.h"

namespace {

// Tells whether a file that an incoming file held is out of date beside
// the installed list: made for or dated before it, or of its day the
// installed issue itself or one that arrived before it.
bool out_of_date(const SetupRecord &record, const Survey &survey, const RecordMember &member) {
  if (!survey.have_installed || !member.date.dated) return false;
  int c = compare_dates(member.date, survey.installed.file.date);
  if (c != 0 || member.kind != kWeekList) return c < 0;
  if (member.first_line == survey.installed.first_line) return true;
  const RecordIssue *issue = record_issue(record, member.first_line);
  return issue != nullptr &&
         superseded(IssueKey{&member.date, &member.first_line, -1, issue->arrived},
                    issue_of(survey.installed));
}

// Tells whether a file of the name lies in the temp directory.
bool lies_in_temp(const ConfigInfo &settings, const std::string &name) {
  char path[kTextSize];
  return format_text(path, sizeof path, "%s%s", settings.TempDirectory, name.c_str()) &&
         plat_file_exists(path);
}

// The surveyed file of the temp directory named name, or null.
const SurveyFile *surveyed(const Survey &survey, const std::string &name) {
  char part[kTextSize];
  for (const std::vector<SurveyFile> *files : {&survey.lists, &survey.diffs})
    for (const SurveyFile &f : *files)
      if (plat_file_part(f.file.path, part, sizeof part) && equal_nocase(part, name.c_str()))
        return &f;
  return nullptr;
}

// What a file held is, in words, for the log.
std::string described(const RecordMember &m) {
  if (!m.date.dated) return "with no date in its first line";
  std::string date = "day " + std::to_string(m.date.day) + " of " + std::to_string(m.date.year);
  if (m.kind == kWeekDiff) return "a nodediff for the list of " + date;
  const char *crc = m.crc == kCrcGood        ? ", CRC matches"
                    : m.crc == kCrcUnchecked ? ""
                                             : ", not intact";
  return "the list of " + date + crc;
}

// The log's line for an incoming file brought in: what it held.
std::string arrived_line(const RecordFile &file) {
  std::string line = "■ Arrived: " + file.path;
  if (file.failed) return line + ", which did not come in.";
  if (file.members.empty()) return line + ", holding nothing taken.";
  char name[kTextSize];
  const RecordMember &only = file.members.front();
  if (file.members.size() == 1 && plat_file_part(file.path.c_str(), name, sizeof name) &&
      equal_nocase(name, only.name.c_str()))
    return line + ", " + described(only) + ".";
  for (size_t i = 0; i < file.members.size(); ++i)
    line += (i == 0 ? ", holding " : "; ") + file.members[i].name + ", " +
            described(file.members[i]);
  return line + ".";
}

}  // namespace

std::vector<KnownIncoming> known_incoming(const ConfigInfo &settings, const SetupRecord &record,
                                          const Survey &survey) {
  std::vector<KnownIncoming> known;
  for (const RecordFile &file : record.files) {
    bool done_with = !file.failed;
    if (file.failed)
      done_with = survey.have_installed &&
                  compare_arrivals(file.arrived, survey.installed.arrived) < 0;
    // A member without a date (no list or nodediff, set aside and cleared)
    // never becomes one while its file is unchanged: it is not brought in
    // again to be cleared again every week.
    for (const RecordMember &member : file.members)
      if (member.date.dated && !lies_in_temp(settings, member.name) &&
          !out_of_date(record, survey, member))
        done_with = false;
    if (done_with) known.push_back({file.path, file.size, file.mtime});
  }
  return known;
}

void note_incoming(const std::vector<IncomingSeen> &seen, const std::vector<Arrival> &arrivals,
                   SetupRecord *record) {
  std::vector<RecordFile> files;
  for (const IncomingSeen &s : seen) {
    const RecordFile *old = record_file(*record, s.path.c_str());
    if (!s.brought_in) {
      if (old != nullptr) files.push_back(*old);
      continue;
    }
    RecordFile file{s.path, s.size, s.mtime, 0, ArrivalOrder{record->run + 1, s.mtime},
                    s.failed, {}};
    hash_file(s.path.c_str(), &file.hash);
    // The same bytes again (a copy hatched anew) arrived when they first did.
    if (old != nullptr && old->hash == file.hash) file.arrived = old->arrived;
    for (const Arrival &a : arrivals)
      if (s.path == a.incoming)
        file.members.push_back({a.name, kWeekList, {}, kCrcUnchecked, 0, ""});
    files.push_back(file);
  }
  record->files = files;
}

void note_origins(const std::vector<Arrival> &arrivals, std::vector<SurveyFile> *files) {
  for (SurveyFile &f : *files) {
    char name[kTextSize];
    if (!plat_file_part(f.file.path, name, sizeof name)) continue;
    for (size_t i = arrivals.size(); i-- > 0;)
      if (equal_nocase(arrivals[i].name, name)) {
        f.origin = arrivals[i].incoming;
        break;
      }
  }
}

void note_recorded_origins(const SetupRecord &record, std::vector<SurveyFile> *files) {
  for (SurveyFile &f : *files) {
    char name[kTextSize];
    if (!f.origin.empty() || f.first_line.empty() ||
        !plat_file_part(f.file.path, name, sizeof name))
      continue;
    const RecordFile *holder = nullptr;
    for (const RecordFile &file : record.files)
      for (const RecordMember &m : file.members)
        if (equal_nocase(m.name.c_str(), name) && m.first_line == f.first_line &&
            (holder == nullptr || compare_arrivals(file.arrived, holder->arrived) > 0))
          holder = &file;
    if (holder != nullptr) f.origin = holder->path;
  }
}

void survey_failures(const SetupRecord &record, const std::vector<IncomingSeen> &seen,
                     Survey *survey) {
  survey->failures.clear();
  for (const IncomingSeen &s : seen) {
    const RecordFile *file = record_file(record, s.path.c_str());
    if (file != nullptr && file->failed) survey->failures.push_back({s.path, file->arrived});
  }
}

void note_members(const Survey &survey, const std::vector<IncomingSeen> &seen,
                  SetupRecord *record) {
  for (RecordFile &file : record->files) {
    bool brought_in = false;
    for (const IncomingSeen &s : seen)
      if (s.brought_in && s.path == file.path) brought_in = true;
    if (!brought_in) continue;
    for (RecordMember &m : file.members) {
      const SurveyFile *f = surveyed(survey, m.name);
      if (f == nullptr) continue;
      m.kind = f->file.kind;
      m.date = ListDate{f->file.date.dated, f->file.date.year, f->file.date.day, 0};
      m.first_line = f->first_line;
      m.crc = f->crc;
      hash_file(f->file.path, &m.hash);
    }
    // A file tried again (one that failed, the same bytes) is no news.
    if (file.arrived.run == record->run + 1) plat_print("%s\n", arrived_line(file).c_str());
  }
}

void remember_issues(const Survey &survey, const std::vector<SurveyFile> &made,
                     const SurveyFile *now, SetupRecord *record) {
  std::vector<const SurveyFile *> seen;
  if (survey.have_installed) seen.push_back(&survey.installed);
  if (survey.have_argument) seen.push_back(&survey.argument);
  for (const SurveyFile &list : survey.lists) seen.push_back(&list);
  for (const SurveyFile &list : made) seen.push_back(&list);
  for (const SurveyFile *list : seen)
    if (list->file.readable && list->file.kind == kWeekList)
      note_issue(record, list->first_line, list->file.date, list->arrived);
  if (now != nullptr) note_installed(record, now->first_line, now->file.date);
}
