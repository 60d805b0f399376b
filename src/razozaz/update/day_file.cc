#include "console.h"
#include "fs.h"
#include "nlnames.h"
#include "text.h"

// Writes the plain decimal day-numbered name, refusing one that does not fit.
bool make_day_name(char *name, size_t size, const char *dir, const char *base,
                   int day) {
  return format_text(name, size, "%s%s.%i", dir, base, day);
}

// Prints the status line for a day-numbered name too long for a path.
void print_day_name_too_long(const char *dir, const char *base, int day) {
  plat_print("■ Name too long for a path (over 254 characters): %s%s.%i\n", dir,
             base, day);
}

// Finds a day's file under its plain decimal name, else its three-digit one.
DayFileResult find_day_file(char *name, size_t size, const char *dir,
                            const char *base, int day) {
  if (!make_day_name(name, size, dir, base, day)) {
    print_day_name_too_long(dir, base, day);
    return kDayFileTooLong;
  }
  if (plat_file_exists(name)) return kDayFileFound;
  char padded[256];
  if (format_text(padded, sizeof padded, "%s%s.%03i", dir, base, day) &&
      plat_file_exists(padded) && copy_text(name, size, padded))
    return kDayFileFound;
  return kDayFileMissing;
}
