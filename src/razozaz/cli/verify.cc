#include "verify.h"

#include <cerrno>
#include <cstdint>

#include "console.h"
#include "diff_check.h"
#include "shared_open.h"
#include "survey.h"

// Exit codes of --verify, in the words of the usage text.
enum VerifyResult {
  kVerifyMatches = 0,     // "Everything OK"
  kVerifyUnreadable = 1,  // "No Node List file found."
  kVerifyBadCrc = 6,      // "Bad CRC in new Node List."
};

// Verifies one list; its exit code as verify_lists counts it. The header
// is read as the run reads it, so that both judge a list alike.
static int verify_list(const char *path, int32_t time_out) {
  SurveyFile file;
  survey_file(path, time_out, &file);
  if (!file.file.readable) {
    plat_print("■ Could not access the nodelist %s!\n", path);
    if (file.error != 0) print_reason(file.error);
    return kVerifyUnreadable;
  }
  int day = file.file.date.day;
  int year = file.file.date.year;
  uint16_t embedded_crc = 0;
  if (!file.file.date.dated || !header_crc_of(file.first_line.c_str(), &embedded_crc)) {
    plat_print("■ No day number, year and CRC in the first line of %s!\n", path);
    return kVerifyUnreadable;
  }
  // A nodediff carries its list's header line; it is named for what it is.
  if (file.file.kind == kWeekDiff) {
    plat_print("■ %s is a nodediff for the list of day %d of %d, not a node list!\n", path, day,
               year);
    return kVerifyUnreadable;
  }
  uint16_t calculated = 0;
  errno = 0;
  ListCheck check = check_crc_forms(path, embedded_crc, &calculated, time_out);
  if (check == kListUnreadable) {
    int reason = errno;
    plat_print("■ Could not access the nodelist %s!\n", path);
    if (reason != 0) print_reason(reason);
    return kVerifyUnreadable;
  }
  if (check != kListGood) {
    plat_print("■ %s: day %d of %d, CRC %05u does not match, calculated %05u!\n", path, day, year,
               static_cast<unsigned>(embedded_crc), static_cast<unsigned>(calculated));
    return kVerifyBadCrc;
  }
  plat_print("■ %s: day %d of %d, CRC %05u matches.\n", path, day, year,
             static_cast<unsigned>(embedded_crc));
  return kVerifyMatches;
}

// Verifies every list; an unreadable one outweighs a bad CRC.
int verify_lists(const char *const *paths, int count, int32_t time_out) {
  int result = kVerifyMatches;
  for (int i = 0; i < count; ++i) {
    int one = verify_list(paths[i], time_out);
    if (one == kVerifyUnreadable || (one == kVerifyBadCrc && result == kVerifyMatches)) result = one;
  }
  return result;
}
