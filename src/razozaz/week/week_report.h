// What a run says about its week: the lines of the plan's findings, what
// it clears, what it puts right, and the last line.
#pragma once

#include "plan.h"
#include "survey.h"

// Says which incoming file to fetch again, when the file came from one,
// after ending the line a message left open.
void print_origin(const SurveyFile &file);

// Prints what the plan found before anything is done: a clock far from
// the installed list's date, each list set aside and why, the incoming
// files out of date that did not unpack, the outputs that are one file
// with another, a nodediff that makes another network's list, and an
// installed list that is gone.
void report_plan(const Survey &survey, const Plan &plan);

// Names each nodediff that no list at hand can take, and what it needs,
// and the week's nodediff that cannot be read.
void report_missing(const Survey &survey, const Plan &plan);

// Says why there is no list to start from.
void report_no_start(const Survey &survey);

// Says which output of the installed list is put right, and why.
void report_repair(const PlannedOutput &out, const SurveyFile &installed);

// Deletes one file the plan clears (or moves the list kept for the hub's
// nodediff into the temp directory); a line for each outside the temp
// directory, and for each the run set aside or found without its
// incoming file there.
void remove_cleared(const Clearing &clearing);

// Deletes what this run brought in and set aside, a line for each: left
// there, it would stay in the temp directory for good.
void clear_set_aside(const ConfigInfo &settings, const Survey &survey, const Plan &plan);

// Says that the installed list is stale, when the run ends with 12: its
// date, its age and what to check.
void report_stale(const Survey &survey, const Plan &plan, int code);

// Says that a week brought nothing new: what it brought in from the
// incoming directories, or that there was nothing to process.
void print_nothing_new(const Survey &survey);

// What the last line of a run says of the list in place.
enum Summary {
  kSummaryStays = 0,       // it stays installed
  kSummaryInstalled = 1,   // it was installed, with all that goes with it
  kSummaryUnfinished = 2,  // it is in place, but not all that goes with it
};

// Prints the last line of the run: what is installed now and where.
void print_summary(Summary summary, bool have_list, const SurveyFile &list, int code);
