// The names under which the record holds files: one for each file,
// however the settings file was named (-c razozaz.ini, -c ./razozaz.ini,
// -c its absolute path), and the paths they stand for.
#pragma once

#include <string>

#include "config_info.h"

// The key of the file at path: its path from the settings file's
// directory, "." and ".." taken out, in the letters the disk gives it (or
// its absolute path when it lies elsewhere); path itself when that cannot
// be made.
std::string record_key(const ConfigInfo &settings, const char *path);

// A path of the file the record holds under key, as the settings write
// paths: the settings file's directory before a relative key (whose
// separators are '/').
std::string record_key_path(const ConfigInfo &settings, const std::string &key);
