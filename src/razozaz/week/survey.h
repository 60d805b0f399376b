// The survey of a week: every list and nodediff at hand and the installed
// list, each read once for what the plan of the run needs.
#pragma once

#include <string>
#include <vector>

#include "config_info.h"
#include "decompress.h"
#include "diff_check.h"
#include "issue_order.h"
#include "setup_record.h"
#include "week_file.h"

// What a list's CRC check said; lists that cannot be installed this run
// are not checked.
enum CrcVerdict {
  kCrcUnchecked = 0,
  kCrcGood = 1,
  kCrcBad = 2,         // the CRCs differ
  kCrcNoHeader = 3,    // the first line lacks "Day number" or " : "
  kCrcUnreadable = 4,  // the list cannot be read
};

// One file of the week as the survey saw it.
struct SurveyFile {
  WeekFile file;           // path, kind, date; readable is false for a held file
  std::string first_line;  // whole, its LF included; empty: none or too long
  long long mtime;         // when its content last changed; -1 unknown
  // When it arrived: a list, when its issue first arrived; a nodediff, when
  // it came in. Issues are ordered by this, never by their file times.
  ArrivalOrder arrived;
  long long size;          // bytes on disk; -1 unknown
  int error;               // why it cannot be read (errno); 0 when it can
  CrcVerdict crc;
  uint16_t embedded_crc;   // the header's CRC and the one calculated, once checked
  uint16_t calculated_crc;
  // Of a nodediff: the first line of the list it makes, when its script
  // shows it (an "A" command first, or a "C" after "D"s on a list at hand).
  bool makes_known;
  std::string makes_line;
  ListDate makes;
  // When its script copies the list's line first: how many lines of the
  // list come before that line.
  bool makes_from_list;
  long long makes_skip;
  // The incoming file it came from (itself, or the archive that held it),
  // this run or, as the record says, an earlier one; empty: none known.
  std::string origin;
  bool came_in;  // it came in this run
};

// An incoming file that could not be unpacked or copied, and when it
// arrived.
struct SurveyFailure {
  std::string incoming;
  ArrivalOrder arrived;
  bool not_written;    // its copy could not be written into the temp directory
  FailureCause cause;  // not read at all (a list's or a nodediff's), or its
                       // archiver's program is not installed
};

// An incoming file the unpack stage found, with what the record knows of
// it: brought in this run, or known and unchanged; when its bytes first
// arrived.
struct SurveyIncoming {
  IncomingSeen seen;
  uint64_t hash;          // of its bytes, when brought in (0 when unreadable)
  ArrivalOrder arrived;   // this run, or when the same bytes first came
  bool new_arrival;       // it arrived in this run
};

// An output of the installed issue as the disk and the record show it.
struct SurveyOutput {
  OutputKind kind;
  std::string path;       // where it lies, or is to lie
  bool recorded;          // the record holds it for the installed issue
  RecordOutput record;    // as the record holds it
  bool exists;            // a regular file lies at path
  long long size;
  long long mtime;
  bool same_as_recorded;  // the same bytes as the record says (size, time or hash)
};

// Everything the plan is made from.
struct Survey {
  std::vector<SurveyFile> lists;  // the temp directory's lists, by name
  std::vector<SurveyFile> diffs;  // the temp directory's nodediffs, by name
  // Files of the temp directory named for one kind that hold the other or
  // neither (a member of zeros under a nodediff's name): used for nothing.
  std::vector<SurveyFile> strays;
  bool have_installed;
  SurveyFile installed;           // the installed list; valid when have_installed
  int installed_in_temp;          // its index in lists when it lies there, else -1
  std::vector<SurveyFile> destination;  // every list at MoveTo, when moving
  ListDate today;                 // the clock's year and day; undated: unknown
  bool have_argument;
  SurveyFile argument;            // the list named on the command line
  int argument_code;              // 0, or the exit code of a list named that could not come in
  std::vector<SurveyFailure> failures;  // incoming files that did not come in
  // What the record knew at the start: its run, the issue installed last,
  // and the incoming files it held that are no longer found.
  long long record_run;
  bool have_recorded_installed;
  RecordIssue recorded_installed;
  std::vector<std::string> gone_incoming;
  std::vector<SurveyIncoming> incoming;  // every incoming file found
  std::vector<Arrival> arrivals;         // what came into the temp directory, in order
  std::vector<RecordFile> entries;       // the record's entries of them as the run leaves them
  std::vector<SurveyOutput> outputs;     // the installed list, the archive and the hub's
                                         // nodediff, when made
  // The hub's nodediff the record holds, whichever issue it made: where it
  // lies and the first line of the list it makes; empty: none.
  std::string hub_diff_path;
  std::string hub_diff_makes;
  bool have_base;                        // the list kept for the hub's nodediff
  SurveyFile base;
};

// Surveys the week as a run sees it before it plans: the installed list,
// the outputs made for it, the new or changed incoming files brought into
// into (the temp directory, or --check's scratch directory; null: the
// temp directory), the list named on the command line (argument, or null)
// copied there, and every list and nodediff of the temp directory and of
// into, each read once; with what the record says of each. Only files of
// into change.
void survey_week(const ConfigInfo &settings, const SetupRecord &record, const char *into,
                 const char *argument, Survey *survey);

// Surveys what the setup holds, and nothing that arrived: the installed
// list and the outputs made for it, held against the record, and the
// clock's day. Nothing is brought in, made or written.
void survey_setup(const ConfigInfo &settings, const SetupRecord &record, Survey *survey);

// Reads one file's kind, date, first line, time and size; for a nodediff
// also what it makes when its script shows that without a list.
void survey_file(const char *path, int32_t time_out, SurveyFile *out);

// Checks the CRC of the list into its verdict.
void survey_crc(SurveyFile *list, int32_t time_out);

// The issue a surveyed list holds, as the order of issues sees it.
inline IssueKey issue_of(const SurveyFile &f) {
  return IssueKey{&f.file.date, &f.first_line, f.size, f.arrived};
}

// The order of issues (issue_order.h) of surveyed lists.
inline bool later_issue(const SurveyFile &a, const SurveyFile &b) {
  return later_issue(issue_of(a), issue_of(b));
}
inline bool may_follow(const SurveyFile &list, const SurveyFile &installed) {
  return may_follow(issue_of(list), issue_of(installed));
}
inline bool same_issue(const SurveyFile &a, const SurveyFile &b) {
  return same_issue(issue_of(a), issue_of(b));
}
inline bool superseded(const SurveyFile &list, const SurveyFile &installed) {
  return superseded(issue_of(list), issue_of(installed));
}

// Names the file as it arrived into out: the incoming file it came as,
// "<name> from <archive>" for an archive's member, or its own path.
void arrived_as(const SurveyFile &file, std::string *out);

// The CRC that a file's first line carries for its list, as "CRC 01234",
// or "no CRC" when it carries none.
std::string crc_named(const SurveyFile &file);


