#include "clock.h"

#include <ctime>

#include "os.h"

// The current time in whole seconds.
long long plat_clock_seconds() { return static_cast<long long>(time(nullptr)); }

// Sleeps for about ms milliseconds.
void plat_sleep_ms(int ms) { plat_os_sleep_ms(ms); }
