// The crontab and the systemd units of examples/: what they start exists
// and takes the options they give it, with the example settings.
#include <gtest/gtest.h>
#include <sys/wait.h>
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

// The lines of the file, without their line ends.
std::vector<std::string> all_lines(const std::string &path) {
  std::vector<std::string> lines;
  std::string text = read_file(path);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The lines of the file that are neither comments nor empty.
std::vector<std::string> content_lines(const std::string &path) {
  std::vector<std::string> lines;
  for (const std::string &line : all_lines(path))
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

// The value of the last line "key=..." of a unit file, "" when it has none.
std::string unit_setting(const std::string &path, const std::string &key) {
  std::string value;
  for (const std::string &line : content_lines(path))
    if (line.rfind(key + "=", 0) == 0) value = line.substr(key.size() + 1);
  return value;
}

// The line of a comment of the file that starts with text, without its "# ".
std::string comment_line(const std::string &path, const std::string &text) {
  std::string all = read_file(path);
  size_t at = all.find("#   " + text);
  if (at == std::string::npos) return "";
  return all.substr(at + 4, all.find('\n', at) - at - 4);
}

// Runs command through sh, with the $$ of a unit file as $, and the
// environment's additions; its exit status.
int run_unit_command(std::string command, const std::string &env) {
  for (size_t at = 0; (at = command.find("$$", at)) != std::string::npos; ++at)
    command.replace(at, 2, "$");
  std::string quoted;
  for (char c : command) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  int status = system((env + " sh -c '" + quoted + "'").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
  // --check on the example settings needs zip, the packing program; a
  // missing unpacking program is only a warning.
  SKIP_IF_MISSING(missing_archivers({kZip}));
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
  // --check on the example settings needs zip, the packing program; a
  // missing unpacking program is only a warning.
  SKIP_IF_MISSING(missing_archivers({kZip}));
  std::string timer = read_file(kExamples + "razozaz@.timer");
  EXPECT_NE(std::string::npos, timer.find("\n[Timer]\nOnCalendar="));
  EXPECT_NE(std::string::npos, timer.find("\n[Install]\nWantedBy=timers.target\n"));
  EXPECT_EQ(std::string::npos, timer.find("Unit=")) << "the service of the timer's own name runs";
  ASSERT_TRUE(file_exists(kExamples + "razozaz@.service"));

  std::string exec = unit_setting(kExamples + "razozaz@.service", "ExecStart");
  ASSERT_FALSE(exec.empty());
  for (size_t at; (at = exec.find("%i")) != std::string::npos;) exec.replace(at, 2, "tidewater");
  auto calls = razozaz_calls(exec);
  ASSERT_EQ(1u, calls.size()) << exec;
  EXPECT_EQ("/var/spool/ftn/tidewater/razozaz.ini", check_call(calls[0]));
  expect_programs_exist(exec);
  EXPECT_EQ("ftn", unit_setting(kExamples + "razozaz@.service", "User"));
}

}  // namespace

namespace {

// The service's command ends as a success for 0 (a new list) and 8
// (nothing new), and as a failure for any other status, as systemd judges
// it: exit 0 or one of SuccessExitStatus. The node list compiler of the
// drop-in that its comments show runs after 0 alone and fails nothing.
TEST(ExampleSystemdUnits, TheServiceSucceedsFor0And8AndFailsOtherwise) {
  ScratchDir dir;
  const std::string unit = kExamples + "razozaz@.service";
  std::string exec = unit_setting(unit, "ExecStart");
  ASSERT_EQ(0u, exec.find(std::string(kInstalledBinary) + " ")) << exec;
  exec.replace(0, strlen(kInstalledBinary), dir.at("razozaz"));
  std::string success_statuses = " 0 " + unit_setting(unit, "SuccessExitStatus") + " ";
  std::string compile = comment_line(unit, "ExecStopPost=");
  ASSERT_FALSE(compile.empty()) << "the unit's comments show no compiler drop-in";
  compile = compile.substr(strlen("ExecStopPost="));
  const std::string compiler = "/usr/local/bin/compile-nodelist";
  ASSERT_NE(std::string::npos, compile.find(compiler)) << compile;
  compile.replace(compile.find(compiler), compiler.size(), dir.at("compile"));
  write_file(dir.at("compile"), "#!/bin/sh\necho ran >>" + dir.at("compiled") + "\n");
  change_mode(dir.at("compile"), 0755);
  const struct {
    int status;
    bool success;
    bool compiles;
  } cases[] = {{0, true, true}, {8, true, false}, {6, false, false}, {11, false, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.status);
    write_file(dir.at("razozaz"), "#!/bin/sh\nexit " + std::to_string(c.status) + "\n");
    change_mode(dir.at("razozaz"), 0755);
    int status = run_unit_command(exec, "");
    EXPECT_EQ(c.status, status);
    EXPECT_EQ(c.success,
              success_statuses.find(" " + std::to_string(status) + " ") != std::string::npos);
    std::remove(dir.at("compiled").c_str());
    EXPECT_EQ(0, run_unit_command(compile, "EXIT_STATUS=" + std::to_string(status)));
    EXPECT_EQ(c.compiles, file_exists(dir.at("compiled")));
  }
}

}  // namespace

namespace {

// The crontab lines that the README, the man page and examples/crontab
// show: each runs razozaz quietly and sends no output anywhere, so that
// only razozaz writes its LogFile, one whole line at a time, and cron
// mails the output of a failed run.
TEST(CronLines, RunQuietlyAndSendNoOutputIntoTheLog) {
  const std::regex entry("^ *[0-9*]+ +[0-9*]+ +[0-9*]+ +[0-9*]+ +[0-9*]+ +(.*razozaz.*)$");
  int found = 0;
  for (const std::string &file : {std::string(RAZOZAZ_SOURCE_DIR) + "/README.md",
                                 std::string(RAZOZAZ_SOURCE_DIR) + "/man/razozaz.1",
                                 kExamples + "crontab"}) {
    for (const std::string &line : all_lines(file)) {
      std::smatch m;
      if (!std::regex_match(line, m, entry)) continue;
      ++found;
      std::string command = m[1];
      SCOPED_TRACE(file + ": " + line);
      EXPECT_EQ(std::string::npos, command.find('>')) << "output redirected";
      EXPECT_TRUE(std::regex_search(command, std::regex(R"(razozaz \\?-(q|\\?-quiet) )")));
    }
  }
  EXPECT_LE(4, found);
}

}  // namespace
