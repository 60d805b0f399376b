#include "arrivals.h"

#include <string>

#include "console.h"
#include "fs.h"
#include "path.h"
#include "path_key.h"
#include "record_key.h"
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
std::string arrived_line(const RecordFile &file, const std::string &path) {
  std::string line = "■ Arrived: " + path;
  if (file.failed) return line + ", which did not come in.";
  if (file.members.empty()) return line + ", holding nothing taken.";
  char name[kTextSize];
  const RecordMember &only = file.members.front();
  if (file.members.size() == 1 && plat_file_part(path.c_str(), name, sizeof name) &&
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
    if (done_with) known.push_back({file.path, file.size, file.mtime, file.hash});
  }
  return known;
}

std::vector<SurveyIncoming> incoming_facts(const SetupRecord &record,
                                           const std::vector<IncomingSeen> &seen) {
  std::vector<SurveyIncoming> facts;
  for (const IncomingSeen &s : seen) {
    const RecordFile *old = record_file(record, s.key.c_str());
    SurveyIncoming fact{s, 0, ArrivalOrder{record.run + 1, s.mtime}, true};
    if (!s.brought_in && old != nullptr) {
      // Left alone, it stays as it came in last: a file that failed then
      // still did not come in.
      fact.seen.failed = old->failed;
      fact.hash = old->hash;
      fact.arrived = old->arrived;
      fact.new_arrival = false;
    } else {
      hash_file(s.path.c_str(), &fact.hash);
      // The same bytes again (a copy hatched anew) arrived when they first did.
      if (old != nullptr && old->hash == fact.hash) {
        fact.arrived = old->arrived;
        fact.new_arrival = false;
      }
    }
    facts.push_back(fact);
  }
  return facts;
}

std::vector<std::string> gone_incoming(const ConfigInfo &settings, const SetupRecord &record,
                                       const std::vector<IncomingSeen> &seen) {
  std::vector<std::string> gone;
  for (const RecordFile &file : record.files) {
    bool found = false;
    for (const IncomingSeen &s : seen)
      if (plat_same_key(s.key.c_str(), file.path.c_str())) found = true;
    if (!found) gone.push_back(record_key_path(settings, file.path));
  }
  return gone;
}

void note_origins(const std::vector<Arrival> &arrivals, std::vector<SurveyFile> *files) {
  for (SurveyFile &f : *files) {
    char name[kTextSize];
    if (!plat_file_part(f.file.path, name, sizeof name)) continue;
    for (size_t i = arrivals.size(); i-- > 0;)
      if (equal_nocase(arrivals[i].name, name)) {
        f.origin = arrivals[i].incoming;
        f.came_in = true;
        break;
      }
  }
}

void note_recorded_origins(const ConfigInfo &settings, const SetupRecord &record,
                           std::vector<SurveyFile> *files) {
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
    if (holder != nullptr) f.origin = record_key_path(settings, holder->path);
  }
}

void survey_failures(const std::vector<UnpackFailure> &failures, Survey *survey) {
  survey->failures.clear();
  for (const SurveyIncoming &in : survey->incoming) {
    if (!in.seen.failed) continue;
    bool not_written = false;
    for (const UnpackFailure &f : failures)
      if (in.seen.path == f.incoming) not_written = f.not_written;
    survey->failures.push_back({in.seen.path, in.arrived, not_written, in.seen.cause});
  }
}

std::vector<RecordFile> incoming_entries(const SetupRecord &record, const Survey &survey) {
  std::vector<RecordFile> entries;
  for (const SurveyIncoming &in : survey.incoming) {
    const RecordFile *old = record_file(record, in.seen.key.c_str());
    if (!in.seen.brought_in) {
      // A file touched but unchanged keeps its entry, under its new time.
      if (old != nullptr) entries.push_back(*old);
      if (old != nullptr) entries.back().mtime = in.seen.mtime;
      continue;
    }
    RecordFile file{in.seen.key, in.seen.size, in.seen.mtime, in.hash, in.arrived,
                    in.seen.failed, {}};
    for (const Arrival &a : survey.arrivals) {
      if (in.seen.path != a.incoming) continue;
      RecordMember m{a.name, kWeekList, {}, kCrcUnchecked, 0, ""};
      const SurveyFile *f = surveyed(survey, m.name);
      if (f != nullptr) {
        m.kind = f->file.kind;
        m.date = ListDate{f->file.date.dated, f->file.date.year, f->file.date.day, 0};
        m.first_line = f->first_line;
        m.crc = f->crc;
        hash_file(f->file.path, &m.hash);
      }
      file.members.push_back(m);
    }
    entries.push_back(file);
  }
  return entries;
}

void print_arrived(const Survey &survey, long long run) {
  // A file tried again (one that failed, the same bytes) is no news.
  for (const RecordFile &file : survey.entries) {
    if (file.arrived.run != run) continue;
    std::string path = file.path;
    for (const SurveyIncoming &in : survey.incoming)
      if (plat_same_key(in.seen.key.c_str(), file.path.c_str())) path = in.seen.path;
    plat_print("%s\n", arrived_line(file, path).c_str());
  }
}
