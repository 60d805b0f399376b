// CHANGELOG.md, the version of the package and razozaz --version agree,
// and the package's Debian changelog is CHANGELOG.md's first entry.
#include <gtest/gtest.h>

#include <ctime>
#include <regex>
#include <sstream>
#include <string>

#include "run_binary.h"
#include "scratch.h"

namespace {

// The first entry's heading of CHANGELOG.md: "## VERSION (YYYY-MM-DD)".
std::smatch first_heading(const std::string &changelog) {
  std::smatch m;
  EXPECT_TRUE(std::regex_search(changelog, m,
                                std::regex("\n## ([^ \n]+) \\(([0-9]{4})-([0-9]{2})-([0-9]{2})\\)\n")))
      << "CHANGELOG.md has no entry \"## VERSION (YYYY-MM-DD)\"";
  return m;
}

// The items "- ..." of the first entry, each as its first line.
std::vector<std::string> first_entry_items(const std::string &changelog, const std::smatch &heading) {
  std::string entry = changelog.substr(heading.position(0) + heading.length(0));
  entry = entry.substr(0, entry.find("\n## "));
  std::vector<std::string> items;
  std::istringstream lines(entry);
  std::string line;
  while (std::getline(lines, line))
    if (line.rfind("- ", 0) == 0) items.push_back(line.substr(2));
  return items;
}

}  // namespace

// The first entry is of the project's version, which razozaz --version
// prints.
TEST(Changelog, FirstEntryIsTheVersionOfThisBuild) {
  std::string changelog = read_file(std::string(RAZOZAZ_SOURCE_DIR) + "/CHANGELOG.md");
  std::smatch heading = first_heading(changelog);
  ASSERT_FALSE(heading.empty());
  EXPECT_EQ(RAZOZAZ_VERSION, heading.str(1));
  ScratchDir dir;
  RunResult r = run_razozaz(dir.path(), {"--version"});
  EXPECT_EQ(0, r.exit_code);
  EXPECT_NE(std::string::npos, r.output.find("\nrazozaz " + heading.str(1) + "\n")) << r.output;
}

// The Debian changelog the package installs holds the first entry's
// version, every item, each line within the 80 columns Debian allows, and
// the entry's date.
TEST(Changelog, DebianChangelogIsTheFirstEntry) {
  std::string changelog = read_file(std::string(RAZOZAZ_SOURCE_DIR) + "/CHANGELOG.md");
  std::smatch heading = first_heading(changelog);
  ASSERT_FALSE(heading.empty());
  std::string debian = read_file(std::string(RAZOZAZ_BUILD_DIR) + "/doc/changelog");
  EXPECT_EQ(0u, debian.find("razozaz (" + heading.str(1) + ") unstable; urgency=medium\n\n"))
      << debian;
  std::vector<std::string> items = first_entry_items(changelog, heading);
  EXPECT_LT(5u, items.size());
  for (const std::string &item : items)
    EXPECT_NE(std::string::npos, debian.find("\n  * " + item + "\n")) << item;
  std::istringstream lines(debian);
  std::string line;
  int item_lines = 0;
  while (std::getline(lines, line)) {
    EXPECT_GE(80u, line.size()) << line;
    if (line.rfind("  * ", 0) == 0) ++item_lines;
  }
  EXPECT_EQ(static_cast<int>(items.size()), item_lines);

  std::tm date{};
  date.tm_year = std::stoi(heading.str(2)) - 1900;
  date.tm_mon = std::stoi(heading.str(3)) - 1;
  date.tm_mday = std::stoi(heading.str(4));
  time_t at = timegm(&date);
  char expected[64];
  ASSERT_LT(0u, strftime(expected, sizeof expected, "%a, %d %b %Y 00:00:00 +0000", gmtime(&at)));
  EXPECT_NE(std::string::npos, debian.find(">  " + std::string(expected) + "\n")) << debian;
}
