/*
 * Checks the exact bytes a progress display sends to captured standard output, backspaces
 * included, and compares the clock and the sleep with the system's own clocks.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "captured_stdout.h"
#include "clock.h"
#include "console.h"
#include "scratch.h"

namespace {

TEST(ConsoleTest, ProgressIsRedrawnOnATerminalAndWrittenOnceOffIt) {
  struct Case {
    bool on_terminal;
    std::string expected;
    int redraws;
  };
  // On a terminal the repeated 0 and 10 draw nothing, which leaves four draws; each first backs
  // over the previous width, so 10% follows two backspaces and 100% three.
  const Case cases[] = {
      {false, "100%", 1},
      {true, "0%\b\b9%\b\b10%\b\b\b100%", 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.on_terminal);
    CapturedStdout out;
    PlatProgress p;
    plat_progress_begin(&p);
    EXPECT_FALSE(p.on_terminal);  // standard output is a file here
    p.on_terminal = c.on_terminal;  // as begin finds it on a terminal
    for (int percent : {0, 0, 9, 10, 10, 100}) plat_progress_show(&p, percent);
    plat_progress_end(&p);
    plat_print("%s %i\n", "â  done", 7);
    EXPECT_EQ(out.text(), c.expected + "â  done 7\n");
    EXPECT_EQ(p.redraws, c.redraws);
  }
}

// With no value shown, last_shown stays -1 and the end returns before drawing.
TEST(ConsoleTest, NothingIsWrittenWithoutAValue) {
  CapturedStdout out;
  PlatProgress p;
  plat_progress_begin(&p);
  plat_progress_end(&p);
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(p.redraws, 0);
}

TEST(ClockTest, SecondsFollowTheSystemClockAndSleepWaits) {
  long long before = static_cast<long long>(time(nullptr));
  long long now = plat_clock_seconds();
  EXPECT_GE(now, before);
  // The second may turn between the two readings, so one more is accepted.
  EXPECT_LE(now, before + 1);

  struct timespec start;
  struct timespec end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  plat_sleep_ms(30);
  clock_gettime(CLOCK_MONOTONIC, &end);
  double waited_ms = (end.tv_sec - start.tv_sec) * 1000.0 + (end.tv_nsec - start.tv_nsec) / 1e6;
  // Allows 1 ms less than asked, since the sleep is only approximate; there is no upper bound, as
  // a busy machine may wake late.
  EXPECT_GE(waited_ms, 29.0);
}

}  // namespace
