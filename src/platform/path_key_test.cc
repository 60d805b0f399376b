#include "path_key.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "os.h"
#include "path.h"
#include "scratch.h"

namespace {

// Makes the process work in dir (the scratch directory's destructor goes
// back); 0 or -1.
int chdir_for_test(const std::string &dir) {
  std::error_code ec;
  std::filesystem::current_path(dir, ec);
  return ec ? -1 : 0;
}

// The key of path from base, run from inside the scratch directory.
std::string key_of(const std::string &path, const std::string &base) {
  char key[1024];
  EXPECT_TRUE(plat_path_key(path.c_str(), base.c_str(), key, sizeof key)) << path;
  return key;
}

// However a path to a file of the setup is written, it has one key: from
// the settings file's directory, with "." and ".." and the letters taken
// as the disk has them.
TEST(PathKey, OneFileOneKey) {
  ScratchDir dir;
  dir.enter();
  make_dir("setup");
  make_dir("setup/in");
  write_file("setup/in/NODELIST.Z26", "zip");
  const std::string root = dir.path() + "/";
  struct Case {
    const char *what;
    std::string path, base;
  };
  const Case cases[] = {
      {"relative", "setup/in/NODELIST.Z26", "setup/"},
      {"with a dot", "./setup/in/NODELIST.Z26", "./setup/"},
      {"through a parent", "setup/in/../in/NODELIST.Z26", "setup/in/../"},
      {"absolute", root + "setup/in/NODELIST.Z26", root + "setup"},
      {"backslashes", "setup\\in\\NODELIST.Z26", "setup\\"},
      {"other letters", "setup/IN/nodelist.z26", "SETUP/"},
      {"the settings file in the current directory", "in/NODELIST.Z26", ""},
  };
  for (const Case &c : cases) {
    // The last row runs from inside the setup, as a run beside its
    // razozaz.ini does.
    if (c.base.empty()) {
      ASSERT_EQ(0, chdir_for_test(dir.at("setup")));
    }
    // Where the file system finds names case-blind, keys are compared so.
    EXPECT_TRUE(plat_same_key("in/NODELIST.Z26", key_of(c.path, c.base).c_str()))
        << c.what << ": " << key_of(c.path, c.base);
  }
}

TEST(PathKey, AFileOutsideTheSettingsDirectoryKeepsItsWholePath) {
  ScratchDir dir;
  dir.enter();
  make_dir("setup");
  make_dir("inbound");
  std::string key = key_of("inbound/NODEDIFF.002", "setup/");
  EXPECT_TRUE(plat_os_is_absolute(key.c_str())) << key;
  EXPECT_TRUE(plat_same_key(key.c_str(), key_of("setup/../inbound/NODEDIFF.002", "setup").c_str()));
  EXPECT_FALSE(plat_same_key(key.c_str(), "inbound/NODEDIFF.002"));
}

}  // namespace
