// What the week brought, told from the record: which incoming files are
// new, what the others held, when each arrived; and the record brought up
// to date with what this run saw.
#pragma once

#include <vector>

#include "decompress.h"
#include "setup_record.h"
#include "survey.h"

// The incoming files that need not be brought in again: those the record
// holds that came in whole and hold nothing still to be used (each file
// they held lies in the temp directory or is out of date beside the
// installed list), and those that failed before a list that arrived after
// them was installed.
std::vector<KnownIncoming> known_incoming(const ConfigInfo &settings, const SetupRecord &record,
                                          const Survey &survey);

// Brings the record's incoming files up to date with what the stage found:
// one brought in arrived in this run (the run after the record's) at its
// own time, unless the record holds the same bytes under its name; what
// came in from it is what it held. Files no longer found are dropped.
void note_incoming(const std::vector<IncomingSeen> &seen, const std::vector<Arrival> &arrivals,
                   SetupRecord *record);

// Names, for each surveyed file that came in this run, the incoming file
// it came from: what arrived last under its name.
void note_origins(const std::vector<Arrival> &arrivals, std::vector<SurveyFile> *files);

// Names, for each file of the temp directory that did not come in this
// run, the incoming file that held it, as the record says: the one that
// arrived last holding a file of its name and first line.
void note_recorded_origins(const SetupRecord &record, std::vector<SurveyFile> *files);

// Puts into the survey each incoming file found that did not come in, with
// when it arrived.
void survey_failures(const SetupRecord &record, const std::vector<IncomingSeen> &seen,
                     Survey *survey);

// Fills in what the files brought in this run held (kind, date, first
// line, CRC verdict, hash) from the survey of the temp directory, and
// prints a line for each incoming file new in this run and what it held.
void note_members(const Survey &survey, const std::vector<IncomingSeen> &seen,
                  SetupRecord *record);

// Notes in the record every issue of a list the week showed, the lists
// made included, and the one in place now (null: none).
void remember_issues(const Survey &survey, const std::vector<SurveyFile> &made,
                     const SurveyFile *now, SetupRecord *record);
