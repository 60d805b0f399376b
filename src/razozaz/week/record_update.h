// The record of the setup brought up to date once a run is over: a
// function of the record it read, the survey of the week and what the run
// did, written as the run's last step.
#pragma once

#include <string>
#include <vector>

#include "setup_record.h"
#include "survey.h"

// What a run did that the record keeps.
struct WeekDone {
  std::vector<SurveyFile> made;        // the lists it made, in order
  bool have_now;                       // a list is installed now
  SurveyFile now;                      // that list, where it lies
  std::string came_as;                 // the file name it came as when this run installed
                                       // it: the last nodediff applied, or the full list
  std::vector<RecordOutput> outputs;   // the outputs made for it, as they lie now
  int exit_code;                       // the code the run ends with
  long long time;                      // the clock's seconds at its end
};

// The record as this run leaves it: its run number, the incoming files
// found and what each held, every issue of a list the week showed (the
// lists made included) with the one in place marked installed, the
// outputs of the installed issue, the last issues installed, and how the
// run ended.
SetupRecord updated_record(const SetupRecord &record, const Survey &survey, const WeekDone &done);
