#include "clock.h"

#include <cerrno>
#include <ctime>

// The current time in whole seconds.
long long plat_clock_seconds() { return static_cast<long long>(time(nullptr)); }

// Sleeps for about ms milliseconds, going on after a signal woke it early.
void plat_sleep_ms(int ms) {
  if (ms <= 0) return;
  struct timespec left;
  left.tv_sec = ms / 1000;
  left.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}
