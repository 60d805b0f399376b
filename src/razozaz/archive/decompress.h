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
};

// Unpacks or copies every incoming list and nodediff into the temp
// directory; failures go into *failures (may be null).
void Decompress(const char *installed, std::vector<UnpackFailure> *failures);
