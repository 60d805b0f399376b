// What the operator reads of runs from cron: the log of LogFile, in which
// every run appends its lines after date, time and process id, and quiet
// runs, which print only when they fail.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "file_text.h"
#include "run_fixture.h"

namespace {

// The stamp of a log line: date, time and a process id, caught.
const std::regex kLogLine("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\[(\\d+)\\] (.*)");

// The lines a run's log should hold: what it printed after the banner,
// one line each, empty ones left out.
std::vector<std::string> expected_log_lines(const std::string &output) {
  std::vector<std::string> lines;
  std::string rest = output.substr(banner_text().size());
  for (const std::string &line : split_lines(rest)) {
    std::string text = line.substr(0, line.find('\n'));
    if (!text.empty()) lines.push_back(text);
  }
  return lines;
}

// Three weekly runs with the list installed in dest/: a nodediff, another
// one, then nothing new. Each week the temp directory gets what arrived.
struct ThreeWeeks : RunSetup {
  // log is the value of LogFile, or null for none.
  explicit ThreeWeeks(const char *log = nullptr) {
    std::map<std::string, std::string> settings = {{"MoveNNL", "1"}, {"DeleteOldNodeList", "1"},
                                                   {"DeleteNodeDiffs", "1"}};
    if (log != nullptr) settings["LogFile"] = log;
    write_ini(settings);
    write_file(dir.at("dest/NODELIST.119"), list_of(119, 1996));
  }
  // Runs the week of index 0, 1 or 2.
  RunResult week(int index, const std::vector<std::string> &args = {}) {
    if (index == 0) write_file(temp("NODEDIFF.126"), diff_of(119, 1996, 126, 1996));
    if (index == 1) write_file(temp("NODEDIFF.133"), diff_of(126, 1996, 133, 1996));
    return run(args);
  }
};

TEST(LogFile, ThreeWeeklyRunsAppendTheirLinesWithDateTimeAndProcessId) {
  ThreeWeeks s("razozaz.log");
  std::vector<RunResult> runs;
  for (int i = 0; i < 3; ++i) runs.push_back(s.week(i));
  EXPECT_EQ(0, runs[0].exit_code) << runs[0].output;
  EXPECT_EQ(0, runs[1].exit_code) << runs[1].output;
  EXPECT_EQ(8, runs[2].exit_code) << runs[2].output;

  // Each run's lines, then one saying how it ended; the first run says in
  // the log alone that there was no record yet.
  std::vector<std::string> expected = {
      "■ There is no record temp/razozaz.rec of earlier runs; the run decides without it and "
      "writes it."};
  for (const RunResult &r : runs) {
    for (const std::string &line : expected_log_lines(r.output)) expected.push_back(line);
    expected.push_back("■ The run ends with exit code " + std::to_string(r.exit_code) + ".");
  }
  std::vector<std::string> logged;
  std::vector<std::string> pids;
  for (const std::string &line : split_lines(text_from_log(read_file(s.dir.at("razozaz.log"))))) {
    std::smatch m;
    std::string text = line.substr(0, line.size() - 1);
    ASSERT_EQ('\n', line.back());
    ASSERT_TRUE(std::regex_match(text, m, kLogLine)) << line;
    if (pids.empty() || pids.back() != m[1]) pids.push_back(m[1]);
    logged.push_back(m[2]);
  }
  EXPECT_EQ(expected, logged);
  EXPECT_EQ(3u, pids.size()) << "each run's lines carry its own process id, in a block";
  EXPECT_NE(pids[0], pids[1]);
  EXPECT_NE(pids[1], pids[2]);
  EXPECT_EQ(std::string::npos, text_from_log(read_file(s.dir.at("razozaz.log"))).find("KRVTOOLS"));
  EXPECT_EQ("■ Appling temp/NODEDIFF.126 to dest/NODELIST.119: 100%", logged.at(1));
  EXPECT_EQ("■ Nothing new; dest/NODELIST.133 stays installed.", logged.at(logged.size() - 2));
  EXPECT_EQ("■ The run ends with exit code 8.", logged.back());
}

// A log that cannot be written is said once and changes nothing else: the
// same exit codes, the same lines after that one, the same lists.
TEST(LogFile, ALogThatCannotBeWrittenChangesNoExitCode) {
  ThreeWeeks with_log("nolog/razozaz.log");
  ThreeWeeks without_log;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    RunResult r = with_log.week(i);
    RunResult plain = without_log.week(i);
    EXPECT_EQ(plain.exit_code, r.exit_code);
    std::string message = std::string("■ Could not open the log file nolog/razozaz.log") +
                          " (No such file or directory); the run goes on without it.\n";
    EXPECT_EQ(banner_text() + message + plain.output.substr(banner_text().size()), r.output);
  }
  EXPECT_EQ(list_of(133, 1996), read_file(with_log.dir.at("dest/NODELIST.133")));

  // A quiet run says that much too: without it nothing would record the run.
  ThreeWeeks quiet("nolog/razozaz.log");
  RunResult r = quiet.week(0, {"-q"});
  EXPECT_EQ(0, r.exit_code);
  EXPECT_EQ(std::string("■ Could not open the log file nolog/razozaz.log") +
                " (No such file or directory); the run goes on without it.\n",
            r.output);
}

