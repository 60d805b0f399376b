// The keys of section Options and how each goes into the settings record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config_info.h"

// The section that holds the settings.
constexpr const char kOptionsSection[] = "Options";

// Seconds the shared open waits when SharedFileTimeOut is not set, so that
// a run from cron never waits for ever by an omission.
constexpr int16_t kDefaultFileTimeOut = 60;

// Seconds an archiver may run when ArchiverTimeOut is not set: room for a
// slow machine unpacking a large list, and still an end for one that hangs.
constexpr int16_t kDefaultArchiverTimeOut = 300;

// How a key's value goes into its member.
enum SettingKind {
  kTimeOut,    // number, low 16 bits; not set or no number: the default
  kArchiverTime,  // as kTimeOut, with the archivers' default
  kFlag,       // number, low 8 bits; on only when it is exactly 1
  kNumber8,    // number, low 8 bits
  kText,       // text into a 255-byte member
  kBaseName,   // text that must be set: lists and diffs are named from it
  kDirectory,  // text, then made to end with the separator
  kPath,       // text naming a file; empty: none
};

struct Setting {
  const char *key;
  SettingKind kind;
  size_t member;  // offset of the member in ConfigInfo
};

// The keys of Options, in the order they are read.
extern const Setting kSettings[];
extern const size_t kSettingCount;

// Tells whether settings of kind are read as numbers.
inline bool is_number_kind(SettingKind kind) {
  return kind == kTimeOut || kind == kArchiverTime || kind == kFlag || kind == kNumber8;
}

// Outcomes of read_setting.
enum SettingRead {
  kSettingSet = 0,      // the key's value went into its member
  kSettingDefault = 1,  // the key is missing or empty (a time-out: or no
                        // number); the member holds its default
  kSettingTooLong = 2,  // the value, or a directory with its separator,
                        // does not fit; the member is unchanged
};

// Reads the key of s from section Options of the loaded INI store into its
// member of info. A relative directory or file path is taken from the
// directory of the settings file info->SettingsFile (an empty directory
// means that one), so that a settings file named from elsewhere finds its
// own layout.
SettingRead read_setting(const Setting &s, ConfigInfo *info);

// Prints the status line of a key that cannot be used: "■ Setting key in
// <settings_file> is why.", why being "too long" or "missing".
void print_unusable_setting(const char *settings_file, const char *key, const char *why);
