#include "check.h"

#include "check_plan.h"
#include "check_settings.h"
#include "config_info.h"
#include "exit_codes.h"

// Reports the settings, then, when they can be used, the plan of the next
// run; it ends with 7 for a mistake in the settings, else with the code
// the plan states.
int check_mode(const char *argument) {
  if (check_settings(false)) return kExitNoIni;
  return print_plan(CI, argument);
}
