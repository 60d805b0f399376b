// The record of the setup: what earlier runs saw arrive and what they
// made, kept in the temp directory as "razozaz.rec" so that a run can tell
// a new file from one it saw before, and a re-issue from a stale copy,
// without comparing the times that different clocks wrote; and so that it
// can hold the outputs of the installed issue against the disk and put
// right what a stopped run left. A version line, then one tab-separated
// line per entry, then "end" and a hash of all before it; read whole at
// the start, written whole (a new file renamed into place) under the run's
// lock at the end, as the last step of the run. A record that cannot be
// read is named, and rebuilt.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config_info.h"
#include "content_hash.h"
#include "issue_order.h"
#include "replace.h"
#include "week_file.h"

// A file that an incoming file held (an archive's member, or the plain
// file itself): its name, kind, header date, first line, CRC verdict (a
// CrcVerdict) and a hash of its content.
struct RecordMember {
  std::string name;
  WeekFileKind kind;
  ListDate date;
  int crc;
  uint64_t hash;
  std::string first_line;
};

// An incoming file as it was when it was last brought in.
struct RecordFile {
  std::string path;
  long long size;
  long long mtime;
  uint64_t hash;
  ArrivalOrder arrived;
  bool failed;  // it could not be unpacked or copied
  std::vector<RecordMember> members;
};

// An issue of a list: known by its first line, which carries its date and
// the CRC of its body.
struct RecordIssue {
  std::string first_line;
  ListDate date;
  ArrivalOrder arrived;
  bool installed;
  long long seen;  // the clock's seconds when the run that first saw it ended; 0: unknown
};

// One of the last issues installed, oldest first: when each arrived and
// was installed, and the name it came as, from which the network's habit
// (weekly, daily) and the name of its next nodediff are told.
struct RecordInstall {
  std::string first_line;
  ListDate date;
  std::string came_as;       // the nodediff that made it, or the list itself: its file name
  long long arrived_run;     // the run that first saw it
  long long arrived_time;    // the clock's seconds at the end of that run; 0: unknown
  long long installed_run;   // 0: installed before the record kept installs
  long long installed_time;  // 0: unknown
};

// The most installs the record keeps: enough to tell a network's habit.
constexpr size_t kMostInstalls = 8;

// What a run made for the issue it installed.
enum OutputKind {
  kOutputList = 0,     // the installed list
  kOutputArchive = 1,  // the archive that holds it
  kOutputDiff = 2,     // the hub's nodediff that makes it
  kOutputBase = 3,     // the copy of the list that nodediff is made from
};

// One output as the run that made it left it: where, its size, time and
// hash, and the issue it holds (the list's first line).
struct RecordOutput {
  OutputKind kind;
  std::string path;
  long long size;
  long long mtime;
  uint64_t hash;
  std::string issue;
  std::string member;      // an archive's member: its name and hash
  uint64_t member_hash;
  std::string from_issue;  // a nodediff: the first line of the list it is made for
};

struct SetupRecord {
  long long run;  // the number of the last run that wrote it; 0: none yet
  std::vector<RecordFile> files;
  std::vector<RecordIssue> issues;
  std::vector<RecordOutput> outputs;  // what was made for the installed issue
  std::vector<RecordInstall> installs;  // the last issues installed, oldest first
  long long last_time;  // when the last run wrote it (the clock's seconds); 0: unknown
  int last_code;        // the exit code that run ended with
};

// What loading found.
enum RecordLoad {
  kRecordRead = 0,
  kRecordMissing = 1,
  kRecordDamaged = 2,  // cut short, garbled or of another version
};

// Writes the record's path, the temp directory + "razozaz.rec", into out
// (255 bytes); false when it does not fit.
bool record_path(const ConfigInfo &settings, char *out);

// Reads the record at path into record; an empty record unless it was read
// whole.
RecordLoad load_record(const char *path, SetupRecord *record);

// Loads the record of the setup, naming in one line a record that is
// damaged (and, in the log alone, one that is missing); an empty record
// unless it was read whole.
RecordLoad load_setup_record(const ConfigInfo &settings, SetupRecord *record);

// Writes the record whole to path: a new file renamed into place, so that
// path holds the old record or the new one. The one sync of its directory
// after the rename also keeps what owed (null: nothing) owes there; a sync
// owed elsewhere is paid too. False, after a status line, when it cannot
// be written; a file put in place before whose sync failed is named too.
bool save_record(const char *path, const SetupRecord &record, PlatOwedSync *owed);

// The entry of the incoming file of key, or null.
const RecordFile *record_file(const SetupRecord &record, const char *path);

// The entry of the issue with this first line, or null.
const RecordIssue *record_issue(const SetupRecord &record, const std::string &first_line);

// The issue the record holds as installed last, or null.
const RecordIssue *installed_issue(const SetupRecord &record);

// The output of kind the record holds, or null.
const RecordOutput *record_output(const SetupRecord &record, OutputKind kind);

// Notes that the issue with this first line arrived then, seen by a run
// that ended at the clock's seconds seen, unless the record holds it
// already: an issue arrives only once.
void note_issue(SetupRecord *record, const std::string &first_line, const ListDate &date,
                const ArrivalOrder &arrived, long long seen);

// Marks the issue with this first line as the one installed (and no other
// as installed), and drops the issues dated before it, which can never be
// installed again.
void note_installed(SetupRecord *record, const std::string &first_line, const ListDate &date);

// Adds the install to the last issues installed, unless the last one is
// that issue already, and keeps the last kMostInstalls of them.
void note_install(SetupRecord *record, const RecordInstall &install);

