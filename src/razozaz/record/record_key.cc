#include "record_key.h"

#include "os.h"
#include "path.h"
#include "path_key.h"

namespace {

// The settings file's directory as the settings write it (empty: the
// current one).
std::string settings_dir(const ConfigInfo &settings) {
  char dir[kTextSize];
  return plat_dir_part(settings.SettingsFile, dir, sizeof dir) ? dir : "";
}

}  // namespace

std::string record_key(const ConfigInfo &settings, const char *path) {
  char key[kTextSize];
  return plat_path_key(path, settings_dir(settings).c_str(), key, sizeof key) ? key : path;
}

// The key's '/' stays: the platform takes either separator, and lines
// name the file as the settings write its directory.
std::string record_key_path(const ConfigInfo &settings, const std::string &key) {
  if (plat_os_is_absolute(key.c_str())) return key;
  return settings_dir(settings) + key;
}
