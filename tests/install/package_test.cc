#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "command.h"
#include "emulator.h"
#include "run_binary.h"
#include "scratch.h"

namespace fs = std::filesystem;

// The one .deb file that cpack left in dir, or "" after a failure.
static std::string only_deb_in(const std::string &dir) {
  std::string found;
  for (const auto &entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".deb") continue;
    EXPECT_TRUE(found.empty()) << "more than one package: " << entry.path();
    found = entry.path().string();
  }
  EXPECT_FALSE(found.empty()) << "no package in " << dir;
  return found;
}

// Packs this build tree into out/ of scratch; the package's path, or ""
// after a failure.
static std::string pack_deb(const ScratchDir &scratch) {
  CommandResult packed =
      run_command(scratch.path(), {RAZOZAZ_CPACK, "--config",
                                   std::string(RAZOZAZ_BUILD_DIR) + "/CPackConfig.cmake", "-G",
                                   "DEB", "-B", scratch.at("out")});
  EXPECT_EQ(0, packed.exit_code) << packed.out << packed.err;
  return packed.exit_code == 0 ? only_deb_in(scratch.at("out")) : "";
}

// The lines of text, sorted, each with its line end.
static std::string sorted_lines(const std::string &text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string &line : lines) out += line + "\n";
  return out;
}

// The value of one field of the package's control file, without its line end.
static std::string control_field(const std::string &dir, const std::string &deb,
                                 const std::string &field) {
  CommandResult r = run_command(dir, {"dpkg-deb", "-f", deb, field});
  EXPECT_EQ(0, r.exit_code) << r.err;
  while (!r.out.empty() && r.out.back() == '\n') r.out.pop_back();
  return r.out;
}

