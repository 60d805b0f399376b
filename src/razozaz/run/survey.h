// The survey of a week: every list and nodediff at hand and the installed
// list, each read once for what the plan of the run needs.
#pragma once

#include <string>
#include <vector>

#include "config_info.h"
#include "diff_check.h"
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
  long long size;          // bytes on disk; -1 unknown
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
  // The incoming file it came from this run (itself, or the archive that
  // held it); empty when it did not arrive this run.
  std::string origin;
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
};

// Reads the installed list into survey: with moving on, the newest dated
// list at MoveTo (NewName there too when renaming); otherwise the newest
// dated list of the temp directory. Of lists of one date the one that
// changed last. Done before anything is unpacked.
void survey_installed(const ConfigInfo &settings, Survey *survey);

// Reads the temp directory's lists and nodediffs into survey, a held file
// waited for once; checks the CRC of every list that could be installed
// (newer than the installed one, or of its date and another issue) and
// reads what each nodediff makes. The installed list must be surveyed.
void survey_week(const ConfigInfo &settings, Survey *survey);

// Collects the temp directory's files of both base names, each read once.
void survey_temp_files(const ConfigInfo &settings, std::vector<SurveyFile> *files);

// Sorts files into the survey's lists and nodediffs, then makes the checks
// of survey_week; the installed list must be surveyed.
void survey_classify(const ConfigInfo &settings, Survey *survey,
                     const std::vector<SurveyFile> &files);

// Reads the list named on the command line into survey->argument; false
// when it cannot be read.
bool survey_argument(const char *path, Survey *survey);

// Reads one file's kind, date, first line, time and size; for a nodediff
// also what it makes when its script shows that without a list.
void survey_file(const char *path, SurveyFile *out);

// Checks the CRC of the list into its verdict.
void survey_crc(SurveyFile *list);

// Tells whether a is a later issue than b: a newer date, or of one date,
// the one whose content changed last (a network's re-issue arrives later).
bool later_issue(const SurveyFile &a, const SurveyFile &b);

// Tells whether the list may take the place of the installed one: it is
// newer, or of its date another issue that changed later (a re-issue).
bool may_follow(const SurveyFile &list, const SurveyFile &installed);

// Tells whether two surveyed lists are one issue: the same first line and
// the same size.
bool same_issue(const SurveyFile &a, const SurveyFile &b);
