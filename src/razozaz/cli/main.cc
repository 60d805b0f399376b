#include "run.h"

// The utility's entry: one run, whose outcome is the exit code.
int main(int argc, char **argv) { return run_razozaz(argc, argv); }
