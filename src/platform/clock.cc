#include "clock.h"

#include <ctime>

#include "os.h"

namespace {

// Seconds added to the system's clock; 0 unless a test set the clock.
long long g_clock_shift = 0;

}  // namespace

// The current time in whole seconds.
long long plat_clock_seconds() { return static_cast<long long>(time(nullptr)) + g_clock_shift; }

// Keeps the difference between the time asked for and the system's.
void plat_clock_set(long long seconds) {
  g_clock_shift = seconds - static_cast<long long>(time(nullptr));
}

// Sleeps for about ms milliseconds.
void plat_sleep_ms(int ms) { plat_os_sleep_ms(ms); }
