// The state of a scratch setup as a mode that changes nothing must leave
// it: every entry with its bytes and its time.
#pragma once

#include <map>
#include <string>

// Every entry under dir with its bytes and its time, the directories'
// own times included.
std::map<std::string, std::string> state_of(const std::string &dir);
