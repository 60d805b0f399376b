// KRVINI: a small INI file store. One file at a time is loaded into
// memory, looked up by section and key, and single values can be written
// back into the file.
//
// Calling order: OpenConfigFile, any number of lookups and saves,
// CloseConfigFile. Sections and keys are compared without regard to the
// case of A to Z. The store prints nothing; every outcome is a status.
#pragma once

#include <cstdint>

// Status codes of every operation of the store.
constexpr int16_t kKrvOk = 1;             // success
constexpr int16_t kKrvNoName = -1;        // the file name is empty
constexpr int16_t kKrvCannotOpen = -2;    // the INI file cannot be opened or read
constexpr int16_t kKrvNoMemory = -3;      // not enough memory
constexpr int16_t kKrvNoKey = -4;         // the section holds no such key
constexpr int16_t kKrvNoGroup = -5;       // no such section, or no file loaded
constexpr int16_t kKrvNoValue = -6;       // the key holds no value
constexpr int16_t kKrvTooLong = -7;       // the value does not fit the buffer
constexpr int16_t kKrvNotNumber = -8;     // too long for a number, or no number or flag word
constexpr int16_t kKrvNoTempCopy = -9;    // the temporary copy cannot be made
constexpr int16_t kKrvCannotReplace = -10;  // the INI file cannot be replaced

// A number is read through a buffer of this size, so its value may hold
// at most 49 characters as stored.
constexpr uint16_t kKrvNumberSize = 50;

// One key line: key and value texts, each a heap copy of exact length.
struct ConfigItem {
  char *key;
  char *value;  // empty text for "key=", null only when no value is held
  ConfigItem *next;
};

// One section, with its key lines in file order.
struct ConfigGroup {
  char *name;
  ConfigItem *first_item;
  ConfigGroup *next;
};

// The loaded file: its name as passed to OpenConfigFile and its sections
// in file order. Nothing is sorted or merged: a section or key that occurs
// twice is held twice, and lookups find the first.
struct ConfigFileInfo {
  char *file_name;
  ConfigGroup *first_group;
};

// The root of the loaded file; null while nothing is loaded.
extern ConfigFileInfo *hiddenKRVMCI;

// Loads the INI file name (read in text mode; a line of more than 510
// characters before its line end is skipped whole). A store already loaded is released first. 1, or -1 for
// an empty name, -2 when the file cannot be opened or read, -3 when memory
// runs out; on every failure the store is empty.
int16_t OpenConfigFile(const char *name);

// Releases the store, if any; always 1.
int16_t CloseConfigFile();

// Copies the value of key in section group into buffer of size bytes,
// trimmed. 1, or -5, -4, -6, or -7 when the value as stored (spaces before
// its line end included) does not fit; on failure buffer is untouched.
int16_t GetConfigString(const char *group, const char *key, char *buffer,
                        uint16_t size);

// Copies the key of the item at position index (0 for the first) of
// section group into buffer of size bytes, so that a caller can list the
// keys of a section. 1, or -5, -4 when the section has no item there, -7
// when the key does not fit; on failure buffer is untouched.
int16_t GetConfigKeyName(const char *group, uint16_t index, char *buffer, uint16_t size);

// Reads the value of key in section group as a decimal number, or as a
// flag word (first letter T or t: 1, F or f: 0). 1, or -5, -4, -6 with
// result untouched; -8 with result untouched for a value of 50 or more
// characters, and -8 with result 0 for a text that is neither.
int16_t GetConfigLong(const char *group, const char *key, int32_t *result);

// Sets key in section group to value, in the file and in the store. The
// file is rewritten line by line into a temporary copy "TEMP<n>" in the
// current directory, which then replaces the INI file by a rename, so the
// INI file always exists, holding either its old or its new text. Lines of
// the key in the section are replaced by "key=value"; a missing key is
// added at the end of its section, a missing section at the end of the
// file. Results:
//    1  saved;
//   -5  no file is loaded;
//   -2  the INI file cannot be opened or read;
//   -3  memory ran out (nothing changed);
//   -9  the temporary copy cannot be made: no free name from TEMP0 to
//       TEMP9998, it cannot be created, or writing or closing it fails;
//  -10  the INI file cannot be replaced: it is read-only (no write bits),
//       or the rename over it fails.
// On every failure the INI file and the store are unchanged and no
// temporary file is left behind.
int16_t SaveConfigString(const char *group, const char *key, const char *value);

// Sets key in section group to value written in decimal; results as for
// SaveConfigString.
int16_t SaveConfigLong(const char *group, const char *key, int32_t value);
