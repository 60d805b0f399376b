// The usage text and the options of the command line: what each prints
// and its exit code. They run in an empty scratch directory, so none of
// them may need razozaz.ini unless it says so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_fixture.h"

namespace {

// The version that project(VERSION) gives in the top CMakeLists.txt.
std::string project_version() {
  // Read from the source tree at run time, so the expected version follows the build file and
  // isn't repeated here.
  std::string top = read_file(std::string(RAZOZAZ_SOURCE_DIR) + "/CMakeLists.txt");
  const std::string marker = "project(razozaz VERSION ";
  size_t start = top.find(marker);
  EXPECT_NE(std::string::npos, start);
  // Moves from the start of the marker to the character after it. The marker ends in a space, so
  // this is the version's first character.
  start += marker.size();
  // The version runs up to the next space: "VERSION 1.2.3 LANGUAGES" would give "1.2.3". In
  // CMakeLists.txt a space must therefore follow it directly, not a bracket or a line end.
  return top.substr(start, top.find(' ', start) - start);
}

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
    "         9 - new list not packed or moved\n"
    "        10 - An incoming file could not be unpacked.\n"
    "        11 - Another run holds this setup.\n"
    "        12 - The installed list is older than StaleAfterDays.\n";

TEST(Usage, QuestionMarkPrintsBannerAndUsageOnly) {
  ScratchDir dir;
  RunResult r = run_razozaz(dir.path(), {"?"});
  EXPECT_EQ(0, r.exit_code);
  // Comparing the whole output also proves that the option lines, which -h adds, are absent here.
  EXPECT_EQ(banner_text() + kUsage, r.output);
}

// The lines -h adds, one for each option.
const char kOptionLines[] =
    "\n"
    "Options: -h, --help          this text\n"
    "         --version           the version of razozaz\n"
    "         -c, --config FILE   read the settings from FILE, not razozaz.ini\n"
    "         --check             report the settings and the next run's plan, change\n"
    "                             nothing; ends with 7 for a mistake, else the\n"
    "                             code the run would end with\n"
    "         --verify FILE...    report each list's day, year and CRC verdict\n"
    "         --status [--json]   report what the setup holds and since when, from\n"
    "                             its record, changing nothing; ends with 0 when all\n"
    "                             is well, else the code of the first trouble\n"
    "         -q, --quiet         print nothing when the run ends with 0 or 8\n"
    "         --make-diff OLD NEW DIFF  write the nodediff from list OLD to the newer\n"
    "                             list NEW into DIFF (- : standard output), checked by\n"
    "                             applying it; ends with 1 (a file is no list), 6 (bad\n"
    "                             CRC, or the check failed), 3 (NEW not newer), 4 (DIFF\n"
    "                             exists or cannot be written)\n"
    "         --force             --make-diff replaces an existing DIFF\n";

// Begins with a semicolon because it finishes the line of an error message, and brings that line's
// newline.
const char kSeeHelp[] = "; razozaz --help lists the options.\n";

struct OptionCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char *name;
  // One element for each argument, so an option and its file are two elements.
  std::vector<std::string> args;
  std::string output;  // after the banner; "@" stands for the scratch directory
  int exit_code;
};

class Option : public testing::TestWithParam<OptionCase> {};

TEST_P(Option, PrintsItsTextAndEndsWithItsCode) {
  const OptionCase &c = GetParam();
  ScratchDir dir;
  RunResult r = run_razozaz(dir.path(), c.args);
  EXPECT_EQ(c.exit_code, r.exit_code);
  // The scratch path is known only once the directory exists, so "@" is filled in here and not in
  // the table.
  EXPECT_EQ(banner_text() + in_dir(c.output, dir.path()), r.output);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Option,
    testing::Values(
        OptionCase{"short_help", {"-h"}, std::string(kUsage) + kOptionLines, 0},
        OptionCase{"long_help", {"--help"}, std::string(kUsage) + kOptionLines, 0},
        OptionCase{"question_mark_after_an_option", {"-c", "other.ini", "?"}, kUsage, 0},
        OptionCase{"version", {"--version"}, "razozaz " + project_version() + "\n", 0},
        OptionCase{"unknown_option", {"--bogus"}, std::string("■ Unknown option --bogus") + kSeeHelp, 1},
        OptionCase{"config_without_its_file", {"--config"},
                   std::string("■ No settings file after --config") + kSeeHelp, 1},
        OptionCase{"verify_without_a_list", {"--verify"},
                   std::string("■ No node list after --verify") + kSeeHelp, 1},
        OptionCase{"two_modes", {"--check", "--version"},
                   "■ Options --check and --version cannot be used together.\n", 1},
        OptionCase{"config_too_long", {"-c", std::string(255, 'c')},
                   "■ Name too long for a path (over 254 characters): " + std::string(255, 'c') +
                       "\n",
                   1},
        OptionCase{"config_missing", {"-c", "conf/other.ini"},
                   "■ INI file not found!.\n    Looked for @/conf/other.ini\n", 7},
        OptionCase{"check_without_ini", {"--check"},
                   "■ INI file not found!.\n    Looked for @/razozaz.ini\n", 7},
        OptionCase{"json_without_status", {"--check", "--json"},
                   std::string("■ Option --json goes with --status alone") + kSeeHelp, 1}),
    [](const testing::TestParamInfo<OptionCase> &info) { return info.param.name; });

}  // namespace
