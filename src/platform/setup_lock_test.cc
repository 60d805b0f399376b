#include "setup_lock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include "clock.h"
#include "disk.h"
#include "emulator.h"
#include "os.h"
#include "process.h"
#include "scratch.h"

namespace {

// The variables that make this program the lock's other holder.
constexpr char kChildLock[] = "RAZOZAZ_LOCK_CHILD";
constexpr char kChildEnd[] = "RAZOZAZ_LOCK_CHILD_END";

// Waits up to 30 seconds for path to exist.
bool appears(const std::string &path) {
  for (int i = 0; i < 3000; ++i) {
    if (file_exists(path)) return true;
    plat_sleep_ms(10);
  }
  return false;
}

// As the other holder: takes the lock, says so in lock + ".taken", waits
// for lock + ".go" and then ends as asked, without letting go of the
// lock: by exit, or killed.
bool hold_lock_if_asked() {
  const char *path = getenv(kChildLock);
  if (path == nullptr) return false;
  PlatSetupLock lock;
  bool taken = plat_lock_try(&lock, path) == kLockTaken;
  // Written after a refusal too, so that the parent reads "not taken" at once and need not wait
  // out its 30 seconds.
  write_file(std::string(path) + ".taken", taken ? "taken" : "not taken");
  // The result is not needed: without a ".go" the child still ends after the wait and does not
  // linger.
  appears(std::string(path) + ".go");
  const char *end = getenv(kChildEnd);
  if (end != nullptr && std::string(end) == "kill") kill_this_process();
  // _Exit runs no destructors or exit handlers, so only the system can free the lock.
  _Exit(0);
}

// Set during static initialization; in the child the call never returns.
const bool is_child = hold_lock_if_asked();

TEST(SetupLock, OneHolderAtATimeInOneProcess) {
  ScratchDir dir;
  const std::string path = dir.at(kPlatLockName);
  PlatSetupLock first;
  PlatSetupLock second;
  ASSERT_EQ(kLockTaken, plat_lock_try(&first, path.c_str()));
  EXPECT_EQ(plat_os_process_id(), plat_lock_holder(path.c_str()));
  // The lock belongs to the open file, not the process, so a second open here is refused as well.
  EXPECT_EQ(kLockHeld, plat_lock_try(&second, path.c_str()));
  EXPECT_EQ(-1, second.fd);
  plat_lock_release(&first);
  EXPECT_TRUE(file_exists(path)) << "the lock file stays";
  ASSERT_EQ(kLockTaken, plat_lock_try(&second, path.c_str()));
  plat_lock_release(&second);
}

TEST(SetupLock, AFileThatCannotBeMadeFailsWithItsReason) {
  ScratchDir dir;
  PlatSetupLock lock;
  errno = 0;
  EXPECT_EQ(kLockFailed, plat_lock_try(&lock, dir.at("missing/razozaz.lck").c_str()));
  EXPECT_EQ(ENOENT, errno);
  EXPECT_EQ(0L, plat_lock_holder(dir.at("missing/razozaz.lck").c_str()));
}

// What stands where the lock file goes, made by one of these.
struct HostileLock {
  const char *name;
  void (*make)(const ScratchDir &dir, const std::string &path);
};

class SetupLockHostileFile : public testing::TestWithParam<HostileLock> {};

// Nothing is written through what stands there, nor outside the directory.
TEST_P(SetupLockHostileFile, IsNotTakenNorWrittenThrough) {
  SKIP_ON_WINDOWS("links and pipes are made here with POSIX calls");
  ScratchDir dir;
  make_dir(dir.at("outside"));
  write_file(dir.at("outside/file"), "kept");
  const std::string path = dir.at(kPlatLockName);
  GetParam().make(dir, path);
  PlatSetupLock lock;
  errno = 0;
  EXPECT_EQ(kLockFailed, plat_lock_try(&lock, path.c_str()));
  EXPECT_NE(0, errno);
  EXPECT_EQ(-1, lock.fd);
  EXPECT_EQ(0L, plat_lock_holder(path.c_str()));
  EXPECT_EQ("kept", read_file(dir.at("outside/file")));
  EXPECT_EQ(std::vector<std::string>{"file"}, names_in(dir.at("outside")));
  EXPECT_FALSE(file_exists(dir.at("outside/made")));
}

INSTANTIATE_TEST_SUITE_P(
    Files, SetupLockHostileFile,
    testing::Values(
        HostileLock{"dangling_link",
                    [](const ScratchDir &d, const std::string &p) {
                      ASSERT_EQ(0, make_symlink(d.at("outside/made"), p));
                    }},
        HostileLock{"link_to_a_file",
                    [](const ScratchDir &d, const std::string &p) {
                      ASSERT_EQ(0, make_symlink(d.at("outside/file"), p));
                    }},
        HostileLock{"link_to_a_directory",
                    [](const ScratchDir &d, const std::string &p) {
                      ASSERT_EQ(0, make_symlink(d.at("outside"), p));
                    }},
        HostileLock{"directory",
                    [](const ScratchDir &, const std::string &p) { ASSERT_EQ(0, make_dir(p)); }},
        HostileLock{"fifo",
                    [](const ScratchDir &, const std::string &p) { ASSERT_EQ(0, make_fifo(p)); }}),
    [](const testing::TestParamInfo<HostileLock> &i) { return std::string(i.param.name); });

#if !defined(_WIN32)
// Another user's file in a temp directory that others may write is not
// this run's lock: its owner could hold it, or take it over.
TEST(SetupLock, AnotherUsersFileIsNotTaken) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  ScratchDir dir;
  const std::string path = dir.at(kPlatLockName);
  write_file(path, "");
  ASSERT_EQ(0, chown(path.c_str(), 65534, 65534));
  PlatSetupLock lock;
  errno = 0;
  EXPECT_EQ(kLockFailed, plat_lock_try(&lock, path.c_str()));
  EXPECT_EQ(EPERM, errno);
  EXPECT_EQ("", read_file(path));
}
#endif

