#include "usage.h"

#include "console.h"

// Prints the banner: an empty line, three lines, an empty line.
void print_banner() {
  plat_print("\nKRVTOOLS - Korvane Node Difference Utilities");
  plat_print("\nVersion 1.X ( where X is meaningless )");
  plat_print("\n%s\n\n", "Keeps an FTN node list up to date, week by week");
}

// Prints the usage text, fourteen strings in this order.
void help() {
  plat_print("  Desc.: Updates a nodelist file given a difference file.\n\n");
  plat_print("  Usage: RAZOZAZ [<nodelist>]\n\n");
  plat_print("Example: RAZOZAZ nodelist.119\n\n");
  plat_print("Returns: 0 - Everything OK\n");
  plat_print("         1 - No Node List file found.\n");
  plat_print("         2 - No Node Difference file found.\n");
  plat_print("         3 - Wrong Node list for Difference file.\n");
  plat_print("         4 - Unable to create temp file.\n");
  plat_print("         5 - Invalide first line in new Node List.\n");
  plat_print("         6 - Bad CRC in new Node List.\n");
  plat_print("         7 - No INI file found.\n");
  plat_print("         8 - Nothing to do.\n");
  plat_print("         9 - new list not packed or moved\n");
  plat_print("        10 - An incoming file could not be unpacked.\n");
  plat_print("        11 - Another run holds this setup.\n");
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
  plat_print("         -q, --quiet         print nothing when the run ends with 0 or 8\n");
  plat_print("         --make-diff OLD NEW DIFF  write the nodediff from list OLD to the newer\n");
  plat_print("                             list NEW into DIFF (- : standard output), checked by\n");
  plat_print("                             applying it; ends with 1 (a file is no list), 6 (bad\n");
  plat_print("                             CRC, or the check failed), 3 (NEW not newer), 4 (DIFF\n");
  plat_print("                             exists or cannot be written)\n");
  plat_print("         --force             --make-diff replaces an existing DIFF\n");
}
