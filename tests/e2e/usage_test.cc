#include <gtest/gtest.h>

#include "run_binary.h"
#include "scratch.h"

// The usage text exactly as the utility must print it.
static const char kUsage[] =
    "  Desc.: Updates a nodelist file given a difference file.\n\n"
    "  Usage: RAZOZAZ [<nodelist>]\n\n"
    "Example: RAZOZAZ nodelist.119\n\n"
    "Returns: 0 - Everything OK\n"
    "         1 - No Node List file found.\n"
    "         2 - No Node Difference file found.\n"
    "         3 - Wrong Node list for Difference file.\n"
    "         4 - Unable to create temp file.\n"
    "         5 - Invalide first line in new Node List.\n"
    "         6 - Bad CRC in new Node List.\n"
    "         7 - No INI file found.\n"
    "         8 - Nothing to do.\n"
    "         9 - new list not packed or moved\n";

TEST(Usage, QuestionMarkPrintsBannerAndUsageOnly) {
  ScratchDir dir;
  RunResult r = run_razozaz(dir.path(), {"?"});
  EXPECT_EQ(0, r.exit_code);
  EXPECT_EQ(banner_text() + kUsage, r.output);
}
