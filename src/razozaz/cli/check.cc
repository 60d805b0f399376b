#include "check.h"

#include <cerrno>

#include "check_plan.h"
#include "check_report.h"
#include "config_info.h"
#include "exit_codes.h"
#include "settings.h"

// Reports the settings, then, when they can be used, the plan of the next
// run; it ends with 7 for a mistake in the settings, else with the code
// the plan states.
int check_mode(const char *settings_file, const char *argument) {
  ConfigInfo settings = {};
  CheckReport report = {0, false};
  int16_t read = GetConfig(settings_file, &settings, &report);
  if (read == kSettingsNoIni) print_ini_not_found(settings_file, errno);
  if (read != kSettingsRead) return kExitNoIni;
  return print_plan(settings, argument);
}