// The package is built from this build tree, describes itself as a
// razozaz package should, and unpacked into a scratch root holds a
// razozaz that runs and prints the same usage text as the built one.
TEST(DebianPackage, UnpacksToAWorkingRazozaz) {
  if (under_emulator() && std::string(RAZOZAZ_PACKAGE_ARCH).empty())
    GTEST_SKIP() << "this cross build packs for no Debian architecture";
  SKIP_IF_MISSING(missing_programs(
      {{"dpkg-deb", "dpkg"}, {"dpkg", "dpkg"}, {"dpkg-shlibdeps", "dpkg-dev"}}));

  ScratchDir scratch;
  std::string deb = pack_deb(scratch);
  ASSERT_FALSE(deb.empty());

  struct Field {
    const char *name;
    const char *expected;
  };
  const Field exact[] = {
      {"Package", "razozaz"},
      {"Version", RAZOZAZ_VERSION},
      {"Section", "net"},
      {"Suggests", "zip, unzip, arc, arj"},
  };
  for (const Field &f : exact) EXPECT_EQ(f.expected, control_field(scratch.path(), deb, f.name));
  // The package of a cross build is for its Debian architecture (arm64,
  // armhf), else for this machine's.
  std::string arch = RAZOZAZ_PACKAGE_ARCH;
  if (arch.empty()) {
    arch = run_command(scratch.path(), {"dpkg", "--print-architecture"}).out;
    while (!arch.empty() && arch.back() == '\n') arch.pop_back();
  }
  EXPECT_EQ(arch, control_field(scratch.path(), deb, "Architecture"));
  // The C library that the binary links against (dpkg-shlibdeps; for a
  // cross build the newest symbol version it needs).
  std::string depends = control_field(scratch.path(), deb, "Depends");
  EXPECT_NE(std::string::npos, depends.find("libc6")) << depends;
  EXPECT_NE("", control_field(scratch.path(), deb, "Maintainer"));
  std::string description = control_field(scratch.path(), deb, "Description");
  EXPECT_EQ(0u, description.find("keeps an FTN node list up to date")) << description;
  EXPECT_NE(std::string::npos, description.find("\n razozaz finds the current node list"))
      << description;

  std::string root = scratch.at("root");
  CommandResult unpacked = run_command(scratch.path(), {"dpkg", "-x", deb, root});
  ASSERT_EQ(0, unpacked.exit_code) << unpacked.err;
  // What the README promises, and no more: the examples where Debian keeps
  // examples, and the units where systemd finds a package's units.
  CommandResult listed = run_command(scratch.path(), {"sh", "-c", "dpkg-deb --fsys-tarfile '" + deb +
                                                                      "' | tar tf - | grep -v '/$'"});
  ASSERT_EQ(0, listed.exit_code) << listed.err;
  EXPECT_EQ("./usr/bin/razozaz\n"
            "./usr/lib/systemd/system/razozaz@.service\n"
            "./usr/lib/systemd/system/razozaz@.timer\n"
            "./usr/share/doc/razozaz/README.md\n"
            "./usr/share/doc/razozaz/changelog.gz\n"
            "./usr/share/doc/razozaz/copyright\n"
            "./usr/share/doc/razozaz/examples/crontab\n"
            "./usr/share/doc/razozaz/examples/razozaz-windows.ini\n"
            "./usr/share/doc/razozaz/examples/razozaz.ini\n"
            "./usr/share/doc/razozaz/examples/razozaz@.service\n"
            "./usr/share/doc/razozaz/examples/razozaz@.timer\n"
            "./usr/share/doc/razozaz/examples/weekly.cmd\n"
            "./usr/share/man/man1/razozaz.1.gz\n",
            sorted_lines(listed.out));
  EXPECT_FALSE(file_exists(root + "/usr/share/man/man1/razozaz.1"));

  std::vector<std::string> usage_command = emulated_command(root + "/usr/bin/razozaz");
  std::vector<std::string> version_command = usage_command;
  usage_command.push_back("?");
  version_command.push_back("--version");
  CommandResult version = run_command(scratch.path(), version_command);
  EXPECT_EQ(0, version.exit_code) << version.err;
  EXPECT_NE(std::string::npos, version.out.find("\nrazozaz " RAZOZAZ_VERSION "\n")) << version.out;
  CommandResult usage = run_command(scratch.path(), usage_command);
  EXPECT_EQ(0, usage.exit_code);
  EXPECT_EQ("", usage.err);
  EXPECT_NE(std::string::npos, usage.out.find("  Usage: RAZOZAZ [<nodelist>]\n\n")) << usage.out;
  EXPECT_NE(std::string::npos, usage.out.find("         8 - Nothing to do.\n")) << usage.out;
  ScratchDir elsewhere;
  EXPECT_EQ(run_razozaz(elsewhere.path(), {"?"}).output, usage.out);
}

// The units as the package installs them pass systemd's own check, in a
// root that holds the package and this machine's system units.
TEST(DebianPackage, InstalledUnitsPassSystemdsCheck) {
  if (under_emulator() && std::string(RAZOZAZ_PACKAGE_ARCH).empty())
    GTEST_SKIP() << "this cross build packs for no Debian architecture";
  SKIP_IF_MISSING(missing_programs({{"dpkg-deb", "dpkg"},
                                    {"dpkg-shlibdeps", "dpkg-dev"},
                                    {"systemd-analyze", "systemd"}}));
  ScratchDir scratch;
  std::string deb = pack_deb(scratch);
  ASSERT_FALSE(deb.empty());
  std::string root = scratch.at("root");
  ASSERT_EQ(0, run_command(scratch.path(), {"dpkg-deb", "-x", deb, root}).exit_code);
  // The targets the units name (timers.target, sysinit.target, ...) are
  // the system's; the package's own units are not overwritten.
  CommandResult system_units = run_command(
      scratch.path(), {"cp", "-an", "/usr/lib/systemd/system/.", root + "/usr/lib/systemd/system/"});
  ASSERT_EQ(0, system_units.exit_code) << system_units.err;
  CommandResult verified =
      run_command(scratch.path(), {"systemd-analyze", "verify", "--man=no", "--root=" + root,
                                   "razozaz@tidewater.service", "razozaz@tidewater.timer"});
  EXPECT_EQ(0, verified.exit_code) << verified.out << verified.err;
  EXPECT_EQ("", verified.err);
}
