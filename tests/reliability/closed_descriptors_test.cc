// A run started with standard input, output and error closed, as some
// cron and service setups start jobs: no file it opens takes their
// numbers, so the lock file holds only the holder's id and the log gets
// the run's lines.
#if !defined(_WIN32)
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "emulator.h"
#include "run_fixture.h"
#include "setup_lock.h"

namespace {

// Runs the binary in dir with descriptors 0, 1 and 2 closed; its wait
// status.
int run_closed(const std::string &dir) {
  std::vector<std::string> words = emulated_command(RAZOZAZ_FAULTS_BINARY);
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::vector<char *> argv;
    for (std::string &w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    close(STDIN_FILENO);
    close(STDOUT_FILENO);
    close(STDERR_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = -1;
  if (pid > 0) waitpid(pid, &status, 0);
  return status;
}

TEST(ClosedDescriptors, TheListInstallsTheLockHoldsItsIdAndTheLogHasTheLines) {
  RunSetup s;
  s.write_ini({{"LogFile", "run.log"}});
  write_file(s.temp("NODELIST.126"), list_of(126, 1996));
  write_file(s.temp("NODEDIFF.133"), diff_of(126, 1996, 133, 1996));
  int status = run_closed(s.dir.path());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status));
  EXPECT_EQ(list_of(133, 1996), read_file(s.temp("NODELIST.133")));
  std::string lock = read_file(s.temp(kPlatLockName));
  EXPECT_EQ(static_cast<size_t>(kPlatLockTextSize), lock.size()) << lock;
  EXPECT_EQ(std::string::npos, lock.find("■")) << lock;
  std::string log = read_file(s.dir.at("run.log"));
  EXPECT_NE(std::string::npos, log.find("■ Appling temp/NODEDIFF.133 to temp/NODELIST.126"))
      << log;
  EXPECT_NE(std::string::npos, log.find(installed_line("temp/NODELIST.133", 133, 1996)))
      << log;
}

}  // namespace
#endif
