// A whole run whose archiver is the command interpreter's copy command,
// so that the unpack, pack and move stages run wherever razozaz runs,
// under wine too: a list and a diff arrive, are "unpacked" into the temp
// directory by the command, the new list is made, "packed" under a name
// full of the interpreter's operators, and moved.
#include <gtest/gtest.h>

#include <string>

#include "copy_archiver.h"
#include "run_fixture.h"

namespace {

TEST(CopyArchiverRun, UnpackApplyPackAndMoveThroughTheInterpreter) {
  RunSetup s;
  make_dir(s.dir.at("in"));
  const std::string archive = "dest/NODE&LIST^1 (new).ZIP";
  s.write_ini({{"DecompressNodeListsAndDiffs", "1"},
               {"ArchiveNewNodeList", "1"},
               {"NewNodeListArchiveName", archive},
               {"MoveNNL", "1"}});
  // Lists and diffs start with ";A T", which makes them COPY's files.
  write_file(s.dir.at("razozaz.ini"),
             read_file(s.dir.at("razozaz.ini")) + copy_archiver("59,65,32,84"));
  write_file(s.dir.at("in/NODELIST.119"), list_of(119, 1996));
  write_file(s.dir.at("in/NODEDIFF.126"), diff_of(119, 1996, 126, 1996));
  RunResult r = s.run();
  EXPECT_EQ(0, r.exit_code) << r.output;
  EXPECT_NE(std::string::npos, r.output.find("■ Archiving New Node List...done.")) << r.output;
  EXPECT_EQ(list_of(126, 1996), read_file(s.dir.at("dest/NODELIST.126")));
  EXPECT_EQ(list_of(126, 1996), read_file(s.dir.at(archive)));
  EXPECT_FALSE(file_exists(s.temp("NODELIST.126")));
  EXPECT_TRUE(file_exists(s.dir.at("in/NODEDIFF.126")));
}

}  // namespace