// A quiet run prints nothing, banner included, when it ends with 0 or 8,
// and otherwise exactly what it would print without the option; its log
// gets every line either way.
TEST(Quiet, SilentOnZeroAndEightWholeOnAFailure) {
  ThreeWeeks quiet("razozaz.log");
  for (int i = 0; i < 3; ++i) {
    RunResult r = quiet.week(i, {i == 1 ? "--quiet" : "-q"});
    EXPECT_EQ(i == 2 ? 8 : 0, r.exit_code);
    EXPECT_EQ("", r.output);
  }
  std::string log = text_from_log(read_file(quiet.dir.at("razozaz.log")));
  EXPECT_NE(std::string::npos, log.find("] ■ Appling temp/NODEDIFF.133 to dest/NODELIST.126: 100%\n"));
  EXPECT_NE(std::string::npos, log.find("] ■ No files to Process.\n"));

  // A nodediff whose new list fails its CRC check, run with and without -q.
  auto failing_run = [](const std::vector<std::string> &args) {
    RunSetup s;
    s.write_ini();
    write_file(s.temp("NODELIST.119"), list_of(119, 1996));
    std::string damaged = list_of(126, 1996);
    damaged.replace(damaged.find("Beacon_Hill"), 11, "Beacon_Hall");
    write_file(s.temp("NODEDIFF.126"), make_nodediff(list_of(119, 1996), damaged));
    return s.run(args);
  };
  RunResult loud = failing_run({});
  RunResult held = failing_run({"-q"});
  EXPECT_EQ(6, loud.exit_code);
  EXPECT_EQ(6, held.exit_code);
  EXPECT_NE(std::string::npos, loud.output.find("CRC values don't match"));
  EXPECT_EQ(loud.output, held.output);

  ScratchDir empty;
  RunResult no_ini = run_razozaz(empty.path(), {"-q"});
  EXPECT_EQ(7, no_ini.exit_code);
  EXPECT_EQ(banner_text() + "■ INI file not found!.\n    Looked for " +
                native_path(empty.path() + "/razozaz.ini") + "\n",
            no_ini.output);
}

// An archiver that says what it does, on standard output and error.
const char kChattyArchiver[] =
    "[Archivers]\n1=CHATTY\n[CHATTY]\nAS1=1\nAS2=2\nAS3=3\nAS4=4\n"
#if defined(_WIN32)
    "Compress=echo packing& echo packed>&2& copy ^s ^d >NUL\n";
#else
    "Compress=echo packing && echo packed >&2 && cp ^s ^d\n";
#endif

// A run that applies a nodediff and packs the new list with the chatty
// archiver; log is the value of LogFile, or null for none.
RunResult chatty_run(const std::vector<std::string> &args, const char *log, std::string *logged) {
  RunSetup s;
  std::map<std::string, std::string> settings = {{"ArchiveNewNodeList", "1"},
                                                 {"NewNodeListArchiveName", "dest/NODELIST.CHT"}};
  if (log != nullptr) settings["LogFile"] = log;
  s.write_ini(settings);
  write_file(s.dir.at("razozaz.ini"), read_file(s.dir.at("razozaz.ini")) + kChattyArchiver);
  write_file(s.temp("NODELIST.119"), list_of(119, 1996));
  write_file(s.temp("NODEDIFF.126"), diff_of(119, 1996, 126, 1996));
  RunResult r = s.run(args);
  EXPECT_EQ(list_of(126, 1996), read_file(s.dir.at("dest/NODELIST.CHT")));
  if (logged != nullptr) *logged = text_from_log(read_file(s.dir.at("razozaz.log")));
  return r;
}

// What an archiver prints is held back with the rest of a quiet run, and
// goes into the log in its place, standard error too.
TEST(Quiet, AnArchiversOwnOutputIsHeldBackAndLogged) {
  const std::regex in_place("\\] ■ Archiving New Node List\\.\\.\\.packing\n"
                            ".*\\] packed\n.*\\] done\\.\n");
  std::string logged;
  RunResult quiet = chatty_run({"-q"}, "razozaz.log", &logged);
  EXPECT_EQ(0, quiet.exit_code) << quiet.output;
  EXPECT_EQ("", quiet.output);
  EXPECT_TRUE(std::regex_search(logged, in_place)) << logged;

  // Passed through the console, it stands where it stood without a log;
  // and a run that is not quiet logs it in its place as well.
  for (const char *log : {static_cast<const char *>(nullptr), "razozaz.log"}) {
    std::string in_log;
    RunResult r = chatty_run({}, log, log != nullptr ? &in_log : nullptr);
    EXPECT_EQ(banner_text() + applied("temp/NODEDIFF.126", "temp/NODELIST.119") +
                  "■ Archiving New Node List...packing\npacked\ndone.\n" +
                  installed_line("temp/NODELIST.126", 126, 1996),
              r.output);
    if (log != nullptr) {
      EXPECT_TRUE(std::regex_search(in_log, in_place)) << in_log;
    }
  }
}

}  // namespace
