// The crontab and the systemd units of examples/: what they start exists
// and takes the options they give it, with the example settings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "archive_test_support.h"
#include "run_binary.h"
#include "scratch.h"

namespace {

const std::string kExamples = std::string(RAZOZAZ_SOURCE_DIR) + "/examples/";

// Where the package installs the binary (cmake --install --prefix /usr).
const char kInstalledBinary[] = "/usr/bin/razozaz";

// The lines of the file that are neither comments nor empty.
std::vector<std::string> content_lines(const std::string &path) {
  std::vector<std::string> lines;
  std::string text = read_file(path);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line[0] != '#') lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The arguments of each razozaz that command starts, as words.
std::vector<std::vector<std::string>> razozaz_calls(const std::string &command) {
  std::vector<std::vector<std::string>> calls;
  const std::regex call(std::string(kInstalledBinary) + "((?: [^ ;&|']+)*)");
  for (std::sregex_iterator m(command.begin(), command.end(), call), end; m != end; ++m) {
    std::vector<std::string> words;
    std::string args = (*m)[1];
    const std::regex word("[^ ]+");
    for (std::sregex_iterator w(args.begin(), args.end(), word); w != end; ++w)
      words.push_back(w->str());
    calls.push_back(words);
  }
  return calls;
}

// Every absolute program path in command that is not the operator's own
// (under /usr/local, like the node list compiler) nor razozaz exists here.
void expect_programs_exist(const std::string &command) {
  const std::regex program("(?:^|[ ;&|'])(/(?:bin|usr/bin|sbin|usr/sbin)/[^ ;&|']+)");
  for (std::sregex_iterator m(command.begin(), command.end(), program), end; m != end; ++m) {
    std::string path = (*m)[1];
    if (path == kInstalledBinary) continue;
    EXPECT_EQ(0, access(path.c_str(), X_OK)) << path << " named in " << command;
  }
}

// Runs the built razozaz with the arguments of a call, its settings file
// moved into a scratch copy of the example layout, and --check: the
// options are taken and the example setup is clean. Returns the settings
// file named.
std::string check_call(const std::vector<std::string> &call) {
  ScratchDir root;
  std::vector<std::string> args;
  std::string settings;
  for (size_t i = 0; i < call.size(); ++i) {
    args.push_back(call[i]);
    if ((call[i] == "-c" || call[i] == "--config") && i + 1 < call.size()) {
      settings = call[++i];
      std::string dir = root.at(settings.substr(1, settings.rfind('/')));
      EXPECT_EQ(0, system(("mkdir -p '" + dir + "temp' '" + dir + "incoming' '" + dir +
                           "nodelist'")
                              .c_str()));
      write_file(root.at(settings.substr(1)), read_file(kExamples + "razozaz.ini"));
      args.push_back(root.at(settings.substr(1)));
    }
  }
  EXPECT_FALSE(settings.empty()) << "each run names its settings file";
  args.push_back("--check");
  ScratchDir home;
  RunResult r = run_razozaz(home.path(), args);
  // The settings are clean, and no list is at hand yet: the plan states 1.
  EXPECT_EQ(1, r.exit_code) << r.output;
  EXPECT_NE(std::string::npos, r.output.find("■ No problems found in the settings.\n"))
      << r.output;
  return settings;
}

// One line a network, each with a settings file of its own, started only
// with options razozaz takes.
TEST(ExampleCrontab, EachLineRunsRazozazForOneNetwork) {
  // --check on the example settings looks for the programs of its archivers.
  SKIP_IF_MISSING(missing_archivers({kZip, kArj}));
  std::set<std::string> settings_files;
  std::vector<std::string> lines = content_lines(kExamples + "crontab");
  ASSERT_LE(2u, lines.size());
  const std::regex entry("([^ ]+ +){5}(.+)");
  for (const std::string &line : lines) {
    SCOPED_TRACE(line);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, entry));
    std::string command = m[2];
    auto calls = razozaz_calls(command);
    ASSERT_EQ(1u, calls.size());
    settings_files.insert(check_call(calls[0]));
    expect_programs_exist(command);
  }
  EXPECT_EQ(lines.size(), settings_files.size());
}

// The timer starts the service of its own name, which runs razozaz for the
// network of its instance name.
TEST(ExampleSystemdUnits, TheTimerStartsTheServiceThatRunsRazozaz) {
  // --check on the example settings looks for the programs of its archivers.
  SKIP_IF_MISSING(missing_archivers({kZip, kArj}));
  std::string timer = read_file(kExamples + "razozaz@.timer");
  EXPECT_NE(std::string::npos, timer.find("\n[Timer]\nOnCalendar="));
  EXPECT_NE(std::string::npos, timer.find("\n[Install]\nWantedBy=timers.target\n"));
  EXPECT_EQ(std::string::npos, timer.find("Unit=")) << "the service of the timer's own name runs";
  ASSERT_TRUE(file_exists(kExamples + "razozaz@.service"));

  std::string exec;
  for (const std::string &line : content_lines(kExamples + "razozaz@.service"))
    if (line.rfind("ExecStart=", 0) == 0) exec = line.substr(strlen("ExecStart="));
  ASSERT_FALSE(exec.empty());
  // systemd writes a dollar sign as $$ and the instance name as %i.
  for (size_t at; (at = exec.find("$$")) != std::string::npos;) exec.replace(at, 2, "$");
  for (size_t at; (at = exec.find("%i")) != std::string::npos;) exec.replace(at, 2, "tidewater");
  auto calls = razozaz_calls(exec);
  ASSERT_EQ(1u, calls.size()) << exec;
  EXPECT_EQ("/var/spool/ftn/tidewater/razozaz.ini", check_call(calls[0]));
  expect_programs_exist(exec);
  // Only exit status 0 starts the compiler; 8 ends as a success.
  EXPECT_NE(std::string::npos, exec.find("if [ $status -eq 0 ]; then exec /usr/local/bin/"));
  EXPECT_NE(std::string::npos, exec.find("[ $status -eq 8 ] || exit $status"));
}

}  // namespace
