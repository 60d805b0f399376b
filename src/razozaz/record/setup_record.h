// The record of the setup: what earlier runs saw arrive, kept in the temp
// directory as "razozaz.rec" so that a run can tell a new file from one it
// saw before, and a re-issue from a stale copy, without comparing the
// times that different clocks wrote. A version line, then one
// tab-separated line per entry, then "end" and a hash of all before it;
// read whole at the start,
// written whole (a new file renamed into place) under the run's lock at
// the end. A record that cannot be read is named, and rebuilt.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config_info.h"
#include "issue_order.h"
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
};

struct SetupRecord {
  long long run;  // the number of the last run that wrote it; 0: none yet
  std::vector<RecordFile> files;
  std::vector<RecordIssue> issues;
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
// path holds the old record or the new one. False, after a status line,
// when it cannot be written.
bool save_record(const char *path, const SetupRecord &record);

// The entry of the incoming file at path, or null.
const RecordFile *record_file(const SetupRecord &record, const char *path);

// The entry of the issue with this first line, or null.
const RecordIssue *record_issue(const SetupRecord &record, const std::string &first_line);

// Notes that the issue with this first line arrived then, unless the
// record holds it already: an issue arrives only once.
void note_issue(SetupRecord *record, const std::string &first_line, const ListDate &date,
                const ArrivalOrder &arrived);

// Marks the issue with this first line as installed, and drops the issues
// dated before it, which can never be installed again.
void note_installed(SetupRecord *record, const std::string &first_line, const ListDate &date);

// Hashes the content of the file at path (FNV-1a, 64 bits) into hash;
// false when it cannot be read.
bool hash_file(const char *path, uint64_t *hash);
