// The commands that README.md shows, run as the README says, so that the
// README cannot go stale. Commands that need root or a real machine are
// run in a form this test can run: the install lines into a scratch root
// (the paths /usr/ and /var/ moved under it, "sudo" dropped), dpkg -i as
// dpkg-deb -x, apt-get install as a look whether the packages are
// installed, the two build commands by CI and the presets they name, and
// the Windows lines checked for the files the release holds (the batch
// file itself runs under wine in the WeeklyBatch test).
#include <fnmatch.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "archive_test_support.h"
#include "command.h"
#include "emulator.h"
#include "nodelist_fixture.h"
#include "run_binary.h"
#include "scratch.h"

namespace fs = std::filesystem;

namespace {

const std::string kSource = RAZOZAZ_SOURCE_DIR;

// One fenced block of the README: its language and its lines.
struct Block {
  std::string language;
  std::vector<std::string> lines;
};

// The fenced blocks of the README, in order.
std::vector<Block> readme_blocks() {
  std::vector<Block> blocks;
  std::istringstream text(read_file(kSource + "/README.md"));
  std::string line;
  bool inside = false;
  while (std::getline(text, line)) {
    if (line.rfind("```", 0) == 0) {
      if (!inside) blocks.push_back({line.substr(3), {}});
      inside = !inside;
    } else if (inside) {
      blocks.back().lines.push_back(line);
    }
  }
  EXPECT_FALSE(inside) << "README.md ends inside a code block";
  return blocks;
}

// The blocks of one language.
std::vector<Block> blocks_of(const std::string &language) {
  std::vector<Block> found;
  for (const Block &b : readme_blocks())
    if (b.language == language) found.push_back(b);
  return found;
}

// How this test runs a command of the README.
enum How {
  kByCi,         // .ci/run runs it as it stands
  kInstalled,    // apt-get install: the packages are installed here
  kPreset,       // builds this build tree: the preset exists
  kFromSource,   // cmake --install into the scratch root
  kPackage,      // cpack of this build tree, dpkg -i as dpkg-deb -x
  kSetup,        // run in the scratch root, one after another
  kWeekly,       // a crontab line, run week after week
  kTaskSchedule,  // schtasks: checked for the batch file it starts
  kMakeDiff       // --make-diff: run on two lists of the lists' names
};

struct Command {
  const char *line;  // as the README shows it
  How how;
};

const Command kCommands[] = {
    {"./examples/run-demo", kByCi},
    {"cmake --workflow --preset test", kByCi},
    {"apt-get install cmake g++ zip unzip libgmock-dev", kInstalled},
    {"cd build/default && cpack -G DEB", kPackage},
    {"sudo dpkg -i razozaz_*_amd64.deb", kPackage},
    {"sudo apt-get install zip unzip arc arj", kInstalled},
    {"cmake --preset default", kPreset},
    {"cmake --build --preset default", kPreset},
    {"sudo cmake --install build/default --prefix /usr/local", kFromSource},
    {"mkdir -p /var/spool/ftn/tidewater && cd /var/spool/ftn/tidewater", kSetup},
    {"mkdir incoming temp nodelist", kSetup},
    {"cp /usr/share/doc/razozaz/examples/razozaz.ini .", kSetup},
    {"cp ~/NODELIST.362 incoming/", kSetup},
    {"razozaz -c /var/spool/ftn/tidewater/razozaz.ini --check", kSetup},
    {"razozaz -c /var/spool/ftn/tidewater/razozaz.ini", kSetup},
    {"20 6 * * 5  /usr/bin/razozaz --quiet -c /var/spool/ftn/tidewater/razozaz.ini && "
     "/usr/local/bin/compile-nodelist",
     kWeekly},
    {"schtasks /create /tn razozaz /sc weekly /d MON /st 04:30 /tr "
     "\"C:\\FIDO\\NODELIST\\weekly.cmd\"",
     kTaskSchedule},
    {"razozaz --make-diff NODELIST.004 NODELIST.011 NODEDIFF.011", kMakeDiff},
};

// The lines of the README's command blocks (shell, crontab and the
// Windows command lines; a batch file is a file, not a command).
std::vector<std::string> readme_commands() {
  std::vector<std::string> lines;
  for (const Block &b : readme_blocks()) {
    bool commands = b.language == "sh" || b.language == "crontab" ||
                    (b.language == "bat" && !b.lines.empty() && b.lines[0] != "@echo off");
    if (!commands) continue;
    for (const std::string &line : b.lines)
      if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// The README's commands run this way, in their order.
std::vector<std::string> commands_run(How how) {
  std::vector<std::string> lines;
  std::set<std::string> known;
  for (const Command &c : kCommands)
    if (c.how == how) known.insert(c.line);
  for (const std::string &line : readme_commands())
    if (known.count(line)) lines.push_back(line);
  return lines;
}

// The line as it runs in the scratch root: "sudo" dropped, /usr/ and /var/
// under root, ~ the scratch home.
std::string in_root(const std::string &line, const std::string &root) {
  std::string moved = std::regex_replace(line, std::regex("^sudo "), "");
  moved = std::regex_replace(moved, std::regex("(^| )(/usr/|/var/)"), "$1" + root + "$2");
  return std::regex_replace(moved, std::regex("(^| )~/"), "$1$HOME/");
}

// Runs script with /bin/sh in dir, the scratch root's /usr/bin first on PATH
// and home as HOME.
CommandResult run_in_root(const std::string &dir, const std::string &root,
                          const std::string &script) {
  return run_command(dir, {"sh", "-c",
                           "export HOME='" + root + "/home/ftn' PATH='" + root +
                               "/usr/bin':\"$PATH\"\n" + script});
}

// Sets each key of an ini block in the settings file at path, in section
// Options, as an operator edits the example.
void apply_ini_block(const Block &block, const std::string &path, const std::string &root) {
  std::string settings = read_file(path);
  for (const std::string &line : block.lines) {
    std::string::size_type eq = line.find('=');
    if (line.empty() || line[0] == ';' || eq == std::string::npos) continue;
    std::string key = line.substr(0, eq);
    std::string value = std::regex_replace(line.substr(eq + 1), std::regex("^/(usr|var)/"),
                                           root + "/$1/");
    std::regex set_line("\n" + key + "=[^\n]*");
    ASSERT_TRUE(std::regex_search(settings, set_line)) << key << " is not in the example";
    settings = std::regex_replace(settings, set_line, "\n" + key + "=" + value);
  }
  write_file(path, settings);
}

// Installs this build tree under root/usr, as the package does.
void install_into(const std::string &root, const std::string &prefix) {
  CommandResult r =
      run_command(root, {RAZOZAZ_CMAKE, "--install", RAZOZAZ_BUILD_DIR, "--prefix", prefix});
  ASSERT_EQ(0, r.exit_code) << r.out << r.err;
}

}  // namespace

// Each command the README shows is one this test runs, and each command
// this test knows stands in the README.
TEST(ReadmeCommands, EachIsOneThisTestRuns) {
  std::vector<std::string> shown = readme_commands();
  std::set<std::string> known;
  for (const Command &c : kCommands) known.insert(c.line);
  for (const std::string &line : shown)
    EXPECT_EQ(1u, known.count(line)) << "README.md shows a command no test runs: " << line;
  for (const Command &c : kCommands)
    EXPECT_EQ(1, std::count(shown.begin(), shown.end(), c.line))
        << "README.md no longer shows: " << c.line;
}

// The two commands are run by CI as they stand: the demo line itself, the
// test workflow through the function that fails on skipped tests.
TEST(ReadmeCommands, TheTwoCommandsRunInCi) {
  std::string ci = read_file(kSource + "/.ci/run");
  EXPECT_NE(std::string::npos, ci.find("\n./examples/run-demo"));
  EXPECT_NE(std::string::npos, ci.find("\nworkflow_without_skips test\n"));
  EXPECT_NE(std::string::npos, ci.find("cmake --workflow --preset \"$1\""));
  EXPECT_EQ(2u, commands_run(kByCi).size());
  EXPECT_TRUE(fs::exists(kSource + "/examples/run-demo"));
}

// The packages each apt-get line names are packages this machine has
// installed, as CI installs them.
TEST(ReadmeCommands, NamePackagesThatExist) {
  SKIP_IF_MISSING(missing_programs({{"dpkg-query", "dpkg"}}));
  std::vector<std::string> lines = commands_run(kInstalled);
  ASSERT_EQ(2u, lines.size());
  for (const std::string &line : lines) {
    std::istringstream words(line.substr(line.find("install ") + 8));
    std::string package;
    while (words >> package) {
      CommandResult r = run_command(".", {"dpkg-query", "-W", "-f", "${Status}", package});
      EXPECT_EQ("install ok installed", r.out) << package << " of " << line;
    }
  }
}

// The build lines name presets that make the build tree the other lines
// use (build/default); this tree is built so.
TEST(ReadmeCommands, BuildWithTheDefaultPresets) {
  ASSERT_EQ(2u, commands_run(kPreset).size());
  std::string presets = read_file(kSource + "/CMakePresets.json");
  EXPECT_TRUE(std::regex_search(
      presets, std::regex("\"name\": \"default\",[^}]*\"binaryDir\": \"\\$\\{sourceDir\\}/build/default\"")));
  EXPECT_NE(std::string::npos,
            presets.find("{ \"name\": \"default\", \"configurePreset\": \"default\""));
}

// Installing from source puts the program and the example settings where
// the README says.
TEST(ReadmeCommands, InstallFromSource) {
  std::vector<std::string> lines = commands_run(kFromSource);
  ASSERT_EQ(1u, lines.size());
  ScratchDir root;
  std::smatch m;
  std::string moved = in_root(lines[0], root.path());
  ASSERT_TRUE(std::regex_search(moved, m, std::regex("--prefix ([^ ]+)$"))) << moved;
  install_into(root.path(), m[1]);
  EXPECT_TRUE(file_exists(root.at("usr/local/bin/razozaz")));
  EXPECT_TRUE(file_exists(root.at("usr/local/share/doc/razozaz/examples/razozaz.ini")));
  EXPECT_NE(std::string::npos, read_file(kSource + "/README.md")
                                   .find("`/usr/local/share/doc/razozaz/examples/razozaz.ini`"));
}

// The package lines: cpack in this build tree makes the package the dpkg
// line names, and it unpacks to a razozaz of this version.
TEST(ReadmeCommands, MakeAndInstallTheDebianPackage) {
  if (under_emulator()) GTEST_SKIP() << "native only, as the package test";
  SKIP_IF_MISSING(missing_programs({{"dpkg-deb", "dpkg"}, {"dpkg-shlibdeps", "dpkg-dev"}}));
  std::vector<std::string> lines = commands_run(kPackage);
  ASSERT_EQ(2u, lines.size());
  ASSERT_EQ("cd build/default && cpack -G DEB", lines[0]);
  ScratchDir scratch;
  CommandResult packed = run_command(
      scratch.path(), {RAZOZAZ_CPACK, "--config", std::string(RAZOZAZ_BUILD_DIR) + "/CPackConfig.cmake",
                       "-G", "DEB", "-B", scratch.at("out")});
  ASSERT_EQ(0, packed.exit_code) << packed.out << packed.err;
  std::string pattern = lines[1].substr(lines[1].rfind(' ') + 1);
  CommandResult arch = run_command(".", {"dpkg", "--print-architecture"});
  if (arch.out != "amd64\n") GTEST_SKIP() << "the README names the amd64 package";
  std::string deb;
  for (const auto &entry : fs::directory_iterator(scratch.at("out")))
    if (fnmatch(pattern.c_str(), entry.path().filename().c_str(), 0) == 0) deb = entry.path();
  ASSERT_FALSE(deb.empty()) << pattern << " names no package cpack made";
  EXPECT_NE(std::string::npos, deb.find("razozaz_" RAZOZAZ_VERSION "_amd64.deb")) << deb;
  CommandResult unpacked = run_command(scratch.path(), {"dpkg-deb", "-x", deb, scratch.at("root")});
  ASSERT_EQ(0, unpacked.exit_code) << unpacked.err;
  CommandResult version = run_command(scratch.path(), {scratch.at("root/usr/bin/razozaz"), "--version"});
  EXPECT_NE(std::string::npos, version.out.find("\nrazozaz " RAZOZAZ_VERSION "\n")) << version.out;
  EXPECT_TRUE(file_exists(scratch.at("root/usr/share/doc/razozaz/examples/razozaz.ini")));
}

// The first setup of one network, then its crontab line week after week:
// the README's lines in a scratch root with the example's weekly files, a
// stand-in for the node's list compiler, and what the README says comes
// of them.
TEST(ReadmeCommands, SetUpOneNetworkAndRunItEveryWeek) {
  if (under_emulator())
    GTEST_SKIP() << "native only: the README's lines start the installed program itself, "
                    "which a cross build's program cannot be without its emulator";
  // The example settings name the programs of zip, arc and arj.
  SKIP_IF_MISSING(missing_archivers({kZip, kArc, kArj}));
  ScratchDir root;
  install_into(root.path(), root.at("usr"));
  const std::string weekly = kSource + "/examples/weekly/";
  ASSERT_EQ(0, make_dir(root.at("home")));
  ASSERT_EQ(0, make_dir(root.at("home/ftn")));
  write_file(root.at("home/ftn/NODELIST.362"), read_file(weekly + "NODELIST.362"));
  ASSERT_EQ(0, system(("mkdir -p '" + root.at("usr/local/bin") + "'").c_str()));
  const std::string compiler = root.at("usr/local/bin/compile-nodelist");
  write_file(compiler, "#!/bin/sh\necho compiled >>'" + root.at("compiled") + "'\n");
  ASSERT_EQ(0, change_mode(compiler, 0755));

  std::vector<std::string> setup = commands_run(kSetup);
  ASSERT_EQ(6u, setup.size());
  // The lines up to the copy of the example, the README's edits of it,
  // then the rest.
  std::string script = "set -e\n";
  size_t line = 0;
  for (; line < setup.size() && setup[line].rfind("cp /usr/share/doc/", 0) != 0; ++line)
    script += in_root(setup[line], root.path()) + "\n";
  ASSERT_LT(line, setup.size());
  script += in_root(setup[line++], root.path()) + "\n";
  CommandResult made = run_in_root(root.path(), root.path(), script);
  ASSERT_EQ(0, made.exit_code) << made.out << made.err;
  const std::string net = root.at("var/spool/ftn/tidewater/");
  std::vector<Block> ini = blocks_of("ini");
  ASSERT_EQ(2u, ini.size());
  apply_ini_block(ini[0], net + "razozaz.ini", root.path());
  std::string rest = "set -e\ncd '" + net + "'\n";
  for (; line < setup.size(); ++line) rest += in_root(setup[line], root.path()) + "\n";
  CommandResult first = run_in_root(root.path(), root.path(), rest);
  ASSERT_EQ(0, first.exit_code) << first.out << first.err;
  EXPECT_TRUE(file_exists(net + "nodelist/NODELIST.362"));
  // Each line of output that the README shows is what the run printed.
  int shown_lines = 0;
  for (const Block &b : blocks_of("text")) {
    for (const std::string &shown : b.lines) {
      if (shown.rfind("■ ", 0) != 0) continue;
      EXPECT_NE(std::string::npos, first.out.find(in_root(shown, root.path()) + "\n"))
          << shown << "\n" << first.out;
      ++shown_lines;
    }
  }
  EXPECT_EQ(2, shown_lines);

  std::vector<std::string> cron = commands_run(kWeekly);
  ASSERT_EQ(1u, cron.size());
  std::smatch m;
  ASSERT_TRUE(std::regex_match(cron[0], m, std::regex("(?:[^ ]+ +){5}(.+)")));
  const std::string job = in_root(m[1], root.path());
  struct Week {
    const char *arrives;  // a file of examples/weekly/, or ""
    int exit_code;
    const char *installed;
    const char *compiled;  // the compiler's runs so far
  } weeks[] = {
      {"NODEDIFF.004", 0, "NODELIST.004", "compiled\n"},
      {"", 8, "NODELIST.004", "compiled\n"},
      {"NODEDIFF.011", 0, "NODELIST.011", "compiled\ncompiled\n"},
  };
  for (const Week &w : weeks) {
    SCOPED_TRACE(w.installed);
    if (w.arrives[0] != '\0')
      write_file(net + "incoming/" + w.arrives, read_file(weekly + w.arrives));
    // cron starts a job in the home directory.
    CommandResult r = run_in_root(root.at("home/ftn"), root.path(), job);
    EXPECT_EQ(w.exit_code, r.exit_code) << r.out << r.err;
    EXPECT_EQ("", r.out) << "a quiet run prints nothing after 0 or 8";
    EXPECT_EQ(std::vector<std::string>({w.installed, "NODELIST.ZIP"}), names_in(net + "nodelist"));
    EXPECT_EQ(w.compiled, read_file(root.at("compiled")));
  }
  EXPECT_NE(std::string::npos, read_file(net + "razozaz.log")
                                   .find("/nodelist/NODELIST.011, day 11 of 2027, CRC "));

  // The status that the README shows after these weeks is what --status
  // prints, but for what the clock decides: times, the list's age, how
  // late the next issue is, and, once the list is older than the
  // example's StaleAfterDays, the first line.
  std::vector<Block> shown = blocks_of("console");
  ASSERT_EQ(1u, shown.size());
  CommandResult status = run_in_root(
      root.at("home/ftn"), root.path(),
      in_root("razozaz -c /var/spool/ftn/tidewater/razozaz.ini --status", root.path()));
  auto unclocked = [](const std::string &text) {
    std::string rest = text.substr(text.find('\n') + 1);
    rest = std::regex_replace(rest, std::regex("[0-9-]{10} [0-9:]{8} UTC"), "TIME");
    rest = std::regex_replace(
        rest, std::regex("; ([0-9]+ days? old(, more than [^\n]*)?|dated [0-9]+ days? after the clock's day)"),
        "; AGE");
    return std::regex_replace(rest, std::regex("; [0-9]+ days? overdue"), "");
  };
  std::string expected;
  for (const std::string &line : shown[0].lines) expected += in_root(line, root.path()) + "\n";
  EXPECT_EQ(unclocked(expected), unclocked(status.out)) << status.out;
  if (status.exit_code != 12) {
    EXPECT_EQ(0, status.exit_code) << status.out;
    EXPECT_EQ(expected.substr(0, expected.find('\n')), status.out.substr(0, status.out.find('\n')));
  }
}

// The settings of a second network, as the README writes them into a copy
// of the example, pass --check beside the first.
TEST(ReadmeCommands, SecondNetworkSettingsPassTheCheck) {
  SKIP_IF_MISSING(missing_archivers({kZip, kArc, kArj}));
  ScratchDir root;
  std::vector<Block> ini = blocks_of("ini");
  ASSERT_EQ(2u, ini.size());
  const std::string net = root.at("var/spool/ftn/saltmere/");
  ASSERT_EQ(0, system(("mkdir -p '" + net + "incoming' '" + net + "temp' '" + net +
                       "nodelist' '" + root.at("var/spool/ftn/nodelist") + "'")
                          .c_str()));
  write_file(net + "razozaz.ini", read_file(RAZOZAZ_EXAMPLE_INI));
  apply_ini_block(ini[1], net + "razozaz.ini", root.path());
  RunResult r = run_razozaz(root.path(), {"-c", net + "razozaz.ini", "--check"});
  // No mistake in the settings; with no list arrived yet the plan ends with 1.
  EXPECT_EQ(1, r.exit_code) << r.output;
  EXPECT_NE(std::string::npos, r.output.find("■ No problems found in the settings.")) << r.output;
  EXPECT_NE(std::string::npos, r.output.find("The run would end with 1.")) << r.output;
  EXPECT_NE(std::string::npos, r.output.find("NodeListName=SALTMERE")) << r.output;
}

// The Windows lines: the batch file runs the release's razozaz.exe and
// names the log of its razozaz.ini, and the Task Scheduler starts the
// release's weekly.cmd in the folder the README tells to unpack it into.
TEST(ReadmeCommands, WindowsLinesNameTheReleaseFiles) {
  std::vector<Block> bat = blocks_of("bat");
  ASSERT_EQ(2u, bat.size());
  std::string batch;
  for (const std::string &line : bat[0].lines) batch += line + "\n";
  EXPECT_NE(std::string::npos, batch.find("\nrazozaz.exe -q "));
  std::smatch log;
  std::string windows_ini = read_file(kSource + "/examples/razozaz-windows.ini");
  ASSERT_TRUE(std::regex_search(windows_ini, log, std::regex("\nLogFile=([^\r\n]+)")));
  EXPECT_NE(std::string::npos, batch.find(" and " + log[1].str() + "\n")) << batch;
  std::vector<std::string> schtasks = commands_run(kTaskSchedule);
  ASSERT_EQ(1u, schtasks.size());
  std::smatch task;
  ASSERT_TRUE(std::regex_search(schtasks[0], task, std::regex("/tr \"([^\"]+)\"$")));
  std::string readme = read_file(kSource + "/README.md");
  std::string folder = task[1].str().substr(0, task[1].str().rfind('\\') + 1);
  EXPECT_EQ(folder + "weekly.cmd", task[1].str());
  EXPECT_TRUE(file_exists(kSource + "/examples/weekly.cmd"));
  EXPECT_NE(std::string::npos, readme.find("The ZIP's `weekly.cmd` runs razozaz"));
  EXPECT_NE(std::string::npos, readme.find("Unpack the ZIP into the folder the node keeps its "
                                           "list in, such as\n   `" + folder + "`"))
      << folder;
}

// The hubs' line makes the nodediff between two lists of the names it
// shows, and the nodediff starts with the old list's first line.
TEST(ReadmeCommands, TheHubsLineMakesTheNodediff) {
  std::vector<std::string> lines = commands_run(kMakeDiff);
  ASSERT_EQ(1u, lines.size());
  ScratchDir dir;
  std::string old_list = make_nodelist(4, 2027, {",1,Alpha,Town,Sysop,-Unpublished-,300"});
  std::string new_list = make_nodelist(11, 2027, {",1,Alpha,Town,Sysop,-Unpublished-,300",
                                                  ",2,Beta,Town,Sysop,-Unpublished-,300"});
  write_file(dir.at("NODELIST.004"), old_list);
  write_file(dir.at("NODELIST.011"), new_list);
  std::vector<std::string> args;
  std::istringstream words(lines[0]);
  for (std::string word; words >> word;) args.push_back(word);
  ASSERT_EQ("razozaz", args[0]);
  args.erase(args.begin());
  RunResult r = run_razozaz(dir.path(), args);
  ASSERT_EQ(0, r.exit_code) << r.output;
  std::string diff = read_file(dir.at("NODEDIFF.011"));
  EXPECT_EQ(split_lines(old_list)[0], split_lines(diff)[0]);
}
