// What the week brought, told from the record: which incoming files are
// new, when each arrived, which incoming file each file of the temp
// directory came from, and the record's entries of the incoming files as
// this run leaves them.
#pragma once

#include <string>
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

// The incoming files the unpack stage found, with their hashes and when
// each arrived: one brought in arrived in this run (the run after the
// record's) at its own time, unless the record holds the same bytes under
// its name; one left alone keeps what the record says.
std::vector<SurveyIncoming> incoming_facts(const SetupRecord &record,
                                           const std::vector<IncomingSeen> &seen);

// The incoming files the record holds that the unpack stage no longer
// found, as paths.
std::vector<std::string> gone_incoming(const ConfigInfo &settings, const SetupRecord &record,
                                       const std::vector<IncomingSeen> &seen);

// Names, for each surveyed file that came in this run, the incoming file
// it came from: what arrived last under its name.
void note_origins(const std::vector<Arrival> &arrivals, std::vector<SurveyFile> *files);

// Names, for each file of the temp directory that did not come in this
// run, the incoming file that held it, as the record says: the one that
// arrived last holding a file of its name and first line.
void note_recorded_origins(const ConfigInfo &settings, const SetupRecord &record,
                           std::vector<SurveyFile> *files);

// Puts into the survey each incoming file found that did not come in, with
// when it arrived; failures are the unpack stage's own.
void survey_failures(const std::vector<UnpackFailure> &failures, Survey *survey);

// The record's entries of the incoming files as this run leaves them:
// every file found, what each one brought in this run held (kind, date,
// first line, CRC verdict, hash, from the survey of the temp directory),
// and what the record knew of the others.
std::vector<RecordFile> incoming_entries(const SetupRecord &record, const Survey &survey);

// Prints a line for each incoming file of the survey's entries that
// arrived in run, and what it held.
void print_arrived(const Survey &survey, long long run);
