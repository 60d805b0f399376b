#include "settings.h"

#include <cstring>

#include "config_info.h"
#include "console.h"
#include "krvini.h"
#include "path.h"
#include "settings_file.h"
#include "settings_keys.h"
#include "text.h"

// Says which key cannot be used; false, for the caller to pass on.
static bool unusable(const char *key, const char *why) {
  print_unusable_setting(key, why);
  return false;
}

// Fills the record from the loaded store; false at the first key that
// cannot be used: a value too long for its member, or a base name that is
// not set, from which lists would get hidden names such as ".126".
static bool read_settings(ConfigInfo *info) {
  for (size_t i = 0; i < kSettingCount; ++i) {
    const Setting &s = kSettings[i];
    SettingRead read = read_setting(s, info);
    if (read == kSettingTooLong) return unusable(s.key, "too long");
    if (read == kSettingDefault && s.kind == kBaseName) return unusable(s.key, "missing");
  }
  return true;
}

// Loads the settings file and fills CI from its section Options. CI
// changes only when every setting could be used.
int16_t GetConfig() {
  if (OpenConfigFile(settings_file()) != kKrvOk) return kSettingsNoIni;
  ConfigInfo info = {};
  bool ok = read_settings(&info);
  CloseConfigFile();
  if (!ok) return kSettingsUnusable;
  CI = info;
  return kSettingsRead;
}

// Says that the settings file cannot be loaded, and which file that is.
void print_ini_not_found() {
  plat_print("■ INI file not found!.\n");
  char path[kTextSize];
  if (!plat_absolute_path(settings_file(), path, sizeof path))
    copy_text(path, sizeof path, settings_file());
  plat_print("    Looked for %s\n", path);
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
