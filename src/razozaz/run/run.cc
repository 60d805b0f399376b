#include "run.h"

#include "text.h"
#include "usage.h"

// Performs one run: banner, usage, and the stages that follow.
int run_razozaz(int argc, char **argv) {
  print_banner();
  if (argc > 1 && equal_nocase(argv[1], "?")) {
    help();
    return kExitOk;
  }
  return kExitOk;
}
