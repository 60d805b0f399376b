// Where the run and --check find an archiver's program: as written, beside
// the settings file, beside razozaz itself, on PATH, in that order; a run
// started from another folder finds it all the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "os.h"
#include "run_fixture.h"

namespace {

// Where a case puts the program.
enum Place {
  kAsWritten,
  kBesideSettings,
  kBesideRazozaz,
  kOnPath,
  kLinkOnPath,  // a symbolic link on PATH to the program elsewhere
  kEmptyPathEntry,
  kMissing
};

struct SearchCase {
  const char *name;
  Place place;
};

// The program's file name: a batch file on Windows, found by PATHEXT.
const char *program_file_name() { return kPlatShell == kShellCmd ? "unpacker.cmd" : "unpacker"; }

// Writes the stand-in unpacker at dir: it copies the archive ^s into the
// scratch folder ^d, as an archiver leaves what an archive holds.
void write_unpacker(const std::string &dir) {
  make_dir(dir);
  std::string path = dir + "/" + program_file_name();
  if (kPlatShell == kShellCmd) {
    write_file(path, "@copy /y %1 %2 >NUL\r\n");
  } else {
    write_file(path, "#!/bin/sh\ncp \"$1\" \"$2\"\n");
    change_mode(path, 0755);
  }
}

// A path in one form for comparing: '/' and, on Windows, lower case.
std::string comparable(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  if (kPlatShell == kShellCmd)
    std::transform(path.begin(), path.end(), path.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return path;
}

class ProgramSearch : public testing::TestWithParam<SearchCase> {};

// --check says where it found the program, or warns that it is missing;
// the run, started from another folder, unpacks with it or ends with 10.
TEST_P(ProgramSearch, TheRunAndCheckFindTheProgramAlike) {
  const SearchCase &c = GetParam();
  RunSetup s;
  const std::string setup = s.dir.path();
  const std::string elsewhere = s.dir.at("elsewhere");
  make_dir(elsewhere);
  make_dir(s.dir.at("in"));
  std::string binary = RAZOZAZ_BINARY;
  std::vector<std::string> env;
  const char separator = kPlatShell == kShellCmd ? ';' : ':';
  const char *path = getenv("PATH");
  std::string program = "unpacker";
  std::string where;  // the folder it is found in, "" when missing
  switch (c.place) {
    case kAsWritten:
      write_unpacker(s.dir.at("tools"));
      program = s.dir.at("tools/") + program_file_name();
      where = s.dir.at("tools");
      break;
    case kBesideSettings:
      write_unpacker(setup);
      where = setup;
      break;
    case kBesideRazozaz: {
      write_unpacker(s.dir.at("bin"));
      std::string copy = s.dir.at("bin/") + (kPlatShell == kShellCmd ? "razozaz.exe" : "razozaz");
      write_file(copy, read_file(RAZOZAZ_BINARY));
      change_mode(copy, 0755);
      binary = copy;
      where = s.dir.at("bin");
      break;
    }
    case kOnPath:
      write_unpacker(s.dir.at("onpath"));
      env.push_back("PATH=" + s.dir.at("onpath") + separator + (path != nullptr ? path : ""));
      where = s.dir.at("onpath");
      break;
    case kLinkOnPath:
      SKIP_ON_WINDOWS("the tests make no symbolic links there");
      write_unpacker(s.dir.at("tools"));
      make_dir(s.dir.at("onpath"));
      ASSERT_EQ(0, make_symlink(s.dir.at("tools/") + program_file_name(),
                                s.dir.at("onpath/") + program_file_name()));
      env.push_back("PATH=" + s.dir.at("onpath") + separator + (path != nullptr ? path : ""));
      where = s.dir.at("onpath");
      break;
    case kEmptyPathEntry:
      // An empty entry of PATH is the current directory (cmd.exe looks
      // there first anyway).
      write_unpacker(elsewhere);
      env.push_back(std::string("PATH=") + separator + (path != nullptr ? path : ""));
      where = elsewhere;
      break;
    case kMissing:
      break;
  }
  s.write_ini({{"TempDirectory", s.temp("")},
               {"PathToLists", s.dir.at("in/")},
               {"PathToDiffs", s.dir.at("in/")},
               {"DecompressNodeListsAndDiffs", "1"}});
  write_file(s.dir.at("razozaz.ini"),
             read_file(s.dir.at("razozaz.ini")) +
                 "[Archivers]\n1=PACKED\n[PACKED]\nAS1=59\nAS2=65\nAS3=-1\nAS4=-1\n"
                 "Uncompress=" + (program.find(' ') != std::string::npos ? "\"" + program + "\"" : program) +
                 " ^s ^d\n");
  write_file(s.temp("NODELIST.119"), list_of(119, 1996));
  // The nodediff stands for an archive: it starts ";A", which PACKED knows.
  write_file(s.dir.at("in/NODEDIFF.126"), diff_of(119, 1996, 126, 1996));
  const std::vector<std::string> settings = {"-c", s.dir.at("razozaz.ini")};

  std::vector<std::string> check_args = settings;
  check_args.push_back("--check");
  RunResult check = run_razozaz_binary(binary, elsewhere, check_args, env);
  // --check ends with the code it foresees: 10 when the archive cannot be
  // unpacked for want of its program.
  EXPECT_EQ(c.place == kMissing ? 10 : 0, check.exit_code) << check.output;
  const std::string found = "\n    Uncompress of PACKED runs ";
  size_t line = check.output.find(found);
  if (c.place == kMissing) {
    EXPECT_EQ(std::string::npos, line) << check.output;
    EXPECT_NE(std::string::npos,
              check.output.find("\n■ Warning: Setting Uncompress of archiver PACKED runs unpacker, "
                                "which is found neither as given, nor beside the settings file "
                                "or razozaz, nor on PATH: an archive of PACKED that arrives is "
                                "not unpacked, and the run ends with 10.\n"))
        << check.output;
  } else {
    ASSERT_NE(std::string::npos, line) << check.output;
    size_t start = line + found.size();
    std::string shown = check.output.substr(start, check.output.find('\n', start) - start);
    EXPECT_EQ(comparable(where + "/" + program_file_name()), comparable(shown)) << check.output;
  }

  RunResult run = run_razozaz_binary(binary, elsewhere, settings, env);
  if (c.place == kMissing) {
    EXPECT_EQ(10, run.exit_code) << run.output;
    EXPECT_NE(std::string::npos, run.output.find(native_path(s.dir.at("in/NODEDIFF.126"))))
        << run.output;
  } else {
    EXPECT_EQ(0, run.exit_code) << run.output;
    EXPECT_TRUE(file_exists(s.temp("NODELIST.126"))) << run.output;
  }
}

INSTANTIATE_TEST_SUITE_P(Places, ProgramSearch,
                         testing::Values(SearchCase{"as_written", kAsWritten},
                                         SearchCase{"beside_the_settings_file", kBesideSettings},
                                         SearchCase{"beside_razozaz", kBesideRazozaz},
                                         SearchCase{"on_path", kOnPath},
                                         SearchCase{"link_on_path", kLinkOnPath},
                                         SearchCase{"empty_path_entry", kEmptyPathEntry},
                                         SearchCase{"missing", kMissing}),
                         [](const testing::TestParamInfo<SearchCase> &info) { return info.param.name; });

}  // namespace
