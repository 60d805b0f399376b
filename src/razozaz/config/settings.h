// Loading the settings record CI from section Options of the settings file.
#pragma once

#include <cstddef>
#include <cstdint>

// Results of GetConfig.
constexpr int16_t kSettingsRead = 0;      // CI was filled
constexpr int16_t kSettingsNoIni = 1;     // the settings file cannot be loaded; CI untouched
constexpr int16_t kSettingsUnusable = 2;  // a setting cannot be used; its line is printed

// Fills CI from the twenty keys of section Options of the settings file
// (settings_file(): "razozaz.ini" in the current directory unless the
// command line names another). A missing key gives its member the empty
// text or 0; a missing SharedFileTimeOut, or one that is no number, gives
// kDefaultFileTimeOut. Returns kSettingsRead; kSettingsNoIni when the file
// cannot be loaded (the caller prints "■ INI file not found!.\n" and exits
// 7); or kSettingsUnusable when a value is too long for its member, a
// directory has no room for its separator, or NodeListName, NodeDiffName
// or NewNodeListName is missing or empty: GetConfig has then printed a
// status line naming the key, and the caller exits 7 without a further
// message. The INI store is empty again when it returns, whatever the
// result, and CI changes only when the settings were read.
int16_t GetConfig();

// Prints "■ INI file not found!.\n" and a line naming the settings file
// it looked for, with the current directory before a relative name.
void print_ini_not_found();

// Makes the directory text path, in a buffer of size bytes, end with the
// platform's separator unless it is empty or ends with '/' or '\' already.
// False, with path unchanged, when there is no room for the separator.
bool FixPath(char *path, size_t size);
