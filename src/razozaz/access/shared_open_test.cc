#include "shared_open.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "captured_stdout.h"
#include "clock.h"
#include "config_info.h"
#include "disk.h"
#include "file.h"
#include "file_hold.h"
#include "process.h"
#include "scratch.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Opens with g_open and closes again; tells whether a stream came back.
bool opens(const std::string &path, const char *mode, int32_t time_out) {
  PlatFile *f = g_open(path.c_str(), mode, kShareDenyNone, time_out);
  if (f == nullptr) return false;
  EXPECT_EQ(0, plat_close(f));
  return true;
}

void make_read_only(const std::string &path) {
  write_file(path, "busy\n");
  ASSERT_EQ(0, change_mode(path, 0444));
}

#if defined(_WIN32)
// A file that another program holds without sharing is waited for like an
// inaccessible one, and opened once it is let go.
TEST(GOpen, FileHeldWithoutSharingIsWaitedFor) {
  ScratchDir dir;
  const std::string path = dir.at("NODELIST.126");
  write_file(path, "list\n");
  {
    HeldWithoutSharing other(path);
    ASSERT_TRUE(other.held());
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(nullptr, g_open(path.c_str(), "rt", kShareDenyNone, 1));
    EXPECT_GE(seconds_since(start), 1.0);
  }
  PlatFile *f = g_open(path.c_str(), "rt", kShareDenyNone, 1);
  ASSERT_NE(nullptr, f);
  plat_close(f);
}
#endif

}  // namespace

// A missing file, or one under a missing directory, is never waited for,
// however long the time-out.
TEST(GOpen, MissingFileIsNeverWaitedFor) {
  ScratchDir dir;
  const std::string missing = dir.at("missing.126");
  const std::string under_missing_dir = dir.at("nodir/list.126");
  struct Case {
    std::string path;
    const char *mode;
    bool opened;
  } cases[] = {
      {missing, "rt", false},          {missing, "rb", false},
      {missing, "r+", false},          {under_missing_dir, "rt", false},
      {under_missing_dir, "rb", false}, {under_missing_dir, "wt", false},
  };
  for (const Case &c : cases) {
    const auto start = Clock::now();
    EXPECT_EQ(c.opened, opens(c.path, c.mode, 60)) << c.path << " " << c.mode;
    EXPECT_LT(seconds_since(start), 5.0) << c.path << " " << c.mode;
    EXPECT_FALSE(file_exists(c.path)) << c.path << " " << c.mode;
  }
}

TEST(GOpen, WriteModesCreateAMissingFileAtOnce) {
  ScratchDir dir;
  for (const char *mode : {"wt", "wb", "w+", "a", "ab"}) {
    const std::string path = dir.at(std::string("new-") + mode);
    const auto start = Clock::now();
    EXPECT_TRUE(opens(path, mode, 60)) << mode;
    EXPECT_LT(seconds_since(start), 5.0) << mode;
    EXPECT_TRUE(file_exists(path)) << mode;
  }
}

// A read test passes on a read-only file, so reading never waits for one.
TEST(GOpen, ReadModesOpenAReadOnlyFile) {
  ScratchDir dir;
  const std::string path = dir.at("list.126");
  make_read_only(path);
  for (const char *mode : {"rt", "rb"}) {
    const auto start = Clock::now();
    EXPECT_TRUE(opens(path, mode, 60)) << mode;
    EXPECT_LT(seconds_since(start), 5.0) << mode;
  }
}

// Makes a read-only file writable after a while unless stopped first, so
// that a wait that would never end ends, and its test fails, in time.
class Releaser {
 public:
  Releaser(const std::string &path, std::chrono::seconds after)
      : thread_([this, path, after] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!stop_.wait_for(lock, after, [this] { return stopped_; }))
            change_mode(path, 0644);
        }) {}
  ~Releaser() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopped_ = true;
    }
    stop_.notify_one();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable stop_;
  bool stopped_ = false;
  std::thread thread_;
};

// A read-only file under a test that includes writing is waited for, and
// the wait ends in the first pass more than the time-out after the start,
// as the utility's clock of whole seconds counts; it sleeps between passes
// rather than spinning. The time after the time-out allows for a busy
// machine; a wait that does not end is cut short and fails.
TEST(GOpen, ReadOnlyFileUnderWriteTestWaitsForTheTimeOut) {
  ScratchDir dir;
  const std::string path = dir.at("list.126");
  const int32_t time_out = 1;
  const double slack = 3.0;
  for (const char *mode : {"wt", "wb", "r+"}) {
    make_read_only(path);
    Releaser releaser(path, std::chrono::seconds(10));
    const double cpu_before = process_cpu_seconds();
    const long long clock_before = plat_clock_seconds();
    const auto start = Clock::now();
    EXPECT_FALSE(opens(path, mode, time_out)) << mode;
    const double elapsed = seconds_since(start);
    const long long clock_seconds = plat_clock_seconds() - clock_before;
    const double cpu = process_cpu_seconds() - cpu_before;
    EXPECT_GE(clock_seconds, time_out + 1) << mode;
    EXPECT_GE(elapsed, time_out) << mode;
    EXPECT_LE(elapsed, time_out + 1 + slack) << mode;
    EXPECT_LT(cpu, 0.25 * elapsed) << mode;
    EXPECT_EQ("busy\n", read_file(path)) << mode;
  }
}

