// What the network is expected to issue next, told from the last issues
// installed: the days between them (weekly, daily) and the names their
// nodediffs came as.
#pragma once

#include <string>
#include <vector>

#include "setup_record.h"

struct NextIssue {
  bool known;        // two issues of different days were installed
  ListDate date;     // the day of the next issue
  int interval;      // the days between issues: the commonest step seen
  std::string name;  // the name its nodediff likely carries
};

// The next issue after the installs (oldest first): the last one's day
// moved on by the commonest step between the days installed (of two as
// common, the later), and the name of its nodediff in the form of the
// last one that came as a file named diff_base.* (NODEDIFF.011,
// tqwnet.d09), else diff_base with the day in three digits. Not known
// before two issues of different days were installed.
NextIssue next_issue(const std::vector<RecordInstall> &installs, const char *diff_base);

// The name that file name, which carries from_day, carries for day: its
// extension the day in three digits, in plain decimal, or a letter and
// the day's last two digits; empty when it carries from_day in none of
// these forms.
std::string name_for_day(const std::string &name, int from_day, int day);
