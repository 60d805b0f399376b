// The edit script of a nodediff: "A", "C" and "D" commands applied to the
// old list, writing the new one.
#pragma once

#include <cstdint>

#include "console.h"
#include "file.h"

// Reads the count after a command letter: leading white space skipped, one
// sign, digits up to the first non-digit; no digits count 0. A count past
// the 32-bit range is held at its end.
int32_t read_count(const char *text);

// Reads the count as read_count does from the length bytes at text alone.
int32_t read_count_in(const char *text, size_t length);

// Outcomes of apply_script.
enum ScriptEnd {
  kScriptDone = 0,         // the diff ended, or a line that is no command ended it
  kScriptWriteFailed = 1,  // writing the new list failed
};

// Runs the commands of nd, from its current line on, over nl from its
// current line on, writing to nnl. Before every read of a command line it
// shows in progress the share of nl read so far, of list_size bytes, and
// 100 at the end of the diff when nl has been read to the end of its text.
// A line that is no command is reported and ends the script.
ScriptEnd apply_script(PlatFile *nl, PlatFile *nd, PlatFile *nnl, long long list_size,
                       PlatProgress *progress);
