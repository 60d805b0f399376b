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
  const std::regex code_line("^(?:Returns:)? *([0-9]+) - (.*)$");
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
  EXPECT_EQ(13, codes) << usage;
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

// The text of a roff line as it reads: fonts dropped, escaped hyphens
// plain.
static std::string roff_text(std::string line) {
  line = std::regex_replace(line, std::regex("\\\\f[BIRP]"), "");
  return std::regex_replace(line, std::regex("\\\\-"), "-");
}

// The page's EXIT STATUS holds, for each code of the README's table of
// exit codes, the README's words and what to do, in the README's order.
TEST(ManPage, ExitStatusIsTheReadmeTable) {
  std::string readme = read_file(std::string(RAZOZAZ_SOURCE_DIR) + "/README.md");
  std::string page = read_file(RAZOZAZ_MAN_PAGE);
  size_t section = page.find("\n.SH EXIT STATUS\n");
  ASSERT_NE(std::string::npos, section);
  const std::regex row("\n\\| ([0-9]+) \\| ([^|\n]+) \\| ([^|\n]+) \\|");
  size_t at = section;
  int rows = 0;
  for (std::sregex_iterator m(readme.begin(), readme.end(), row), end; m != end; ++m) {
    std::string entry = ".TP\n.B " + (*m)[1].str() + "\n" + (*m)[2].str() + "\n.br\n";
    size_t found = page.find(entry, at);
    ASSERT_NE(std::string::npos, found) << entry;
    size_t text = found + entry.size();
    std::string todo = roff_text(page.substr(text, page.find('\n', text) - text));
    EXPECT_EQ(std::regex_replace((*m)[3].str(), std::regex("`"), ""), todo);
    at = text;
    ++rows;
  }
  EXPECT_EQ(13, rows);
}

// Every key that razozaz knows in section Options, as --check lists them
// from a settings file without any, has its entry in the page, and a
// number's entry names the default the run uses.
TEST(ManPage, DescribesEveryKeyTheProgramKnows) {
  ScratchDir dir;
  write_file(dir.at("razozaz.ini"), "[Options]\n");
  std::string check = run_razozaz(dir.path(), {"--check"}).output;
  std::string page = read_file(RAZOZAZ_MAN_PAGE);
  const std::regex unset("\n    ([A-Za-z]+) is not set(?:; the run uses ([^.\n]+)|\n    \\(the run waits ([0-9]+) seconds\\))");
  int keys = 0;
  for (std::sregex_iterator m(check.begin(), check.end(), unset), end; m != end; ++m) {
    std::string key = (*m)[1];
    size_t entry = page.find(".TP\n.B \\%" + key + "\n");
    if (entry == std::string::npos) entry = page.find(".TP\n.B " + key + "\n");
    ASSERT_NE(std::string::npos, entry) << key << " has no entry in the page";
    std::string text = page.substr(entry, page.find(".TP\n", entry + 4) - entry);
    std::string number = (*m)[2].matched ? (*m)[2].str() : (*m)[3].str();
    if (std::regex_match(number, std::regex("-?[0-9]+"))) {
      EXPECT_TRUE(text.find("Flag:") != std::string::npos ||
                  text.find("default " + number + ".") != std::string::npos ||
                  text.find("default " + number + ",") != std::string::npos)
          << key << " uses " << number << " by default:\n" << text;
    }
    ++keys;
  }
  EXPECT_EQ(25, keys) << check;
}

// OPTIONS describes --status and shows its JSON object, whose keys are
// the keys razozaz --status --json writes, as Python's json module reads
// both.
TEST(ManPage, ShowsTheKeysOfTheStatusJson) {
  if (!have_program("python3")) GTEST_SKIP() << "python3 not installed: apt-get install python3";
  std::string page = read_file(RAZOZAZ_MAN_PAGE);
  size_t option = page.find("\n.BR \\-\\-status \" [\" \\-\\-json ]\n");
  ASSERT_NE(std::string::npos, option);
  size_t start = page.find("\n.EX\n", option);
  size_t end = page.find("\n.EE\n", start);
  ASSERT_NE(std::string::npos, end);
  std::string example = std::regex_replace(page.substr(start + 5, end - start - 5),
                                           std::regex("\\\\-"), "-");
  ScratchDir dir;
  write_file(dir.at("example.json"), example);
  write_file(dir.at("razozaz.ini"),
             "[Options]\nTempDirectory=\nNodeListName=NODELIST\nNodeDiffName=NODEDIFF\n"
             "NewNodeListName=NODELIST\n");
  RunResult status = run_razozaz(dir.path(), {"--status", "--json"});
  EXPECT_EQ(1, status.exit_code) << status.output;
  write_file(dir.at("status.json"), status.output);
  CommandResult keys = run_command(
      dir.path(), {"python3", "-c",
                   "import json, sys\n"
                   "for f in sys.argv[1:]: print(sorted(json.load(open(f))))\n",
                   dir.at("example.json"), dir.at("status.json")});
  ASSERT_EQ(0, keys.exit_code) << keys.err << example;
  std::vector<std::string> lines;
  std::istringstream out(keys.out);
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  ASSERT_EQ(2u, lines.size()) << keys.out;
  EXPECT_EQ(lines[0], lines[1]);
}
