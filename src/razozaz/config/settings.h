// Loading the settings record CI from section Options of razozaz.ini.
#pragma once

#include <cstddef>
#include <cstdint>

// Results of GetConfig.
constexpr int16_t kSettingsRead = 0;      // CI was filled
constexpr int16_t kSettingsNoIni = 1;     // razozaz.ini cannot be loaded; CI untouched
constexpr int16_t kSettingsUnusable = 2;  // a setting cannot be used; its line is printed

// Fills CI from the twenty keys of section Options of "razozaz.ini" in the
// current directory. A missing key gives its member the empty text or 0.
// Returns kSettingsRead; kSettingsNoIni when the file cannot be loaded
// (the caller prints "■ INI file not found!.\n" and exits 7); or
// kSettingsUnusable when a value is too long for its member or a directory
// has no room for its separator: GetConfig has then printed a status line
// naming the key, and the caller exits 7 without a further message. The
// INI store is empty again when it returns, whatever the result, and CI
// changes only when the settings were read.
int16_t GetConfig();

// Makes the directory text path, in a buffer of size bytes, end with the
// platform's separator unless it is empty or ends with '/' or '\' already.
// False, with path unchanged, when there is no room for the separator.
bool FixPath(char *path, size_t size);
