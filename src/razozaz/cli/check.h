// --check: what a run would use and do, reported without changing anything.
#pragma once

// Reports the settings and every problem in them and, when there is none,
// the plan of the next run (argument: the list named on the command
// line, or null); nothing of the setup is written, moved or deleted. 7
// for a mistake in the settings, else the code the run would end with.
int check_mode(const char *settings_file, const char *argument);
