#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include "command.h"
#include "scratch.h"

namespace {

// The text of a file compressed as Debian policy asks (gzip -9n: the
// best compression, no name and no time stamp in its header).
std::string gunzip_policy_file(const std::string &dir, const std::string &path) {
  std::string packed = read_file(path);
  EXPECT_LE(10u, packed.size()) << path;
  if (packed.size() < 10) return "";
  EXPECT_EQ("\x1f\x8b\x08", packed.substr(0, 3)) << path << ": not gzip";
  EXPECT_EQ(0, packed[3] & 0x08) << path << ": holds a file name";
  EXPECT_EQ(std::string(4, '\0'), packed.substr(4, 4)) << path << ": holds a time stamp";
  EXPECT_EQ(2, packed[8]) << path << ": not compressed at the best level";
  CommandResult r = run_command(dir, {"gzip", "-dc", path});
  EXPECT_EQ(0, r.exit_code) << r.err;
  return r.out;
}

}  // namespace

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
      {"usr/share/doc/razozaz/examples/razozaz.ini", RAZOZAZ_EXAMPLE_INI},
      {"usr/share/doc/razozaz/README.md", std::string(RAZOZAZ_SOURCE_DIR) + "/README.md"},
  };
  for (const Placed &f : files) {
    SCOPED_TRACE(f.installed);
    std::string installed = prefix.at(f.installed);
    ASSERT_TRUE(file_exists(installed));
    EXPECT_TRUE(read_file(installed) == read_file(f.source)) << "differs from " << f.source;
  }
  EXPECT_EQ(0, access(prefix.at("usr/bin/razozaz").c_str(), X_OK));
  EXPECT_FALSE(file_exists(prefix.at("usr/share/man/man1/razozaz.1")));
  EXPECT_EQ(read_file(RAZOZAZ_MAN_PAGE),
            gunzip_policy_file(prefix.path(), prefix.at("usr/share/man/man1/razozaz.1.gz")));
}

// The documents Debian asks for: the licence as the copyright file, in the
// machine-readable format, and the changelog of the project's version.
TEST(InstallTree, HoldsTheLicenceAndTheChangelogOfThisVersion) {
  ScratchDir prefix;
  CommandResult r = run_command(
      prefix.path(), {RAZOZAZ_CMAKE, "--install", RAZOZAZ_BUILD_DIR, "--prefix", prefix.at("usr")});
  ASSERT_EQ(0, r.exit_code) << r.out << r.err;
  std::string copyright = read_file(prefix.at("usr/share/doc/razozaz/copyright"));
  EXPECT_EQ(0u, copyright.find("Format: https://www.debian.org/doc/packaging-manuals/"
                               "copyright-format/1.0/\n"))
      << copyright;
  EXPECT_NE(std::string::npos,
            copyright.find("\nFiles: *\nCopyright: Copyright (c) 2026 the razozaz authors\n"
                           "License: Expat\n Permission is hereby granted, free of charge,"))
      << copyright;
  // Every line of the licence, indented, a blank one as " .".
  std::istringstream licence(read_file(RAZOZAZ_LICENSE));
  std::string line;
  while (std::getline(licence, line) && line.rfind("Permission", 0) != 0) continue;
  int lines = 0;
  do {
    EXPECT_NE(std::string::npos, copyright.find("\n " + (line.empty() ? "." : line) + "\n"))
        << line;
    ++lines;
  } while (std::getline(licence, line));
  EXPECT_EQ(17, lines);
  std::string changelog =
      gunzip_policy_file(prefix.path(), prefix.at("usr/share/doc/razozaz/changelog.gz"));
  EXPECT_EQ(0u, changelog.find("razozaz (" RAZOZAZ_VERSION ") unstable; urgency=medium\n"))
      << changelog;
}
