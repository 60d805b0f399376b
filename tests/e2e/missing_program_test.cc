// An archiver whose program is not installed: --check names the program,
// also one that a script for sh -c runs, and the run says to install it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive_test_support.h"
#include "os.h"
#include "run_fixture.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The program that the example's ARC template runs for arc.
const char *arc_program() { return kPlatShell == kShellCmd ? "arc.exe" : "arc"; }

// A setup with the example's archivers, the list of day 119 in temp/ and
// an ARC file in in/, run with a PATH that holds no arc: on POSIX a
// folder with what the ARC template runs beside arc, on Windows the
// system's folders alone.
struct NoArc : RunSetup {
  NoArc() {
    write_ini({{"DecompressNodeListsAndDiffs", "1"}});
    write_file(dir.at("razozaz.ini"), read_file(dir.at("razozaz.ini")) + example_archivers());
    make_dir(dir.at("in"));
    make_dir(dir.at("bin"));
    write_file(temp("NODELIST.119"), list_of(119, 1996));
    if (kPlatShell == kShellCmd) {
      path = "PATH=C:\\windows\\system32;C:\\windows";
    } else {
      for (const char *program : {"sh", "cp", "rm"})
        EXPECT_EQ(0, make_symlink(program_file(program), dir.at(std::string("bin/") + program)));
      path = "PATH=" + dir.at("bin");
    }
    // A real one where arc is installed, for the run after it is put in
    // place; else an ARC file by its first byte.
    if (installed(kArc)) {
      write_file(dir.at("NODEDIFF.126"), diff_of(119, 1996, 126, 1996));
      pack_file(kArc, dir.at("diff.arc"), dir.at("NODEDIFF.126"));
      write_file(dir.at("in/NODEDIFF.A26"), read_file(dir.at("diff.arc")));
    } else {
      write_file(dir.at("in/NODEDIFF.A26"), std::string("\x1a\x08NODEDIFF.126") + std::string(40, '\0'));
    }
  }

  RunResult run_with_path(const std::vector<std::string> &args = {}) const {
    return run_razozaz(dir.path(), args, {path});
  }

  std::string path;
};

// --check names arc, which the example's template runs inside its script
// for sh (on Windows arc.exe, inside its "for"), as not installed.
TEST(MissingProgram, CheckNamesTheProgramThatTheTemplatesScriptRuns) {
  NoArc s;
  RunResult check = s.run_with_path({"--check"});
  EXPECT_EQ(10, check.exit_code) << check.output;
  EXPECT_THAT(check.output,
              HasSubstr("■ Warning: Setting Uncompress of archiver ARC runs " +
                        std::string(arc_program()) +
                        ", which is found neither as given, nor beside the settings file or "
                        "razozaz, nor on PATH: an archive of ARC that arrives is not unpacked, "
                        "and the run ends with 10.\n"));
}

// The run names the program to install, not the archive as broken, and
// ends with 10 (the interpreter ended with 127, cmd.exe with 9009); once
// arc is there, the next run unpacks the same file.
TEST(MissingProgram, TheRunSaysToInstallItAndTheNextRunUnpacks) {
  NoArc s;
  RunResult r = s.run_with_path();
  EXPECT_EQ(10, r.exit_code) << r.output;
  const std::string program = arc_program();
  EXPECT_THAT(r.output,
              HasSubstr("■ The archiver ARC ended with status " +
                        std::to_string(kPlatNotFoundStatus) + " unpacking in/NODEDIFF.A26!\n    " +
                        program +
                        " is not installed: it is found neither as given, nor beside the "
                        "settings file or razozaz, nor on PATH; install " + program + ".\n"));
  EXPECT_THAT(r.output, Not(HasSubstr("fetch")));
  SKIP_ON_WINDOWS("no ARC program is at hand to install");
  SKIP_IF_MISSING(missing_archivers({kArc}));
  ASSERT_EQ(0, make_symlink(program_file("arc"), s.dir.at("bin/arc")));
  r = s.run_with_path();
  EXPECT_EQ(0, r.exit_code) << r.output;
  EXPECT_EQ(list_of(126, 1996), read_file(s.temp("NODELIST.126")));
}

}  // namespace
