// The clock, in whole seconds, and a short sleep.
#pragma once

// The current time in whole seconds.
long long plat_clock_seconds();

// Sets the clock, for a test, to read seconds from now on as if it had
// been set to that time of the epoch; it keeps running from there, so
// that waits still end.
void plat_clock_set(long long seconds);

// Sleeps for about ms milliseconds.
void plat_sleep_ms(int ms);
