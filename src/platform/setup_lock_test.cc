/*
 * Checks that the setup lock has one holder at a time, within one process and between two, and
 * that it falls free when its holder ends. For the second case the test program is started again
 * with two environment variables set, and that child takes the lock before any test could run. The
 * two keep step through files beside the lock: the child writes ".taken" after its attempt, and
 * the parent writes ".go" when the child may end.
 */
#include "setup_lock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "clock.h"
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
  // The refused attempt above wrote no id, so the child's still stands.
  EXPECT_EQ(process_number(child), plat_lock_holder(path.c_str()));

  write_file(path + ".go", "");
  ProcessEnd end = wait_process(child);
  if (std::string(GetParam()) == "kill") {
    EXPECT_EQ(kKillSignal, end.signal);
  } else {
    EXPECT_EQ(0, end.exit_code);
  }
  // The child never released the lock, so success here shows that its end did.
  ASSERT_EQ(kLockTaken, plat_lock_try(&lock, path.c_str()));
  EXPECT_EQ(plat_os_process_id(), plat_lock_holder(path.c_str()));
  plat_lock_release(&lock);
}

INSTANTIATE_TEST_SUITE_P(Ends, SetupLockOtherProcess, testing::Values("exit", "kill"),
                         [](const testing::TestParamInfo<const char *> &i) {
                           return std::string(i.param);
                         });

}  // namespace
