// A run ended while an archiver works, at each stage that runs one (the
// unpacking, the packing, the comment), by SIGKILL of the run, SIGKILL of
// the run's process group (as cron and service managers end a job),
// SIGTERM or SIGHUP (its terminal gone): no process of the archiver is left a second later, and the
// next run clears the scratch directory the killed run worked in. On
// Windows, a run ended as the task manager ends it takes its archiver's
// job object with it.
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

#include "archive_test_support.h"
#include "program_spawn.h"
#include "run_fixture.h"

namespace {

// The process number of a child of a child of the process parent whose
// program is named exe (case-blind), as the archiver runs under cmd.exe
// under the run; 0 when there is none.
DWORD grandchild_named(DWORD parent, const wchar_t *exe) {
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return 0;
  std::vector<PROCESSENTRY32W> all;
  PROCESSENTRY32W e;
  e.dwSize = sizeof e;
  for (BOOL more = Process32FirstW(snap, &e); more; more = Process32NextW(snap, &e)) all.push_back(e);
  CloseHandle(snap);
  for (const PROCESSENTRY32W &p : all) {
    if (_wcsicmp(p.szExeFile, exe) != 0) continue;
    for (const PROCESSENTRY32W &q : all)
      if (q.th32ProcessID == p.th32ParentProcessID && q.th32ParentProcessID == parent)
        return p.th32ProcessID;
  }
  return 0;
}

// Tells whether the process of that number still runs.
bool still_runs(DWORD pid) {
  HANDLE p = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (p == nullptr) return false;
  DWORD code = 0;
  bool runs = GetExitCodeProcess(p, &code) && code == STILL_ACTIVE;
  CloseHandle(p);
  return runs;
}

TEST(ArchiverKillWindows, AnEndedRunTakesItsArchiverWithIt) {
  RunSetup s;
  s.write_ini({{"ArchiveNewNodeList", "1"}});
  write_file(s.dir.at("razozaz.ini"),
             read_file(s.dir.at("razozaz.ini")) +
                 "[Archivers]\n1=SLOW\n[SLOW]\nAS1=80\nAS2=75\nAS3=3\nAS4=4\n"
                 "Compress=ping -n 60 127.0.0.1 >NUL & copy ^s ^d\n");
  write_file(s.temp("NODELIST.126"), list_of(126, 1996));
  write_file(s.temp("NODEDIFF.133"), diff_of(126, 1996, 133, 1996));
  Spawned run = spawn_faulty(s.dir.path(), "");
  ASSERT_GE(run.process.id, 0);
  HANDLE h = reinterpret_cast<HANDLE>(run.process.id);
  DWORD archiver = 0;
  for (int i = 0; i < 300 && archiver == 0; ++i) {
    Sleep(50);
    archiver = grandchild_named(GetProcessId(h), L"PING.EXE");
  }
  ASSERT_NE(0u, archiver) << "the archiver never started";
  ASSERT_TRUE(TerminateProcess(h, 1));
  wait_spawned(run);
  bool gone = false;
  for (int i = 0; i < 20 && !gone; ++i) {
    gone = !still_runs(archiver);
    if (!gone) Sleep(50);
  }
  if (!gone) TerminateProcess(OpenProcess(PROCESS_TERMINATE, FALSE, archiver), 1);
  EXPECT_TRUE(gone) << "the archiver outlived its run by a second";

  s.write_ini();
  SpawnEnd next = run_faulty(s.dir.path(), "");
  EXPECT_TRUE(next.exit_code == 0 || next.exit_code == 8) << next.output;
  for (const std::string &name : names_in(s.dir.at("dest")))
    EXPECT_NE(0u, name.rfind("razozaz-", 0)) << "left: dest/" << name;
}

}  // namespace
#else

#include <gmock/gmock.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <ostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "archive_test_support.h"
#include "emulator.h"
#include "program_spawn.h"
#include "run_fixture.h"

