// The plan of a run, decided from the survey alone: the starting list,
// the nodediffs to apply in order, what to install, every file the run
// writes or puts right, what to clear, what to report and the exit code
// when every step succeeds. Making it touches no file.
#pragma once

#include <string>
#include <vector>

#include "config_info.h"
#include "survey.h"

// Lists dated further ahead of the clock (or the installed list, when
// that is later) than this are not believed.
constexpr long long kMostDaysAhead = 60;

// Where the chain starts, when not at a list of the temp directory (an
// index of survey.lists).
enum PlanStart {
  kStartNone = -1,       // no list to start from
  kStartInstalled = -2,  // the installed list
  kStartArgument = -3,   // the list named on the command line
};

// What the run installs when every step succeeds.
enum PlanInstall {
  kInstallNothing = 0,
  kInstallMade = 1,     // the list the last nodediff makes
  kInstallFull = 2,     // a full list newer than the installed one
  kInstallReissue = 3,  // the installed day's list, issued again
};

// Why a list of the temp directory is not used this run.
enum SetAside {
  kAsideBadCrc = 0,    // its CRC does not match
  kAsideNoHeader = 1,  // its first line gives no CRC
  kAsideUnreadable = 2,
  kAsideFuture = 3,    // dated further ahead of the clock than a network issues
  kAsideNetwork = 4,   // the list of another network than the installed one
};

struct AsideList {
  int list;  // index in survey.lists
  SetAside why;
};

// A nodediff that no list at hand can take, and the list it needs.
struct MissingDiff {
  int diff;        // index in survey.diffs
  ListDate needs;  // the date of the list it is made for; undated: unknown
};

// The point the chain has reached: the first line and date of a list.
struct ChainPoint {
  std::string first_line;
  ListDate date;
  char name[kTextSize];  // the list's path, for the day plus seven name
};

// Why an output of the installed issue is put right.
enum OutputFault {
  kFaultNone = 0,
  kFaultMissing = 1,   // it is not there
  kFaultEmpty = 2,     // it holds no byte
  kFaultChanged = 3,   // it holds other bytes than were made
  kFaultStale = 4,     // it was made for another issue (last week's list)
  kFaultUnknown = 5,   // the record holds no such output made for the installed issue
};

// Why an output of the installed list, the issue holding the first line
// issue, is not what was made for it; kFaultNone when it is.
OutputFault output_fault(const SurveyOutput &out, const std::string &issue);

// A file the run writes: the list it installs, the archive that holds
// it, the hub's nodediff that makes it.
struct PlannedOutput {
  OutputKind kind;
  std::string path;        // where it goes
  OutputFault fault;       // for an output of the installed list: why it is put right
  bool reissue;            // the hub's nodediff makes a re-issue of the day it starts from;
                           // the list installed replaces the installed issue of its day
  std::string from;        // the hub's nodediff: the list it is made from, where it lies
  std::string from_issue;  // and that list's first line
};

// Two paths that are one file: an output and another output, an input,
// or the installed list, each named with what it is.
struct Collision {
  std::string first, first_what;
  std::string second, second_what;
};

struct Plan {
  int start;                 // an index of survey.lists, or a PlanStart
  std::vector<int> steps;    // indexes of survey.diffs, in order
  bool chain_open;           // what the last step makes shows only once made
  int blocked_diff;          // the next diff, which cannot be read; -1: none
  PlanInstall install;       // kInstallFull and kInstallReissue install the start
  std::vector<AsideList> aside;
  std::vector<MissingDiff> missing;
  bool unpack_failed;        // a failure of survey.failures counts
  int unreadable_code;       // 1 or 2 when an incoming list or nodediff that
                             // counts cannot be read at all; 0 otherwise
  std::vector<int> stale_failures;  // those out of date: a list that arrived later is in place
  int clock_skew;            // days the clock stands past (-: before) the
                             // installed list's date, when far enough to
                             // name; 0 otherwise
  int stale_age;             // the installed list's age in days when that is
                             // more than StaleAfterDays; 0 otherwise
  int stale_after;           // StaleAfterDays
  std::string network;       // the network whose lists are installed, as its
                             // first line names it; empty: any
  int other_network_diff;    // a nodediff of survey.diffs that makes another
                             // network's list, where the chain stops; -1: none
  // The installed list was put in place by a run that did not finish
  // (the record holds another issue as installed); this run finishes it.
  bool completes;
  bool lost_installed;       // the list the record says is installed is gone or empty
  // The hub's nodediff of the installed list that is to be made again but
  // cannot be, as no list holds the issue it is made from: an index of
  // survey.outputs; -1: none.
  int lost_diff;
  // What the last step of an open chain made, once it was applied: the
  // index of that step in steps, the list's date and first line.
  bool have_made;
  int made_step;
  ListDate made_date;
  std::string made_line;
  std::vector<PlannedOutput> outputs;  // what the run writes or puts right
  // The name the list installed takes in the temp directory before it is
  // packed and moved: NewNodeListName as the setting writes it, with its
  // day; empty: it keeps the name it has.
  std::string staged_list;
  std::vector<Collision> collisions;   // outputs that are one file with another
  int exit_code;             // the run's code when every step succeeds
};

