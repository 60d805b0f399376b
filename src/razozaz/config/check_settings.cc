#include "check_settings.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "check_archivers.h"
#include "check_outputs.h"
#include "check_report.h"
#include "config_info.h"
#include "console.h"
#include "directories.h"
#include "krvini.h"
#include "settings_keys.h"
#include "text.h"

namespace {

// The lowest and highest value a number setting holds as written, for the
// run to use it as written.
struct NumberRange {
  int32_t low;
  int32_t high;
  const char *words;  // the range in the words of its problem line
};

// The range of a number setting of kind.
NumberRange range_of(SettingKind kind) {
  if (kind == kFlag) return {0, 1, "0 or 1"};
  if (kind == kNumber8) return {0, 255, "a number from 0 to 255"};
  return {INT16_MIN, INT16_MAX, "a number from -32768 to 32767"};
}

// The value of a number member as the run uses it.
int member_number(const Setting &s, const ConfigInfo &info) {
  const char *member = reinterpret_cast<const char *>(&info) + s.member;
  if (s.kind == kTimeOut || s.kind == kArchiverTime) {
    int16_t value;
    memcpy(&value, member, sizeof value);
    return value;
  }
  uint8_t value;
  memcpy(&value, member, sizeof value);
  return value;
}

// The text of a text member as the run uses it.
const char *member_text(const Setting &s, const ConfigInfo &info) {
  return reinterpret_cast<const char *>(&info) + s.member;
}

// Reads text as a number written as such: an optional sign and decimal
// digits, nothing else (no "12abc", "0x10", "1e3" or "30s", which the
// store would read as 12, 0, 1 and 30); false otherwise, or past 18 digits.
bool strict_number(const char *text, long long *value) {
  const char *p = text;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  int digits = 0;
  long long n = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (++digits > 18) return false;
    n = n * 10 + (*p - '0');
  }
  if (digits == 0 || *p != '\0') return false;
  *value = negative ? -n : n;
  return true;
}

// Reads a flag word of the store: a word beginning with T or t is 1, with
// F or f 0.
bool flag_word(const char *text, long long *value) {
  char first = text[0];
  if (first == 'T' || first == 't' || first == 'F' || first == 'f') {
    *value = first == 'T' || first == 't' ? 1 : 0;
    return true;
  }
  return false;
}

// Reports a number written as no number, or outside its range, naming the
// key and the value as written.
void check_number(const Setting &s, CheckReport *report) {
  char text[kKrvNumberSize] = "";
  bool fits = GetConfigString(kOptionsSection, s.key, text, sizeof text) == kKrvOk;
  long long number = 0;
  bool is_number = fits && (strict_number(text, &number) ||
                            (s.kind == kFlag && flag_word(text, &number)));
  NumberRange range = range_of(s.kind);
  if (is_number && number >= range.low && number <= range.high) return;
  check_problem(report, "Setting %s=%s is not %s.", s.key, fits ? text : "(too long)",
                range.words);
}

// Says how long the run waits for a file that another program holds,
// when that is not what is written, and reports a value that is no number.
void check_time_out(const Setting &s, bool written, const ConfigInfo &info,
                    CheckReport *report) {
  if (written) check_number(s, report);
  if (info.SharedFileTimeOut <= 0)
    check_note(report, "(the run waits without limit)");
  else if (!written)
    check_note(report, "(the run waits %d seconds)", info.SharedFileTimeOut);
}

// Prints one setting as read and reports what is wrong with its value.
void check_one(const Setting &s, ConfigInfo *info, CheckReport *report) {
  char text[kTextSize];
  bool present = GetConfigString(kOptionsSection, s.key, text, sizeof text) == kKrvOk;
  SettingRead read = read_setting(s, info);
  if (read == kSettingTooLong) {
    print_unusable_setting(info->SettingsFile, s.key, "too long");
    report->problems++;
    return;
  }
  if (present)
    check_note(report, "%s=%s", s.key, text);
  else if (s.kind == kTimeOut)
    check_note(report, "%s is not set", s.key);
  else if (is_number_kind(s.kind))
    check_note(report, "%s is not set; the run uses %d.", s.key, member_number(s, *info));
  else if (s.kind != kDirectory)
    check_note(report, "%s is not set; the run uses no text.", s.key);
  else if (member_text(s, *info)[0] == '\0')
    check_note(report, "%s is not set; the run uses the current directory.", s.key);
  else
    // An unset directory is the settings file's own.
    check_note(report, "%s is not set; the run uses %s, the settings file's directory.", s.key,
               member_text(s, *info));
  if (s.kind == kBaseName && read == kSettingDefault) {
    print_unusable_setting(info->SettingsFile, s.key, "missing");
    report->problems++;
  } else if (s.kind == kTimeOut) {
    check_time_out(s, present && text[0] != '\0', *info, report);
  } else if (is_number_kind(s.kind) && present) {
    check_number(s, report);
  }
}

