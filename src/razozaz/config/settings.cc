#include "settings.h"

#include <cerrno>
#include <cstring>

#include "archiver_definitions.h"
#include "check_settings.h"
#include "console.h"
#include "error_text.h"
#include "krvini.h"
#include "path.h"
#include "settings_keys.h"
#include "text.h"

namespace {

// Fills the record from the loaded store; false at the first key that
// cannot be used: a value too long for its member, or a base name that is
// not set, from which lists would get hidden names such as ".126". With
// say, a line names that key.
bool read_options(ConfigInfo *info, bool say) {
  for (size_t i = 0; i < kSettingCount; ++i) {
    const Setting &s = kSettings[i];
    SettingRead read = read_setting(s, info);
    const char *why = read == kSettingTooLong                             ? "too long"
                      : read == kSettingDefault && s.kind == kBaseName ? "missing"
                                                                         : nullptr;
    if (why == nullptr) continue;
    if (say) print_unusable_setting(info->SettingsFile, s.key, why);
    return false;
  }
  return true;
}

}  // namespace

// The file is loaded once; the record changes only when every setting
// could be used.
int16_t GetConfig(const char *path, ConfigInfo *info, CheckReport *report) {
  ConfigInfo read = {};
  if (!copy_text(read.SettingsFile, sizeof read.SettingsFile, path)) {
    errno = ENAMETOOLONG;
    return kSettingsNoIni;
  }
  // The INI store leaves errno as the failed open or read set it.
  if (OpenConfigFile(path) != kKrvOk) return kSettingsNoIni;
  // A run stops at the first key it cannot use, as it always did; --check
  // names that key among all the others.
  bool loud = report != nullptr && !report->quiet;
  bool ok = read_options(&read, !loud);
  if (ok) read_archivers(&read);
  if (report != nullptr && (ok || loud)) ok = !check_settings(&read, report) && ok;
  CloseConfigFile();
  if (!ok) return kSettingsUnusable;
  *info = read;
  return kSettingsRead;
}

// Says that the settings file cannot be loaded, which file that is and,
// unless it is missing, why.
void print_ini_not_found(const char *path, int reason) {
  plat_print("■ INI file not found!.\n");
  char absolute[kTextSize];
  if (!plat_absolute_path(path, absolute, sizeof absolute))
    copy_text(absolute, sizeof absolute, path);
  plat_print("    Looked for %s\n", absolute);
  if (reason != ENOENT) plat_print("    Reason: %s.\n", plat_error_text(reason));
}

// Appends the platform's separator to a directory that lacks one.
bool FixPath(char *path, size_t size) {
  size_t len = strlen(path);
  if (len == 0 || plat_is_separator(path[len - 1])) return true;
  if (len + 2 > size) return false;
  path[len] = kPlatSeparator;
  path[len + 1] = '\0';
  return true;
}
