// What a test may find on disk after a fault: lists under real names are
// complete, and nothing else counts as one.
#pragma once

#include <string>
#include <vector>

#include "scratch.h"

// Tells whether bytes are a complete node list: its header line carries,
// after " : ", the CRC of every byte after its first LF.
bool list_is_complete(const std::string &bytes);

// Tells whether name is a day-numbered list name: base, a dot and a
// decimal number of one to three digits, case-blind.
bool is_day_numbered(const std::string &name, const std::string &base);

// The files of dir under a real name that are not complete lists: every
// day-numbered list of base, and, when every_visible is set, every name
// that does not start with '.' (a destination holds only lists). Each
// entry is "name (n bytes)".
std::vector<std::string> damaged_lists(const std::string &dir, const std::string &base,
                                       bool every_visible);
