// SaveConfigString under a failing disk and when the process dies part-way:
// the INI file always exists and holds either its old text or its new one,
// byte for byte, and no failure passes for a success.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <string>
#include <vector>

#include "disk.h"
#include "error_text.h"
#include "faults.h"
#include "krvini.h"
#include "list_check.h"
#include "scratch.h"

namespace {

// An INI file larger than several writes of a stream's buffer, so that a
// fault can also fall between the writes of its copy.
std::string old_ini() {
  std::string text = "[Options]\r\nTempDirectory=temp\\\r\nMoveNNL=0\r\n";
  for (int i = 0; i < 20000; ++i) text += "; a remark that the rewrite keeps, line " + std::to_string(i) + "\r\n";
  return text + "[Archivers]\r\n1=ZIP\r\n";
}

// The names of dir that a save uses for its copy.
std::vector<std::string> temp_copies(const std::string &dir) {
  std::vector<std::string> found;
  for (const std::string &name : names_in(dir))
    if (name.rfind("TEMP", 0) == 0 || name[0] == '.') found.push_back(name);
  return found;
}

// Each test works in a directory of its own holding the old INI file.
class IniSaveFault : public testing::Test {
 protected:
  void SetUp() override {
    dir_.enter();
    write_file(dir_.at("razozaz.ini"), old_ini());
    new_text_ = clean_save_result();
  }
  void TearDown() override {
    CloseConfigFile();
    plat_disk_reset();
  }

  // What a save without any fault makes of the file, found in a
  // directory of its own.
  static std::string clean_save_result() {
    ScratchDir other;
    write_file(other.at("razozaz.ini"), old_ini());
    std::string ini = other.at("razozaz.ini");
    EXPECT_EQ(kKrvOk, OpenConfigFile(ini.c_str()));
    EXPECT_EQ(kKrvOk, SaveConfigString("Options", "MoveNNL", "1"));
    CloseConfigFile();
    std::string text = read_file(ini);
    EXPECT_NE(old_ini(), text);
    return text;
  }

  ScratchDir dir_;
  std::string new_text_;
};

// Every fault either saves completely or changes nothing: file, store and
// directory are as they were, and a failed save leaves the system's reason
// in errno for its caller to give.
TEST_F(IniSaveFault, AFailedSaveChangesNothing) {
  const long long size = static_cast<long long>(new_text_.size());
  struct Case {
    std::string fault;
    int16_t status;
    int reason;  // errno after a failed save
  };
  const std::vector<Case> cases = {
      {"write-fail-after=0", kKrvNoTempCopy, ENOSPC},
      {"write-fail-after=1", kKrvNoTempCopy, ENOSPC},
      {"write-fail-after=65536", kKrvNoTempCopy, ENOSPC},
      {"write-fail-after=" + std::to_string(size - 1), kKrvNoTempCopy, ENOSPC},
      {"write-fail-after=" + std::to_string(size), kKrvOk, 0},
      {"close-fail", kKrvNoTempCopy, EIO},
      {"rename-fail", kKrvCannotReplace, EIO},
      {"unlink-fail", kKrvOk, 0},
      {"open-fail-after-access=TEMP*", kKrvNoTempCopy, EACCES},
      {"open-fail-after-access=razozaz.ini", kKrvCannotOpen, EACCES},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.fault);
    write_file(dir_.at("razozaz.ini"), old_ini());
    ASSERT_EQ(kKrvOk, OpenConfigFile("razozaz.ini"));
    ASSERT_TRUE(install_fault(c.fault.c_str()));
    errno = 0;
    int16_t status = SaveConfigString("Options", "MoveNNL", "1");
    int reason = errno;
    plat_disk_reset();
    EXPECT_EQ(c.status, status);
    if (status != kKrvOk) {
      EXPECT_EQ(c.reason, reason) << plat_error_text(reason);
    }
    char value[255] = "";
    ASSERT_EQ(kKrvOk, GetConfigString("Options", "MoveNNL", value, sizeof value));
    EXPECT_STREQ(status == kKrvOk ? "1" : "0", value);
    CloseConfigFile();
    std::string text = read_file(dir_.at("razozaz.ini"));
    EXPECT_TRUE(text == (status == kKrvOk ? new_text_ : old_ini()))
        << "the INI file holds " << text.size() << " bytes";
    EXPECT_EQ(std::vector<std::string>{}, temp_copies(dir_.path()));
  }
}

// The process killed at each change a save makes to the disk: the INI file
// holds its old or its new text, and the next save works.
TEST_F(IniSaveFault, AKilledSaveLeavesTheOldOrTheNewFile) {
  SKIP_ON_WINDOWS("forks the save into a child that kills itself");
#if !defined(_WIN32)
  int kills = 0;
  for (int n = 0;; ++n) {
    ASSERT_LT(n, 100) << "the save never got through without being killed";
    SCOPED_TRACE("killed after " + std::to_string(n) + " changes");
    write_file(dir_.at("razozaz.ini"), old_ini());
    for (const std::string &name : temp_copies(dir_.path())) unlink(dir_.at(name).c_str());
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (OpenConfigFile("razozaz.ini") != kKrvOk) _exit(2);
      if (!install_fault(("kill-after-writes=" + std::to_string(n)).c_str())) _exit(3);
      _exit(SaveConfigString("Options", "MoveNNL", "1") == kKrvOk ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    std::string text = read_file(dir_.at("razozaz.ini"));
    if (WIFEXITED(status)) {
      EXPECT_EQ(0, WEXITSTATUS(status));
      EXPECT_TRUE(text == new_text_) << "the INI file holds " << text.size() << " bytes";
      break;
    }
    ASSERT_EQ(SIGKILL, WTERMSIG(status));
    ++kills;
    EXPECT_TRUE(text == old_ini() || text == new_text_)
        << "the INI file holds " << text.size() << " bytes";
    // A copy left by the kill takes its name; the next save takes another.
    ASSERT_EQ(kKrvOk, OpenConfigFile("razozaz.ini"));
    EXPECT_EQ(kKrvOk, SaveConfigString("Options", "MoveNNL", "1"));
    CloseConfigFile();
    EXPECT_TRUE(read_file(dir_.at("razozaz.ini")) == new_text_);
  }
  EXPECT_GE(kills, 3);
#endif
}

}  // namespace
