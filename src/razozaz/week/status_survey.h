// What --status reads of a setup, from the record and the disk alone: the
// installed list and what goes with it, how the last run ended, what the
// network is expected to send next and what lies in the incoming
// directories. No lock is held, nothing is written, unpacked or run, and
// the exit code that names the first trouble is decided.
#pragma once

#include <string>
#include <vector>

#include "config_info.h"
#include "next_issue.h"
#include "plan.h"
#include "setup_record.h"
#include "survey.h"

// An output of the installed list and how it stands.
struct StatusOutput {
  OutputKind kind;  // kOutputArchive or kOutputDiff
  std::string path;
  ListDate holds;      // the date of the list it was made for, as the record holds it;
                       // undated: unknown
  OutputFault fault;
};

// An incoming file as it lies, beside what the record says of it.
struct StatusIncoming {
  std::string path;
  bool known;        // the record holds it as it lies now: no run brings it in again
  bool failed;       // known, and it did not come in (an archive that did not unpack)
  bool out_of_date;  // failed, and a list that arrived after it is installed
};

// A list that an incoming file brought and the run set aside, not out of
// date beside the installed list.
struct StatusAside {
  std::string name;
  std::string incoming;
  ListDate date;
  std::string why;
};

// The first trouble the status finds, in the order they are looked for.
enum StatusTrouble {
  kTroubleNone = 0,
  kTroubleLock,        // another run holds the lock, or it cannot be used
  kTroubleCollision,   // two outputs of the plan are one file
  kTroubleNoList,      // no list is installed
  kTroubleLost,        // the list the record holds as installed is gone or empty
  kTroubleUnreadable,  // the installed list cannot be read
  kTroubleBadCrc,      // the installed list fails its CRC check
  kTroubleUnfinished,  // a run that did not finish put the installed list in place
  kTroubleOutput,      // an output is not what was made for the installed list
  kTroubleUnpack,      // an incoming file did not unpack, and it is not out of date
  kTroubleLastRun,     // the last run ended with another failure
  kTroubleStale,       // nothing new, for longer than StaleAfterDays
};

struct SetupStatus {
  RecordLoad loaded;
  SetupRecord record;
  Survey survey;  // the installed list, its CRC checked, and its outputs
  Plan plan;      // the plan of a week in which nothing arrives
  bool have_install;
  RecordInstall install;  // when the installed issue arrived and was installed
  int age;                // the installed list's age in days; valid when today is dated
  std::vector<StatusOutput> outputs;
  NextIssue next;
  bool unpacking;  // the unpack stage is on: the incoming directories are read
  std::vector<StatusIncoming> incoming;
  std::vector<StatusAside> aside;
  int lock;     // 0 free, 11 held, 7 or 4 when it cannot be used
  long holder;  // the process that holds it; 0: none or another program
  StatusTrouble trouble;  // the first trouble
  int code;     // the exit code of the status: 0, or the code of the first trouble
};

// Reads the status of the setup of settings into status.
void read_status(const ConfigInfo &settings, SetupStatus *status);
