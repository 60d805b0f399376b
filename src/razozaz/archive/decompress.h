// The unpack stage: brings incoming lists and nodediffs into the temp
// directory, unpacked by their archivers or copied.
#pragma once

#include <vector>

#include "config_info.h"

// An incoming file that did not come in: its archiver failed, could not
// be started, ran past its time limit or left no list or nodediff, or its
// copy failed.
struct UnpackFailure {
  char incoming[kTextSize];
  bool not_written;  // its copy could not be written into the temp directory
};

// A file the stage brought into the temp directory, and the incoming file
// it came from (itself, or the archive that held it).
struct Arrival {
  char name[kTextSize];
  char incoming[kTextSize];
};

// Unpacks or copies every incoming list and nodediff into the temp
// directory; failures go into *failures and what came in, in the order it
// came, into *arrivals (either may be null).
void Decompress(const ConfigInfo &settings, const char *installed, std::vector<UnpackFailure> *failures,
                std::vector<Arrival> *arrivals);
