#include "check.h"

#include "check_plan.h"
#include "check_settings.h"
#include "config_info.h"
#include "run.h"

// Reports the settings, then, when they can be used, the plan of the next
// run; the problems of the settings decide the exit code.
int check_mode(const char *argument) {
  bool problems = check_settings(false);
  if (!problems) print_plan(CI, argument);
  return problems ? kExitNoIni : kExitOk;
}