namespace {

// The stand-in archiver: a shell script that notes its own process and a
// child of its own (as a real archiver's helper would be) in pids, then
// waits far longer than a test lasts.
const char kSlowArchiver[] =
    "echo $$ >>pids\n"
    "sleep 60 &\n"
    "echo $! >>pids\n"
    "wait\n";

enum Stage { kUnpacking, kPacking, kCommenting };
enum Ending { kKillRun, kKillGroup, kTerminate, kHangUp };

struct KillCase {
  const char *name;
  Stage stage;
  Ending ending;
};

// Names a case by its name in test listings.
void PrintTo(const KillCase &c, std::ostream *os) { *os << c.name; }

// The line the stage prints before it runs its archiver.
const char *stage_line(Stage stage) {
  return stage == kUnpacking ? "■ Extracting Node Lists and Node Diffs...\n"
                             : "■ Archiving New Node List...";
}

// The archiver definitions of the case: the slow script in the stage's
// command, real zip commands elsewhere.
std::string archivers_for(Stage stage) {
  std::string slow = "sh slow.sh ^s ^d";
  return std::string("[Archivers]\n1=ZIP\n[ZIP]\nAS1=80\nAS2=75\nAS3=3\nAS4=4\n") +
         "Uncompress=" + (stage == kUnpacking ? slow : "unzip -o -j -qq ^s -d ^d") + "\n" +
         "Compress=" + (stage == kPacking ? slow : std::string(kZipCompress)) + "\n" +
         "Comment=" + (stage == kCommenting ? slow : "zip -z ^d <^s") + "\n";
}

// Starts the binary in dir with its output to out, in a process group of
// its own so that the group can be killed as a job is, on a clock of a
// time zone half an hour off the hour from UTC.
pid_t start_run(const std::string &dir, const std::string &out) {
  std::vector<std::string> words = emulated_command(RAZOZAZ_FAULTS_BINARY);
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("TZ", "IST-5:30", 1);
    FILE *o = freopen(out.c_str(), "w", stdout);
    FILE *i = freopen("/dev/null", "r", stdin);
    if (o == nullptr || i == nullptr) _exit(126);
    dup2(fileno(stdout), STDERR_FILENO);
    std::vector<char *> argv;
    for (std::string &w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (pid > 0) setpgid(pid, pid);
  return pid;
}

// The process numbers the archiver noted, once it has noted both.
std::vector<pid_t> noted_pids(const std::string &path) {
  std::vector<pid_t> pids;
  std::ifstream in(path);
  long pid;
  while (in >> pid) pids.push_back(static_cast<pid_t>(pid));
  return pids;
}

// Tells whether a process of that number still runs; one that has ended
// but that nothing has reaped yet counts as ended.
bool runs(pid_t pid) {
  if (kill(pid, 0) != 0) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  size_t close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() || text[close + 2] != 'Z';
}

// The names of scratch directories of killed runs below the setup.
std::vector<std::string> scratch_left(const RunSetup &s) {
  std::vector<std::string> left;
  for (const char *dir : {"temp", "dest"})
    for (const std::string &name : names_in(s.dir.at(dir)))
      if (name.rfind("razozaz-", 0) == 0) left.push_back(std::string(dir) + "/" + name);
  return left;
}

class ArchiverKill : public testing::TestWithParam<KillCase> {};

TEST_P(ArchiverKill, NoArchiverOutlivesTheRunAndTheNextRunClearsItsScratch) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  const KillCase &c = GetParam();
  RunSetup s;
  std::map<std::string, std::string> options = {{"LogFile", "run.log"}};
  if (c.stage == kUnpacking) {
    options["DecompressNodeListsAndDiffs"] = "1";
    make_dir(s.dir.at("in"));
    write_file(s.dir.at("NODEDIFF.133"), diff_of(126, 1996, 133, 1996));
    pack_file(kZip, s.dir.at("in/NODEDIFF.Z33"), s.dir.at("NODEDIFF.133"));
  } else {
    options["ArchiveNewNodeList"] = "1";
    if (c.stage == kCommenting) {
      options["NNLCommentFile"] = "comment.txt";
      write_file(s.dir.at("comment.txt"), "Testnet\n");
    }
    write_file(s.temp("NODEDIFF.133"), diff_of(126, 1996, 133, 1996));
  }
  s.write_ini(options);
  write_file(s.dir.at("razozaz.ini"), read_file(s.dir.at("razozaz.ini")) + archivers_for(c.stage));
  write_file(s.dir.at("slow.sh"), kSlowArchiver);
  write_file(s.temp("NODELIST.126"), list_of(126, 1996));

  const std::string out = s.dir.at("killed.out");
  pid_t run = start_run(s.dir.path(), out);
  ASSERT_GT(run, 0);
  std::vector<pid_t> pids;
  for (int i = 0; i < 200 && pids.size() < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pids = noted_pids(s.dir.at("pids"));
  }
  ASSERT_EQ(2u, pids.size()) << "the archiver never started:\n" << read_file(out);
  ASSERT_FALSE(scratch_left(s).empty()) << "the archiver works in no scratch directory";

  switch (c.ending) {
    case kKillRun: kill(run, SIGKILL); break;
    case kKillGroup: kill(-run, SIGKILL); break;
    case kTerminate: kill(run, SIGTERM); break;
    case kHangUp: kill(run, SIGHUP); break;
  }
  int status = 0;
  ASSERT_EQ(run, waitpid(run, &status, 0));
  if (c.ending == kTerminate || c.ending == kHangUp) {
    const int sig = c.ending == kTerminate ? SIGTERM : SIGHUP;
    const std::string code = std::to_string(128 + sig);
    const std::string ended =
        "■ Ended by signal " + std::to_string(sig) + "; exit code " + code + ".\n";
    ASSERT_TRUE(WIFEXITED(status)) << read_file(out);
    EXPECT_EQ(128 + sig, WEXITSTATUS(status));
    // The line comes after the stage's line, which the signal left open.
    std::string output = read_file(out);
    EXPECT_THAT(output, testing::HasSubstr(ended));
    EXPECT_THAT(output.substr(0, output.find(ended)), testing::HasSubstr(stage_line(c.stage)));
    // The log ends with the same line, stamped as every line is.
    std::string log = read_file(s.dir.at("run.log"));
    std::smatch last;
    EXPECT_TRUE(std::regex_search(
        log, last,
        std::regex("\\n(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d):\\d\\d \\[" + std::to_string(run) +
                   "\\] ■ Ended by signal " + std::to_string(sig) + "; exit code " + code +
                   "\\.\\n$")))
        << log;
    // The run keeps a clock half an hour off the hour from UTC: the last
    // line's local time is that of the lines before it, to ten minutes.
    std::string before = "\n" + log.substr(0, static_cast<size_t>(last.position(0)));
    EXPECT_NE(std::string::npos, before.find("\n" + last[1].str().substr(0, 15)))
        << "the last line's time is not that of the run's lines:\n" << log;
  } else {
    EXPECT_TRUE(WIFSIGNALED(status));
  }
  std::vector<pid_t> left;
  for (int i = 0; i < 20; ++i) {
    left.clear();
    for (pid_t p : pids)
      if (runs(p)) left.push_back(p);
    if (left.empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  for (pid_t p : left) {
    ADD_FAILURE() << "archiver process " << p << " outlived its run by a second";
    kill(p, SIGKILL);
  }

  // The next run neither unpacks nor packs, and still clears what the
  // killed run's archiver worked in.
  s.write_ini();
  SpawnEnd next = run_faulty(s.dir.path(), "");
  EXPECT_TRUE(next.exit_code == 0 || next.exit_code == 8) << next.output;
  EXPECT_EQ(std::vector<std::string>{}, scratch_left(s));
}

INSTANTIATE_TEST_SUITE_P(
    Stages, ArchiverKill,
    testing::Values(KillCase{"unpacking_run_killed", kUnpacking, kKillRun},
                    KillCase{"unpacking_group_killed", kUnpacking, kKillGroup},
                    KillCase{"unpacking_terminated", kUnpacking, kTerminate},
                    KillCase{"packing_run_killed", kPacking, kKillRun},
                    KillCase{"packing_group_killed", kPacking, kKillGroup},
                    KillCase{"packing_terminated", kPacking, kTerminate},
                    KillCase{"packing_hung_up", kPacking, kHangUp},
                    KillCase{"commenting_run_killed", kCommenting, kKillRun},
                    KillCase{"commenting_group_killed", kCommenting, kKillGroup},
                    KillCase{"commenting_terminated", kCommenting, kTerminate}),
    [](const testing::TestParamInfo<KillCase> &i) { return std::string(i.param.name); });

}  // namespace
#endif
