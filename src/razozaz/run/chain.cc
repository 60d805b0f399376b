#include "config_info.h"
#include "nlnames.h"
#include "nodediff.h"
#include "stages.h"

// Applies each week's nodediff while the last one succeeded. A result of
// 3 changes nothing, so trying the same diff again would loop for ever:
// every result but 0 ends the chain.
ChainResult run_chain(char *nodelist, int16_t day, int16_t year) {
  ChainResult result{kDiffApplied, true};
  char temp[kTextSize];
  while (find_day_file(temp, sizeof temp, CI.TempDir, CI.NDName, day) ==
         kDayFileFound) {
    result.nothing_to_do = false;
    result.ret = nodediff(nodelist, temp);
    if (result.ret != kDiffApplied) break;
    if (find_day_file(nodelist, kTextSize, CI.TempDir, CI.NLName, day) ==
        kDayFileTooLong)
      break;
    AddDay(year, day, 7);
  }
  return result;
}
