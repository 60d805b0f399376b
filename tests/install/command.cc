/*
 * Runs a program in a given directory with empty standard input, and returns its exit code with
 * both outputs, caught in files there.
 */
#include "command.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "scratch.h"

// Forks, sends the two outputs to files of dir, execs and waits.
CommandResult run_command(const std::string &dir, const std::vector<std::string> &argv) {
  std::string out_path = dir + "/.command-out";
  std::string err_path = dir + "/.command-err";
  pid_t pid = fork();
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A failure in the child ends with 127, as in a shell; _exit keeps it from flushing buffers
    // copied from the test process.
    if (in < 0 || out < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char *> args;
    for (const auto &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) {
    ADD_FAILURE() << "cannot run " << argv[0];
    return {-1, {}, {}};
  }
  // A command ended by a signal has no exit code and gives -1.
  CommandResult result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(out_path),
                       read_file(err_path)};
  unlink(out_path.c_str());
  unlink(err_path.c_str());
  return result;
}
