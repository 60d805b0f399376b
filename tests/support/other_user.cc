#include "other_user.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#endif

namespace {

// The user that root's tests run the binary as.
constexpr int kNobody = 65534;

}  // namespace

#if defined(_WIN32)

std::string other_user_missing() { return "Windows: the tests have no second user"; }

int run_user() { return -1; }

void give_to_run_user(const std::string &) {}

void keep_from_run_user(const std::string &) {}

#else

// Tries the switch to nobody in a child of its own: a container may give
// root no other user to become.
std::string other_user_missing() {
  if (geteuid() != 0) return "";
  pid_t pid = fork();
  if (pid == 0)
    _exit(setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0 ? 0 : 1);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return "root cannot become user 65534 here";
  return "";
}

// Nobody for root, else the test's own user.
int run_user() { return geteuid() == 0 ? kNobody : -1; }

// Changes the owner of every entry, links themselves.
void give_to_run_user(const std::string &dir) {
  if (run_user() < 0) return;
  auto give = [](const std::string &path) {
    EXPECT_EQ(0, lchown(path.c_str(), kNobody, kNobody)) << path;
  };
  give(dir);
  for (const auto &entry : std::filesystem::recursive_directory_iterator(dir))
    give(entry.path().string());
}

// Root's file with no rights for others, or a file without rights.
void keep_from_run_user(const std::string &path) {
  if (run_user() >= 0) {
    EXPECT_EQ(0, chown(path.c_str(), 0, 0)) << path;
    EXPECT_EQ(0, chmod(path.c_str(), 0600)) << path;
  } else {
    EXPECT_EQ(0, chmod(path.c_str(), 0)) << path;
  }
}

#endif
