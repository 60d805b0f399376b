#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "command.h"
#include "scratch.h"

// cmake --install puts the binary, the man page and the documentation
// under the prefix, each a faithful copy of what the build tree holds.
TEST(InstallTree, PutsEachFileWhereItBelongs) {
  ScratchDir prefix;
  CommandResult r = run_command(
      prefix.path(), {RAZOZAZ_CMAKE, "--install", RAZOZAZ_BUILD_DIR, "--prefix", prefix.at("usr")});
  ASSERT_EQ(0, r.exit_code) << r.out << r.err;

  struct Placed {
    const char *installed;
    std::string source;
  };
  const Placed files[] = {
      {"usr/bin/razozaz", RAZOZAZ_BINARY},
      {"usr/share/man/man1/razozaz.1", RAZOZAZ_MAN_PAGE},
      {"usr/share/doc/razozaz/razozaz.ini", RAZOZAZ_EXAMPLE_INI},
      {"usr/share/doc/razozaz/README.md", std::string(RAZOZAZ_SOURCE_DIR) + "/README.md"},
  };
  for (const Placed &f : files) {
    SCOPED_TRACE(f.installed);
    std::string installed = prefix.at(f.installed);
    ASSERT_TRUE(file_exists(installed));
    EXPECT_TRUE(read_file(installed) == read_file(f.source)) << "differs from " << f.source;
  }
  EXPECT_EQ(0, access(prefix.at("usr/bin/razozaz").c_str(), X_OK));
}
