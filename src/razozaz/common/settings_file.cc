#include "settings_file.h"

#include "config_info.h"
#include "text.h"

// The settings file's path; the default is looked for in the current directory.
static char settings_path[kTextSize] = "razozaz.ini";

// The path of the settings file.
const char *settings_file() { return settings_path; }

// Names another settings file, when its path fits.
bool set_settings_file(const char *path) {
  char checked[kTextSize];
  if (!copy_text(checked, sizeof checked, path)) return false;
  return copy_text(settings_path, sizeof settings_path, checked);
}
