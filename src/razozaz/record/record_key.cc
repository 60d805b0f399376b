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

std::string record_key_path(const ConfigInfo &settings, const std::string &key) {
  if (plat_os_is_absolute(key.c_str())) return key;
  std::string path = settings_dir(settings) + key;
  char native[kTextSize];
  if (path.size() >= sizeof native) return key;
  path.copy(native, path.size());
  native[path.size()] = '\0';
  plat_native_path(native);
  return native;
}