// Tells whether key is one of the keys of Options.
bool known_key(const char *key) {
  for (size_t i = 0; i < kSettingCount; ++i)
    if (equal_nocase(key, kSettings[i].key)) return true;
  return false;
}

// Reports every key of Options that the run does not read, and a missing
// section Options.
void check_unknown_keys(const char *settings_file, CheckReport *report) {
  char key[kTextSize];
  uint16_t i = 0;
  for (int16_t found; (found = GetConfigKeyName(kOptionsSection, i, key, sizeof key)) != kKrvNoKey;
       ++i) {
    if (found == kKrvNoGroup) {
      check_problem(report, "Section %s is missing in %s.", kOptionsSection, settings_file);
      return;
    }
    if (found != kKrvOk || !known_key(key))
      check_problem(report, "Unknown key %s in section %s.", found == kKrvOk ? key : "(too long)",
                    kOptionsSection);
  }
}

// The items of the sections Options of the loaded store, in file order,
// one after another: a section written twice is read as its first by the
// run, so its keys count as set twice as well.
void options_items(std::vector<const ConfigItem *> *items) {
  if (hiddenKRVMCI == nullptr) return;
  for (const ConfigGroup *g = hiddenKRVMCI->first_group; g != nullptr; g = g->next)
    if (equal_nocase(g->name, kOptionsSection))
      for (const ConfigItem *i = g->first_item; i != nullptr; i = i->next) items->push_back(i);
}

// Reports a key of Options set more than once, naming both lines: the run
// would take the first, while a reader of the file may well expect the
// last to win, so neither is guessed.
void check_repeated_keys(CheckReport *report) {
  std::vector<const ConfigItem *> items;
  options_items(&items);
  for (size_t i = 0; i < items.size(); ++i) {
    if (!known_key(items[i]->key)) continue;
    for (size_t j = i + 1; j < items.size(); ++j) {
      if (!equal_nocase(items[i]->key, items[j]->key)) continue;
      check_problem(report, "Setting %s is set twice: \"%s=%s\" and \"%s=%s\"; keep one.",
                    items[i]->key, items[i]->key, items[i]->value ? items[i]->value : "",
                    items[j]->key, items[j]->value ? items[j]->value : "");
      break;
    }
  }
}

// Warns when the new list gets another base name than the lists the next
// run looks for.
void check_new_list_name(const ConfigInfo &info, const CheckReport *report) {
  if (info.NewNodeListName[0] == '\0' || equal_nocase(info.NewNodeListName, info.NodeListName))
    return;
  check_note(report,
             "(NewNodeListName is not NodeListName: the list made is installed, but next "
             "week's run looks for lists named %s)",
             info.NodeListName);
}

// Reads and checks every setting of the loaded store into info.
void check_options(ConfigInfo *info, CheckReport *report) {
  for (size_t i = 0; i < kSettingCount; ++i) check_one(kSettings[i], info, report);
  check_new_list_name(*info, report);
  check_unknown_keys(info->SettingsFile, report);
  check_repeated_keys(report);
  check_directories(*info, report);
  check_outputs(*info, report);
  // A log that cannot be opened never stops a run; --check warns of it.
  if (!report->quiet) check_log_file(*info, report);
}

}  // namespace

// Checks the loaded settings and the archivers they define; changes no
// file.
bool check_settings(ConfigInfo *info, CheckReport *report) {
  const char *file = info->SettingsFile;
  if (!report->quiet) plat_print("■ Settings in %s:\n", file);
  check_options(info, report);
  check_archivers(*info, report);
  if (report->quiet) {
    if (report->problems != 0)
      plat_print("■ The settings in %s cannot be used; razozaz --check shows them all.\n", file);
  } else if (report->problems == 0) {
    plat_print("■ No problems found in the settings.\n");
  } else {
    plat_print("■ %d problem%s found in the settings.\n", report->problems,
               report->problems == 1 ? "" : "s");
  }
  return report->problems != 0;
}
