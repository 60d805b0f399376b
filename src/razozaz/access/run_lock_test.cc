#include "run_lock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "captured_stdout.h"
#include "scratch.h"
#include "text.h"

namespace {

using testing::HasSubstr;

// A temp directory that is missing, or a file in its place, holds no lock
// file: a mistake of the settings (7), not a disk that cannot be written.
TEST(RunLock, NoTempDirectoryIsASettingsMistake) {
  ScratchDir dir;
  write_file(dir.at("file"), "");
  struct Case {
    const char *what;
    std::string temp_directory;
  } cases[] = {
      {"a directory that does not exist", dir.at("nowhere/")},
      {"a file in its place", dir.at("file/")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ConfigInfo settings{};
    settings.SharedFileTimeOut = 1;
    ASSERT_TRUE(copy_text(settings.TempDirectory, sizeof settings.TempDirectory,
                          c.temp_directory.c_str()));
    RunLock lock;
    CapturedStdout out;
    int taken = take_run_lock(settings, &lock);
    std::string text = out.text();
    EXPECT_EQ(7, taken) << text;
    EXPECT_THAT(text, HasSubstr("■ Could not make the lock file "));
    EXPECT_THAT(text, HasSubstr(kPlatLockName));
    EXPECT_EQ(-1, lock.lock.fd);
  }
}

}  // namespace
