// Applying one nodediff to a node list, with the CRC check of the result.
#pragma once

#include "config_info.h"
#include "replace.h"

// Results of nodediff; they are also the run's exit codes.
enum NodediffResult {
  kDiffApplied = 0,      // new list made, its CRC matches
  kNoNodelist = 1,       // the old list cannot be opened
  kNoNodediff = 2,       // the diff cannot be opened
  kWrongDiff = 3,        // the first lines of list and diff differ
  kNoTempFile = 4,       // the temp file cannot be written
  kBadFirstLine = 5,     // the new list lacks "Day number" or " : "
  kBadCrc = 6,           // embedded and calculated CRC differ
};

// Applies the diff at path nodediff to the list at path nodelist, writing
// the new list to the settings' temp directory under its day-numbered
// name and deleting the inputs as the settings' delete flags say; prints
// its own progress and message and returns the result.
int nodediff(const ConfigInfo &settings, const char *nodelist, const char *nodediff);

// Applies the diff as nodediff does with the settings given, but deletes
// its inputs after result 0 only when delete_inputs is true (then as the
// delete flags say); after result 0 the path of the new list goes into
// made (255 bytes) unless made is null. With owed, and no inputs to
// delete, the sync of the temp directory after the new list's rename is
// left owed there for the caller to pay; null syncs it at once.
int nodediff_made(const ConfigInfo &settings, const char *nodelist, const char *nodediff,
                  char *made, bool delete_inputs, PlatOwedSync *owed);
