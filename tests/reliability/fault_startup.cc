// Linked into the fault-injecting binary only: installs the fault named by
// RAZOZAZ_FAULT before main runs. The disk-call table is constant-
// initialized, so it holds the system's calls by the time this runs.
#include <unistd.h>

#include <cstdio>

#include "faults.h"

namespace {

// Refuses to run with a fault it does not know, so that a mistyped fault
// never passes for a run that met no fault.
bool install_or_stop() {
  if (install_fault_from_environment()) return true;
  fprintf(stderr, "razozaz_faults: unknown fault in %s\n", kFaultVariable);
  _exit(125);
}

const bool installed = install_or_stop();

}  // namespace
