/*
 * Prints the program's fixed texts on the console and gives callers the words of an exit code. One
 * table, indexed by the code itself, feeds both the usage text and the lookup, so the two agree on
 * what a code means. The banner, the usage text and the option lines are separate calls, and the
 * caller decides which of them appear and in what order.
 */
#include "usage.h"

#include "console.h"

// Prints the banner: an empty line, three lines, an empty line.
void print_banner() {
  // Each string starts with the line break that ends the line before it; the first one makes the
  // leading empty line, and the last string closes its own line and adds the empty one.
  plat_print("\nKRVTOOLS - Korvane Node Difference Utilities");
  plat_print("\nVersion 1.X ( where X is meaningless )");
  plat_print("\n%s\n\n", "Keeps an FTN node list up to date, week by week");
}

namespace {

// The words of each exit code, in the order of the codes.
const char *const kExitWords[] = {
    "Everything OK",
    "No Node List file found.",
    "No Node Difference file found.",
    "Wrong Node list for Difference file.",
    "Unable to create temp file.",
    "Invalide first line in new Node List.",
    "Bad CRC in new Node List.",
    "No INI file found.",
    "Nothing to do.",
    "new list not packed or moved",
    "An incoming file could not be unpacked.",
    "Another run holds this setup.",
    "The installed list is older than StaleAfterDays.",
};
// Follows the table, so an added entry reaches both the usage text and the lookup. The position is
// the code: words inserted in the middle would shift the meaning of each later code.
constexpr int kExitCodes = static_cast<int>(sizeof kExitWords / sizeof kExitWords[0]);

}  // namespace

const char *exit_code_words(int code) {
  // With 13 entries, 12 gives the words on StaleAfterDays, while 13 and -1 give null, so a caller
  // has to test the result before printing it.
  return code >= 0 && code < kExitCodes ? kExitWords[code] : nullptr;
}

// Prints the usage text: the description, the usage, the example, then
// one line for each exit code.
void help() {
  plat_print("  Desc.: Updates a nodelist file given a difference file.\n\n");
  plat_print("  Usage: RAZOZAZ [<nodelist>]\n\n");
  plat_print("Example: RAZOZAZ nodelist.119\n\n");
  plat_print("Returns: 0 - %s\n", kExitWords[0]);
  // Width 10 is the length of "Returns: 0", so the last digit of each code stands under that 0.
  for (int code = 1; code < kExitCodes; ++code) plat_print("%10d - %s\n", code, kExitWords[code]);
}

// Prints the options, one line each, after an empty line.
void help_options() {
  plat_print("\n");
  plat_print("Options: -h, --help          this text\n");
  plat_print("         --version           the version of razozaz\n");
  plat_print("         -c, --config FILE   read the settings from FILE, not razozaz.ini\n");
  plat_print("         --check             report the settings and the next run's plan, change\n");
  plat_print("                             nothing; ends with 7 for a mistake, else the\n");
  plat_print("                             code the run would end with\n");
  plat_print("         --verify FILE...    report each list's day, year and CRC verdict\n");
  plat_print("         --status [--json]   report what the setup holds and since when, from\n");
  plat_print("                             its record, changing nothing; ends with 0 when all\n");
  plat_print("                             is well, else the code of the first trouble\n");
  plat_print("         -q, --quiet         print nothing when the run ends with 0 or 8\n");
  plat_print("         --make-diff OLD NEW DIFF  write the nodediff from list OLD to the newer\n");
  plat_print("                             list NEW into DIFF (- : standard output), checked by\n");
  plat_print("                             applying it; ends with 1 (a file is no list), 6 (bad\n");
  plat_print("                             CRC, or the check failed), 3 (NEW not newer), 4 (DIFF\n");
  plat_print("                             exists or cannot be written)\n");
  plat_print("         --force             --make-diff replaces an existing DIFF\n");
}
