// --check: what a run would use and do, reported without changing anything.
#pragma once

// Reports the settings and every problem in them and, when there is none,
// the plan of the next run (argument: the list named on the command
// line, or null); no file is unpacked, written, moved or deleted. 0 when
// nothing is wrong, 7 otherwise.
int check_mode(const char *argument);