// Fails the access test and the open of every file with the errno
// g_access_errno, as the system fails both for a file it refuses this user
// or one another program holds without sharing.
static int g_access_errno = 0;
static int access_failing(const char *, unsigned) {
  errno = g_access_errno;
  return -1;
}
static int open_failing(const char *, unsigned) {
  errno = g_access_errno;
  return -1;
}

// A file that the system refuses this user is not waited for: no wait
// changes that. One that another program holds is waited for, with its
// line, until the time-out passes.
TEST(GOpen, ARefusedFileIsNotWaitedForAHeldOneIs) {
  ScratchDir dir;
  const std::string path = dir.at("NODEDIFF.002");
  write_file(path, "diff\n");
  struct Case {
    int error;
    int32_t time_out;
    bool waits;
  } cases[] = {{EACCES, 2, false}, {EPERM, 2, false}, {EBUSY, 1, true}};
  for (const Case &c : cases) {
    g_access_errno = c.error;
    plat_disk.access = access_failing;
    plat_disk.open = open_failing;
    CapturedStdout out;
    const auto start = Clock::now();
    EXPECT_EQ(nullptr, g_open(path.c_str(), "rt", kShareDenyNone, c.time_out)) << c.error;
    int reason = errno;
    const double elapsed = seconds_since(start);
    plat_disk_reset();
    EXPECT_EQ(c.error, reason);
    EXPECT_EQ(c.waits, out.text().find("■ Waiting") != std::string::npos) << out.text();
    if (c.waits)
      EXPECT_GE(elapsed, 1.0) << c.error;
    else
      EXPECT_LT(elapsed, 1.0) << c.error;
  }
}

// Counts the access tests made, and makes them as the system does.
static int g_tests = 0;
static int access_counted(const char *path, unsigned want) {
  ++g_tests;
  return plat_system_disk().access(path, want);
}

// A file to read that is free is opened without an access test: its open
// is the test. One to write is tested first, as a read-only file must not
// be written by a user the system would let write it.
TEST(GOpen, AFreeFileToReadIsOpenedWithoutATest) {
  ScratchDir dir;
  const std::string path = dir.at("NODEDIFF.002");
  write_file(path, "diff\n");
  plat_disk.access = access_counted;
  g_tests = 0;
  EXPECT_TRUE(opens(path, "rt", 2));
  EXPECT_TRUE(opens(path, "rb", 2));
  const int reading = g_tests;
  EXPECT_TRUE(opens(path, "r+b", 2));
  const int writing = g_tests - reading;
  plat_disk_reset();
  EXPECT_EQ(0, reading);
  EXPECT_EQ(1, writing);
}

// Counts the times that text stands in output.
int times_in(const std::string &output, const std::string &text) {
  int n = 0;
  for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) ++n;
  return n;
}

// A wait is announced once, naming the file, before it begins; a file
// given up on, or missing, leaves the system's reason in errno.
TEST(GOpen, AWaitIsAnnouncedOnceAndAFailureLeavesItsReason) {
  ScratchDir dir;
  const std::string path = dir.at("list.126");
  make_read_only(path);
  CapturedStdout out;
  errno = 0;
  EXPECT_EQ(nullptr, g_open(path.c_str(), "wb", kShareDenyNone, 1));
  EXPECT_EQ(EACCES, errno);
  errno = 0;
  EXPECT_EQ(nullptr, g_open(dir.at("missing").c_str(), "rb", kShareDenyNone, 1));
  EXPECT_EQ(ENOENT, errno);
  std::string text = out.text();
  EXPECT_EQ(1, times_in(text, "■ Waiting up to 1 seconds for " + path +
                                  ", which another program holds...\n"))
      << text;
  EXPECT_EQ(1, times_in(text, "■ Waiting")) << text;
}

// With no limit (0 or less) the wait lasts until the file becomes
// accessible, and then the file is opened.
TEST(GOpen, NoTimeOutWaitsUntilTheFileIsFree) {
  ScratchDir dir;
  for (int32_t time_out : {0, -1}) {
    const std::string path = dir.at("list." + std::to_string(time_out + 2));
    make_read_only(path);
    std::thread release([&path] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      change_mode(path, 0644);
    });
    const auto start = Clock::now();
    CapturedStdout out;
    PlatFile *f = g_open(path.c_str(), "wb", kShareDenyNone, time_out);
    const double elapsed = seconds_since(start);
    release.join();
    EXPECT_EQ(1, times_in(out.text(), "■ Waiting without limit for " + path +
                                          ", which another program holds...\n"));
    ASSERT_NE(nullptr, f) << time_out;
    EXPECT_EQ(0, plat_close(f));
    EXPECT_GE(elapsed, 0.25) << time_out;
    EXPECT_EQ("", read_file(path)) << time_out;
  }
}
