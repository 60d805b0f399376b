#include "check.h"

#include "check_settings.h"
#include "run.h"

// Reports the settings; their problems decide the exit code.
int check_mode() {
  bool problems = check_settings();
  return problems ? kExitNoIni : kExitOk;
}
