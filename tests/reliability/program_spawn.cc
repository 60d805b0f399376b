#include "program_spawn.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "emulator.h"
#include "faults.h"
#include "scratch.h"

// Forks and runs the binary; the child sets its own environment before exec.
Spawned spawn_faulty(const std::string &dir, const std::string &fault,
                     const std::string &tag) {
  Spawned run{-1, dir + "/.output-" + tag};
  run.pid = fork();
  if (run.pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    int out = open(run.output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || chdir(dir.c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    if (fault.empty()) {
      unsetenv(kFaultVariable);
    } else {
      setenv(kFaultVariable, fault.c_str(), 1);
    }
    std::vector<std::string> words = emulated_command(RAZOZAZ_FAULTS_BINARY);
    std::vector<char *> argv;
    for (auto &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (run.pid < 0) ADD_FAILURE() << "cannot fork";
  return run;
}

// Reaps the child and reads what it wrote.
SpawnEnd wait_spawned(const Spawned &run) {
  int status = 0;
  if (run.pid < 0 || waitpid(run.pid, &status, 0) != run.pid) {
    ADD_FAILURE() << "cannot run " << RAZOZAZ_FAULTS_BINARY;
    return {-1, 0, {}};
  }
  std::string output = read_file(run.output_path);
  unlink(run.output_path.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
          WIFSIGNALED(status) ? WTERMSIG(status) : 0, output};
}

// Starts one run and waits for its end.
SpawnEnd run_faulty(const std::string &dir, const std::string &fault) {
  return wait_spawned(spawn_faulty(dir, fault));
}