// Decides the run from the survey and the settings.
Plan make_plan(const Survey &survey, const ConfigInfo &settings);

// The plan of the rest of the chain once the steps before have made the
// list surveyed as made, the steps of plan so far applied.
Plan continue_plan(const Survey &survey, const ConfigInfo &settings, const Plan &plan,
                   const SurveyFile &made);

// The plan of a chain whose step after the lists made failed: it
// installs the last list made, or else the full list it starts from when
// that is newer than the installed one, with the outputs that go with it.
Plan stopped_plan(const Survey &survey, const ConfigInfo &settings, const Plan &plan,
                  const std::vector<SurveyFile> &made);

// The point of the list where the chain starts.
bool start_point(const Survey &survey, const Plan &plan, ChainPoint *point);

// The surveyed file the chain starts from; null for none.
const SurveyFile *start_file(const Survey &survey, const Plan &plan);

// Why a file is cleared away.
enum ClearWhy {
  kClearStaleDiff = 0,  // a nodediff made for a list older than the installed one
  kClearOlderList = 1,  // a list older than the installed one, or an earlier issue of its day
  kClearCopy = 2,       // a working copy of the installed list
  kClearFarAhead = 3,   // brought in this run, dated too far ahead to install
  kClearNoWeekFile = 4, // brought in this run, named as one but neither a
                        // dated list nor a nodediff
  kClearGoneCopy = 5,   // a copy of an incoming file that is gone
  kClearKeptBase = 6,   // the list the hub's nodediff is made from: moved
                        // into the temp directory, not deleted
  kClearOtherNetwork = 7,  // brought in, the list of another network
};

struct Clearing {
  std::string path;
  ClearWhy why;
  bool working;  // it lies in the temp directory, the run's own working place
  std::string origin;  // a copy's incoming file
};

// The files to delete once the run is over and the list dated installed
// is what is installed: nodediffs made for older lists (DeleteNodeDiffs),
// older lists in the temp directory and at MoveTo (DeleteOldNodeList),
// among the files surveyed and the lists made this run, and the copies in
// the temp directory of incoming files that are gone or of nodediffs out
// of date that this run did not apply. The list at keep (the one the
// hub's nodediff is made from; empty: none) is not deleted: one outside
// the temp directory is moved there instead. Incoming directories,
// undated files and the installed list itself are never in it.
std::vector<Clearing> plan_clearing(const Survey &survey, const ConfigInfo &settings,
                                    const Plan &plan, const std::vector<SurveyFile> &made,
                                    const SurveyFile &installed, const std::string &keep);

// The files that this run brought into the temp directory and set aside
// for good: lists dated too far ahead or of another network, and files
// named as lists or nodediffs that are neither (a member of zeros, a
// text). Nothing while the temp directory is an incoming one, nor a file
// another program holds; what came in stays in its incoming directory.
std::vector<Clearing> plan_set_aside_clearing(const Survey &survey, const ConfigInfo &settings,
                                              const Plan &plan);

// Writes into out the line (without "■ " or line end) that names a clock
// far behind or past the installed list's date; false when plan names
// none, or the line does not fit.
bool clock_skew_line(const Survey &survey, const Plan &plan, char *out, size_t size);

// The age in days of a list dated installed on the day today, when that
// is more than stale_after days (0: never); 0 otherwise, and when either
// date is unknown: a clock behind the list never makes it stale.
int stale_age_of(const ListDate &today, const ListDate &installed, int stale_after);

// The exit code of a run that would end with code: 12 in place of 8 when
// the plan holds the installed list as stale, code otherwise.
int stale_exit_code(const Plan &plan, int code);

// Writes into out the line (without "■ " or line end) that names the
// installed list dated installed as age days old, past stale_after, and
// what to check; false when it does not fit.
bool stale_line(const ListDate &installed, int age, int stale_after, char *out, size_t size);
