// The clock, in whole seconds, and a short sleep.
#pragma once

// The current time in whole seconds.
long long plat_clock_seconds();

// Sleeps for about ms milliseconds.
void plat_sleep_ms(int ms);
