#include "run_binary.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "emulator.h"

extern char **environ;

// Forks, runs the binary in dir with its output sent to a file, and waits.
RunResult run_razozaz(const std::string &dir, const std::vector<std::string> &args,
                      const std::vector<std::string> &extra_env) {
  std::string out_path = dir + "/.razozaz-output";
  pid_t pid = fork();
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || chdir(dir.c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) env.emplace_back(*e);
    for (const auto &e : extra_env) env.push_back(e);
    std::vector<std::string> words = emulated_command(RAZOZAZ_BINARY);
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (auto &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (auto &e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) {
    ADD_FAILURE() << "cannot run " << RAZOZAZ_BINARY;
    return {-1, {}};
  }
  std::ifstream in(out_path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  unlink(out_path.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, all.str()};
}

// The three banner lines and the empty line after them.
std::string banner_text() {
  return "\nKRVTOOLS - Korvane Node Difference Utilities"
         "\nVersion 1.X ( where X is meaningless )"
         "\nKeeps an FTN node list up to date, week by week\n\n";
}
