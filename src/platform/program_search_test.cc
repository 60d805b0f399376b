/*
 * Checks how a command line is taken apart into the programs it runs, and how such a program is
 * then found on the disk, for both /bin/sh and cmd.exe. The parsing tests run tables of lines
 * through plat_command_program, which reads one command, plat_next_command, which steps to the
 * next, and plat_command_programs, which gathers them and also goes into scripts given to an
 * interpreter. The lookup tests make real files in a scratch directory and hand over PATH as an
 * argument instead of changing the environment.
 */
#include "program_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scratch.h"

namespace {

// Leading blanks and the '@' of cmd.exe are skipped, quotes are dropped but keep the blanks
// between them, and a redirection ends the word without a blank: "zip>log" gives "zip".
TEST(CommandProgramTest, TakesTheQuotedOrPlainFirstWord) {
  struct Case {
    PlatShellKind shell;
    const char *command;
    const char *program;  // null: no word
  };
  const std::vector<Case> cases = {
      {kShellPosix, "unzip -o -j ^s -d ^d.", "unzip"},
      {kShellPosix, "  zip -z -q ^d < ^s", "zip"},
      {kShellPosix, "zip>log ^d ^s", "zip"},
      {kShellPosix, "'/opt/my tools/arc' a ^d ^s", "/opt/my tools/arc"},
      {kShellCmd, "\"C:\\Program Files\\7-Zip\\7z.exe\" e -y ^s", "C:\\Program Files\\7-Zip\\7z.exe"},
      {kShellCmd, "@7za.exe x ^s", "7za.exe"},
      {kShellCmd, "copy /y ^s ^d >NUL", "copy"},
      {kShellPosix, "   ", nullptr},
      {kShellPosix, "", nullptr},
  };
  for (const Case &c : cases) {
    // Filled beforehand, so that a call that returns true without writing a word fails the
    // comparison below.
    char out[64] = "junk";
    EXPECT_EQ(plat_command_program(c.shell, c.command, out, sizeof out), c.program != nullptr)
        << c.command;
    if (c.program != nullptr) {
      EXPECT_STREQ(out, c.program) << c.command;
    }
  }
  // "unzip" needs six bytes with its terminator. A word that does not fit has to be refused, as a
  // shortened one could name another program.
  char small[4];
  EXPECT_FALSE(plat_command_program(kShellPosix, "unzip ^s", small, sizeof small));
}

TEST(CommandProgramTest, EachCommandOfALineIsFound) {
  struct Case {
    PlatShellKind shell;
    const char *command;
    std::vector<std::string> programs;  // the first word of each command
  };
  // An opening bracket starts a command, so the set of a "for" is listed too: "^s" between "for"
  // and "7za.exe". Separators inside quotes part nothing, and "DO.exe" and "undo" are not taken
  // for the keyword "do".
  const std::vector<Case> cases = {
      {kShellCmd,
       "for %i in (^d) do (copy /y ^s \"%~iz.zip\" >NUL & 7za.exe e \"-o%~i.\" & "
       "if errorlevel 1 (del x & exit 2) else del x)",
       {"for", "^d", "copy", "7za.exe", "if", "del", "exit"}},
      {kShellCmd, "\"C:\\a&b\\7z.exe\" e ^s && DO.exe", {"C:\\a&b\\7z.exe", "DO.exe"}},
      {kShellCmd, "for %i in (^s) do 7za.exe e %i", {"for", "^s", "7za.exe"}},
      {kShellPosix, "sh -c 'cd \"$1\" && exec arc xo \"$s\"' ^s ^d.", {"sh"}},
      {kShellPosix, "unzip ^s; zip -q x|tee log", {"unzip", "zip", "tee"}},
      {kShellPosix, "undo ^s", {"undo"}},
  };
  for (const Case &c : cases) {
    std::vector<std::string> programs;
    for (const char *at = c.command; at != nullptr; at = plat_next_command(c.shell, at)) {
      char program[64];
      if (plat_command_program(c.shell, at, program, sizeof program)) programs.push_back(program);
    }
    EXPECT_EQ(c.programs, programs) << c.command;
  }
}

// Every program a line runs: the first word of each command, behind the
// assignments, "exec" and "command" of /bin/sh, and the programs of the
// script or line that an interpreter of either kind is given.
TEST(CommandProgramsTest, TheProgramsOfTheScriptsItGivesAnInterpreterAreFound) {
  struct Case {
    PlatShellKind shell;
    const char *command;
    std::vector<std::string> programs;
  };
  // Repeats are kept, in the order of the line: "rm" stands twice in the first case. An assignment
  // names no program, but the substitution in it does: "s=$(realpath ...)" gives "realpath". "sh
  // -e unpack.sh" gives only "sh", as the script's text is not in the line.
  const std::vector<Case> cases = {
      {kShellPosix,
       "sh -c 'cp \"$0\" \"$1/razozaz.arc\" && cd \"$1\" && (arc xo razozaz.arc || (s=$? && "
       "rm -f razozaz.arc && exit $s)) && rm -f razozaz.arc' ^s ^d.",
       {"sh", "cp", "cd", "arc", "rm", "exit", "rm"}},
      {kShellPosix, "sh -c 's=$(realpath \"$0\") && cd \"$1\" && exec arc xo \"$s\"' ^s ^d.",
       {"sh", "realpath", "cd", "arc"}},
      {kShellPosix, "/bin/bash -ec \"unzip -o \\\"\\$0\\\" -d \\\"\\$1\\\"\" ^s ^d",
       {"/bin/bash", "unzip"}},
      {kShellPosix, "LANG=C TZ=UTC zip -q ^d ^s", {"zip"}},
      {kShellPosix, "command -p arj e ^s ^d", {"arj"}},
      {kShellPosix, "sh -e unpack.sh ^s ^d", {"sh"}},
      {kShellPosix, "d=^d && unzip ^s -d \"$d\"", {"unzip"}},
      {kShellCmd, "cmd /d /c \"7za.exe x ^s & del x\" & copy a b",
       {"cmd", "7za.exe", "del", "copy"}},
      {kShellCmd, "C:\\Windows\\System32\\CMD.EXE /C arc.exe x ^s", {"C:\\Windows\\System32\\CMD.EXE", "arc.exe"}},
      {kShellCmd, "for %i in (^s) do (cd /d ^d. && arc.exe x \"%~fi\")",
       {"for", "^s", "cd", "arc.exe"}},
  };
  for (const Case &c : cases) {
    // The entry must be gone afterwards: the call replaces the list and does not add to it.
    std::vector<std::string> programs = {"left over"};
    plat_command_programs(c.shell, c.command, &programs);
    EXPECT_EQ(c.programs, programs) << c.command;
  }
}

TEST(FindProgramTest, AsGivenOnPathAndWithItsExtensions) {
  ScratchDir dir;
  make_dir(dir.at("bin"));
  make_dir(dir.at("my tools"));
  write_file(dir.at("bin/packer"), "");
  write_file(dir.at("bin/7za.EXE"), "");
  write_file(dir.at("my tools/arc.EXE"), "");
  make_dir(dir.at("bin/adir"));
  const std::string path = "/nowhere:" + dir.at("bin");
  // Entries are parted by ';' here, so the ':' of a drive must not split one, and an entry may end
  // in a separator.
  const std::string cmd_path = "C:/nowhere;" + dir.at("bin") + "/";
  if (kPlatShell == kShellPosix) {  // a Windows path holds the ':' that parts a POSIX PATH
    EXPECT_TRUE(plat_find_program_in(kShellPosix, "packer", path.c_str(), nullptr));
    EXPECT_FALSE(plat_find_program_in(kShellPosix, "packer", "/nowhere", nullptr));
    // A null PATH finds nothing, unlike an empty one, which counts as one empty entry and so means
    // the current directory.
    EXPECT_FALSE(plat_find_program_in(kShellPosix, "packer", nullptr, nullptr));
    EXPECT_FALSE(plat_find_program_in(kShellPosix, "adir", path.c_str(), nullptr));
    EXPECT_FALSE(plat_find_program_in(kShellPosix, "", path.c_str(), nullptr));
    EXPECT_TRUE(plat_find_program_in(kShellPosix, dir.at("my tools/arc.EXE").c_str(), "", nullptr));
    EXPECT_FALSE(plat_find_program_in(kShellPosix, dir.at("my tools/arc").c_str(), "", nullptr));
  }
  // cmd.exe: a name without extension is tried with each of PATHEXT.
  EXPECT_TRUE(plat_find_program_in(kShellCmd, "7za", cmd_path.c_str(), ".COM;.EXE"));
  EXPECT_TRUE(plat_find_program_in(kShellCmd, "7za.EXE", cmd_path.c_str(), nullptr));
  EXPECT_FALSE(plat_find_program_in(kShellCmd, "7za", cmd_path.c_str(), ".COM;.BAT"));
  EXPECT_TRUE(plat_find_program_in(kShellCmd, dir.at("my tools/arc").c_str(), "", nullptr));
  EXPECT_FALSE(plat_find_program_in(kShellCmd, "packer", "", nullptr));
}

TEST(FindProgramTest, TheCurrentDirectoryFirstOnCmdOrForAnEmptyPathEntry) {
  ScratchDir dir;
  // Must come before the files are written, as they and the lookups below use bare names.
  dir.enter();
  write_file("7za.EXE", "");  // the default PATHEXT is in capitals
  EXPECT_TRUE(plat_find_program_in(kShellCmd, "7za", "", nullptr));
  // An empty entry of PATH is the current directory, wherever it stands.
  write_file("packer", "");
  for (const char *path : {"/nowhere:", ":/nowhere", "/nowhere::/none", ""}) {
    char found[64];
    EXPECT_TRUE(plat_find_program_in(kShellPosix, "packer", path, nullptr, found, sizeof found))
        << path;
    EXPECT_STREQ("packer", found);
  }
  // Both files lie in the current directory, yet without an empty entry a POSIX search does not
  // look there.
  EXPECT_FALSE(plat_find_program_in(kShellPosix, "packer", "/nowhere", nullptr));
  EXPECT_FALSE(plat_find_program_in(kShellPosix, "7za.EXE", "/nowhere", nullptr));
  EXPECT_TRUE(plat_shell_builtin(kShellCmd, "COPY"));
  EXPECT_TRUE(plat_shell_builtin(kShellPosix, "exit"));
  EXPECT_FALSE(plat_shell_builtin(kShellPosix, "EXIT"));
  EXPECT_FALSE(plat_shell_builtin(kShellCmd, "7za"));
}

}  // namespace
