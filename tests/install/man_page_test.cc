#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "command.h"
#include "run_binary.h"
#include "scratch.h"

// Both roff checkers find nothing to warn about in the man page.
TEST(ManPage, RendersWithoutWarnings) {
  struct Checker {
    const char *program;
    std::vector<std::string> argv;
  };
  const Checker checkers[] = {
      {"groff", {"groff", "-man", "-Tutf8", "-ww", "-z", RAZOZAZ_MAN_PAGE}},
      {"mandoc", {"mandoc", "-T", "lint", "-W", "warning", RAZOZAZ_MAN_PAGE}},
  };
  ScratchDir dir;
  int checked = 0;
  for (const Checker &c : checkers) {
    if (!have_program(c.program)) continue;
    SCOPED_TRACE(c.program);
    CommandResult r = run_command(dir.path(), c.argv);
    EXPECT_EQ(0, r.exit_code);
    EXPECT_EQ("", r.err);
    EXPECT_EQ("", r.out);
    ++checked;
  }
  if (checked == 0) GTEST_SKIP() << "neither groff nor mandoc installed: apt-get install groff-base";
}

// The page names the version of the project, and nothing is left of the
// placeholder it was made from.
TEST(ManPage, NamesTheProjectVersion) {
  std::string page = read_file(RAZOZAZ_MAN_PAGE);
  EXPECT_NE(std::string::npos, page.find("\n.TH RAZOZAZ 1 ")) << page.substr(0, 200);
  EXPECT_NE(std::string::npos, page.find(" \"razozaz " RAZOZAZ_VERSION "\" ")) << page.substr(0, 200);
  EXPECT_EQ(std::string::npos, page.find("@PROJECT_VERSION@"));
}

// Each exit code under EXIT STATUS carries the words that the usage text
// of the built binary gives it ("         5 - Invalide first line ...").
TEST(ManPage, ExitStatusHasTheWordsOfTheUsageText) {
  ScratchDir dir;
  std::string usage = run_razozaz(dir.path(), {"?"}).output;
  std::string page = read_file(RAZOZAZ_MAN_PAGE);
  const std::regex code_line("^(?:Returns:)? *([0-9]) - (.*)$");
  std::istringstream lines(usage);
  std::string line;
  int codes = 0;
  while (std::getline(lines, line)) {
    std::smatch m;
    if (!std::regex_match(line, m, code_line)) continue;
    EXPECT_NE(std::string::npos, page.find(".TP\n.B " + m.str(1) + "\n" + m.str(2) + "\n"))
        << "exit code " << m.str(1) << " lacks \"" << m.str(2) << "\"";
    ++codes;
  }
  EXPECT_EQ(10, codes) << usage;
}

// The words set in bold by the page's .B and .BR lines, without the
// escape that keeps a word from being hyphenated.
static std::set<std::string> bold_words(const std::string &page) {
  std::set<std::string> words;
  std::istringstream lines(page);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(".B ", 0) != 0 && line.rfind(".BR ", 0) != 0) continue;
    std::istringstream tokens(line.substr(line.find(' ') + 1));
    std::string token;
    while (tokens >> token) {
      if (token.rfind("\\%", 0) == 0) token.erase(0, 2);
      words.insert(token);
    }
  }
  return words;
}

// Every key of the example settings file is described in the page, where
// it stands in bold (section Archivers aside: its keys are numbers).
TEST(ManPage, DescribesEveryKeyOfTheExampleSettings) {
  std::set<std::string> bold = bold_words(read_file(RAZOZAZ_MAN_PAGE));
  std::istringstream ini(read_file(RAZOZAZ_EXAMPLE_INI));
  std::string line, section;
  int keys = 0;
  while (std::getline(ini, line)) {
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      section = line.substr(1, line.find(']') - 1);
      continue;
    }
    std::string::size_type eq = line.find('=');
    if (eq == std::string::npos || section == "Archivers") continue;
    std::string key = line.substr(0, eq);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    EXPECT_EQ(1u, bold.count(key)) << "[" << section << "] " << key << " is not described";
    ++keys;
  }
  EXPECT_LT(0, keys) << "no keys found in " << RAZOZAZ_EXAMPLE_INI;
}
