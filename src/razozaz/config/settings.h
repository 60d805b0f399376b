// Loading the settings record from the settings file: section Options,
// the archiver definitions, and the check of them all, in one reading of
// the file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "check_report.h"
#include "config_info.h"

// Results of GetConfig.
constexpr int16_t kSettingsRead = 0;      // the record was filled
constexpr int16_t kSettingsNoIni = 1;     // the settings file cannot be loaded; the record untouched
constexpr int16_t kSettingsUnusable = 2;  // a setting cannot be used; its line is printed

// Loads the settings file at path once and fills info: the keys of section
// Options, the archiver definitions that section Archivers lists, and the
// path as SettingsFile. A missing key gives its member the empty text or
// 0; a missing SharedFileTimeOut, or one that is no number, gives
// kDefaultFileTimeOut. With report, the loaded settings are also checked
// as --check checks them (check_settings): with a quiet report only the
// problems and one closing line are printed, else every setting as read.
// Returns kSettingsRead; kSettingsNoIni, with errno saying why, when the
// file cannot be loaded (the caller prints print_ini_not_found's lines and
// exits 7); or
// kSettingsUnusable, after the status lines that say why: a value too long
// for its member, a directory without room for its separator, a missing
// or empty NodeListName, NodeDiffName or NewNodeListName, or any problem
// the check found. The INI store is empty again when it returns, and info
// changes only when the settings were read.
int16_t GetConfig(const char *path, ConfigInfo *info, CheckReport *report);

// Prints "■ INI file not found!.\n", a line naming the settings file at
// path that it looked for, with the current directory before a relative
// name, and, unless reason (an errno) says the file is missing, a line
// with the system's reason: a file that exists but cannot be read.
void print_ini_not_found(const char *path, int reason);

// Makes the directory text path, in a buffer of size bytes, end with the
// platform's separator unless it is empty or ends with '/' or '\' already.
// False, with path unchanged, when there is no room for the separator.
bool FixPath(char *path, size_t size);