// A lock file renamed over between the open and the lock, once: the lock
// taken is that of the file the name holds now, so a second holder cannot
// lock the file in its place.
int g_opens = 0;
bool g_replaced = false;
std::string g_replacement;
std::string g_lock_path;
int open_then_replace(const char *path, unsigned flags) {
  int fd = plat_system_disk().open(path, flags);
  if (fd >= 0 && g_lock_path == path && g_opens++ == 0)
    g_replaced = plat_system_disk().rename(g_replacement.c_str(), path) == 0;
  return fd;
}

TEST(SetupLock, AFileReplacedBetweenItsOpenAndItsLockIsNotTheOneLocked) {
  ScratchDir dir;
  g_lock_path = dir.at(kPlatLockName);
  g_replacement = dir.at("replacement");
  write_file(g_replacement, "");
  g_opens = 0;
  g_replaced = false;
  plat_disk.open = open_then_replace;
  PlatSetupLock first;
  PlatLockResult taken = plat_lock_try(&first, g_lock_path.c_str());
  plat_disk_reset();
  ASSERT_EQ(kLockTaken, taken);
  if (!g_replaced) {
    plat_lock_release(&first);
    GTEST_SKIP() << "this system renames nothing over a file that is open";
  }
  EXPECT_EQ(2, g_opens) << "the lock file was not opened again after it was replaced";
  PlatSetupLock second;
  EXPECT_EQ(kLockHeld, plat_lock_try(&second, g_lock_path.c_str()));
  plat_lock_release(&first);
}

// A run that let go leaves no id behind, so none is named after it.
TEST(SetupLock, NoHolderIsNamedOnceTheLockIsLetGo) {
  ScratchDir dir;
  const std::string path = dir.at(kPlatLockName);
  PlatSetupLock lock;
  ASSERT_EQ(kLockTaken, plat_lock_try(&lock, path.c_str()));
  plat_lock_release(&lock);
  EXPECT_EQ(0L, plat_lock_holder(path.c_str()));
}

// How the other holder ends.
class SetupLockOtherProcess : public testing::TestWithParam<const char *> {};

TEST_P(SetupLockOtherProcess, HoldsItUntilItEndsHoweverItEnds) {
  ASSERT_FALSE(is_child);
  ScratchDir dir;
  const std::string path = dir.at(kPlatLockName);
  Process child = start_process(emulated_command(RAZOZAZ_PLATFORM_TEST_BINARY), dir.path(),
                                dir.at("child-output"),
                                {std::string(kChildLock) + "=" + path,
                                 std::string(kChildEnd) + "=" + GetParam()});
  ASSERT_GE(child.id, 0);
  ASSERT_TRUE(appears(path + ".taken"));
  EXPECT_EQ("taken", read_file(path + ".taken"));

  PlatSetupLock lock;
  EXPECT_EQ(kLockHeld, plat_lock_try(&lock, path.c_str()));
  EXPECT_EQ(process_number(child), plat_lock_holder(path.c_str()));

  write_file(path + ".go", "");
  ProcessEnd end = wait_process(child);
  if (std::string(GetParam()) == "kill") {
    EXPECT_EQ(kKillSignal, end.signal);
  } else {
    EXPECT_EQ(0, end.exit_code);
  }
  // Whether it let go or was killed, it is named no more.
  EXPECT_EQ(0L, plat_lock_holder(path.c_str()));
  ASSERT_EQ(kLockTaken, plat_lock_try(&lock, path.c_str()));
  EXPECT_EQ(plat_os_process_id(), plat_lock_holder(path.c_str()));
  plat_lock_release(&lock);
}

INSTANTIATE_TEST_SUITE_P(Ends, SetupLockOtherProcess, testing::Values("exit", "kill"),
                         [](const testing::TestParamInfo<const char *> &i) {
                           return std::string(i.param);
                         });

}  // namespace
