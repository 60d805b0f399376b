// The unpack stage: brings incoming lists and nodediffs into the temp
// directory, unpacked by their archivers or copied.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archiver_command.h"
#include "config_info.h"

// Whether an incoming file could be read, and what it is named as.
enum UnreadableAs {
  kReadable = 0,        // it could be read (or it never came to that)
  kUnreadableList = 1,  // this user may not read it; it is named as a list
  kUnreadableDiff = 2,  // this user may not read it; it is named as a nodediff
};

// Why an incoming file did not come in, where the week's plan acts on it.
struct FailureCause {
  UnreadableAs unreadable;  // not read at all: named at once, not waited for
  int reason;               // then the system's reason (an errno)
  MissingProgram program;   // its archiver could not run a program that is not
                            // installed: the file is not broken, and the next
                            // run unpacks it once the program is there
};

// An incoming file that did not come in: this user may not read it, its
// archiver failed, could not be started, ran past its time limit or left
// no list or nodediff, or its copy failed.
struct UnpackFailure {
  char incoming[kTextSize];
  bool not_written;  // its copy could not be written into the temp directory
  FailureCause cause;
};

// A file the stage brought into the temp directory, and the incoming file
// it came from (itself, or the archive that held it).
struct Arrival {
  char name[kTextSize];
  char incoming[kTextSize];
};

// An incoming file brought in before: found again with the same size and
// time, or the same size and bytes (a file touched, not changed), it is
// not brought in again.
struct KnownIncoming {
  std::string key;  // as plat_path_key gives it from the settings file's directory
  long long size;
  long long mtime;
  uint64_t hash;  // of its bytes, as record_hash gives it
};

// An incoming file the stage found, and what it did with it.
struct IncomingSeen {
  std::string path;
  std::string key;  // its one name, however the settings file was named
  long long size;   // -1: it could not be read
  long long mtime;
  bool brought_in;  // false: known and unchanged, left alone
  bool failed;
  bool touched;     // known: its time changed, its bytes did not
  FailureCause cause;  // why it failed, as its UnpackFailure says
};

// The incoming lists and nodediffs that Decompress would look at, as
// they lie: each one's path, size and time, none brought in.
std::vector<IncomingSeen> find_incoming(const ConfigInfo &settings);

// Unpacks or copies every incoming list and nodediff into the temp
// directory, but those of known (null: none) that did not change;
// failures go into *failures, what came in, in the order it came, into
// *arrivals, and every incoming file found into *seen (each may be null).
// A file that this user may not read is named at once with the system's
// reason, and not waited for.
void Decompress(const ConfigInfo &settings, const char *installed, std::vector<UnpackFailure> *failures,
                std::vector<Arrival> *arrivals, const std::vector<KnownIncoming> *known = nullptr,
                std::vector<IncomingSeen> *seen = nullptr);
