// Whole runs with the real archivers: packed lists and nodediffs arrive,
// are unpacked into the temp directory and applied, and the new list is
// packed and moved.
#include <gtest/gtest.h>

#include <filesystem>

#include <string>

#include "archive_test_support.h"
#include "run_fixture.h"

namespace {

// A run setup with incoming/ and the example's archiver definitions.
struct ArchiveRun : RunSetup {
  ArchiveRun() { make_dir(dir.at("in")); }

  void write_ini(const std::map<std::string, std::string> &changes) {
    RunSetup::write_ini(changes);
    write_file(dir.at("razozaz.ini"), read_file(dir.at("razozaz.ini")) + example_archivers());
  }

  // Packs bytes, as the file name inside, into in/archive with a.
  void arrive_packed(const RealArchiver &a, const std::string &name,
                     const std::string &bytes, const std::string &archive) {
    make_dir(dir.at("work"));
    write_file(dir.at("work/" + name), bytes);
    pack_file(a, dir.at("in/" + archive), dir.at("work/" + name));
    std::filesystem::remove_all(dir.at("work"));
  }
};

TEST(ArchiveRun, PackedDiffOfEachKindIsUnpackedAndApplied) {
  for (const RealArchiver &a : kRealArchivers) {
    if (!installed(a)) continue;
    SCOPED_TRACE(a.name);
    ArchiveRun s;
    s.write_ini({{"DecompressNodeListsAndDiffs", "1"}});
    write_file(s.temp("NODELIST.119"), list_of(119, 1996));
    s.arrive_packed(a, "NODEDIFF.126", diff_of(119, 1996, 126, 1996), "NODEDIFF.A26");
    RunResult r = s.run();
    EXPECT_EQ(0, r.exit_code) << r.output;
    EXPECT_NE(std::string::npos, r.output.find(applied("temp/NODEDIFF.126", "temp/NODELIST.119")))
        << r.output;
    EXPECT_EQ(list_of(126, 1996), read_file(s.temp("NODELIST.126")));
    EXPECT_TRUE(file_exists(s.dir.at("in/NODEDIFF.A26")));
  }
  SKIP_IF_MISSING(missing_archivers({kZip, kArc, kArj}));
}

// The whole way: a packed list and a packed diff arrive, the new list is
// made, packed with its comment into dest/NODELIST.ZIP, and moved.
TEST(ArchiveRun, UnpackApplyPackAndMove) {
  SKIP_IF_MISSING(missing_archivers({kZip, kArj}));
  ArchiveRun s;
  s.write_ini({{"DecompressNodeListsAndDiffs", "1"},
               {"ArchiveNewNodeList", "1"},
               {"NNLCommentFile", "comment.txt"},
               {"MoveNNL", "1"}});
  write_file(s.dir.at("comment.txt"), "Testnet list of the week\n");
  s.arrive_packed(kZip, "NODELIST.119", list_of(119, 1996), "NODELIST.Z19");
  s.arrive_packed(kArj, "NODEDIFF.126", diff_of(119, 1996, 126, 1996),
                  "NODEDIFF.J26");
  RunResult r = s.run();
  EXPECT_EQ(0, r.exit_code) << r.output;
  EXPECT_NE(std::string::npos, r.output.find("■ Archiving New Node List...")) << r.output;
  EXPECT_EQ(list_of(126, 1996), read_file(s.dir.at("dest/NODELIST.126")));
  std::string archive = s.dir.at("dest/NODELIST.ZIP");
  EXPECT_EQ(list_of(126, 1996), zip_member(archive, "NODELIST.126"));
  EXPECT_NE(std::string::npos,
            shell_output("unzip -z '" + archive + "'").find("Testnet list of the week"));
}

}  // namespace
