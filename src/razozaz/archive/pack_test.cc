#include "pack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "archive_fixture.h"
#include "captured_stdout.h"
#include "config_info.h"
#include "nodelist_fixture.h"
#include "scratch.h"
#include "shell.h"

namespace {

// The list that the tests pack.
const char kNewest[] = "temp/NODELIST.012";

// The new list temp/NODELIST.012 beside an older one, and settings that
// pack it into out/NODELIST.ZIP with the example's ZIP.
class PackTest : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    make_dir("out");
    set_setting(settings.NewNodeListArchiveName, "out/NODELIST.ZIP");
    settings.DeleteNNLArchiveIfExists = 1;
    settings.NNLArchiver = 1;
    write_file("temp/NODELIST.005", old_list);
    write_file("temp/NODELIST.012", new_list);
  }

  // Puts an older archive, holding only OLD.TXT, at the archive's path.
  static std::string put_old_archive() {
    write_file("OLD.TXT", "last week\n");
    pack_file(kZip, "out/NODELIST.ZIP", "OLD.TXT");
    return read_file("out/NODELIST.ZIP");
  }

  const std::string old_list = make_nodelist(5, 1996, {",1,Lamplighter,Marrowick,Fenna,-,300,CM"});
  const std::string new_list = make_nodelist(12, 1996, {",1,Lamplighter,Marrowick,Fenna,-,9600,CM"});
};

// Each real archiver packs the newest list, and adds the comment where it
// has a "Comment" command: the archive really holds both.
// On Windows the ZIP of the example has no Comment command, as 7-Zip
// writes no ZIP comment: the list is packed all the same, without it.
TEST_F(PackTest, EachArchiverPacksTheNewestListWithItsComment) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  write_file("comment.txt", "Testnet weekly list\n");
  set_setting(settings.NNLCommentFile, "comment.txt");
  for (const RealArchiver &a : kRealArchivers) {
    if (!installed(a)) continue;
    SCOPED_TRACE(a.name);
    std::string archive = std::string("out/NODELIST.") + a.name;
    set_setting(settings.NewNodeListArchiveName, archive);
    settings.NNLArchiver = static_cast<uint8_t>(a.number);
    EXPECT_TRUE(ArchiveNewNodeList(configured(), kNewest));
    std::string listing = shell_output(fill(a.list, archive));
    EXPECT_NE(std::string::npos, listing.find("NODELIST.012")) << listing;
    EXPECT_EQ(std::string::npos, listing.find("NODELIST.005")) << listing;
    bool has_comment = std::string(a.name) != "ARC" && kPlatShell != kShellCmd;
    EXPECT_EQ(has_comment, listing.find("Testnet weekly list") != std::string::npos)
        << listing;
  }
  EXPECT_EQ(new_list, zip_member("out/NODELIST.ZIP", "NODELIST.012"));
#if !defined(_WIN32)
  EXPECT_EQ("Testnet weekly list\n",
            shell_output("unzip -z out/NODELIST.ZIP").substr(
                strlen("Archive:  out/NODELIST.ZIP\n")));
#endif
  SKIP_IF_MISSING(missing_archivers({kZip, kArc, kArj}));
}

TEST_F(PackTest, ExistingArchiveIsReplacedOnlyWhenSetTo) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  std::string old_archive = put_old_archive();
  settings.DeleteNNLArchiveIfExists = 2;
  CapturedStdout out;
  EXPECT_FALSE(ArchiveNewNodeList(configured(), kNewest));
  EXPECT_EQ("\n■ The archive out/NODELIST.ZIP exists and DeleteNNLArchiveIfExists is "
            "not 1; the list is not packed!\n",
            out.text());
  EXPECT_EQ(old_archive, read_file("out/NODELIST.ZIP"));
  settings.DeleteNNLArchiveIfExists = 1;
  EXPECT_TRUE(ArchiveNewNodeList(configured(), kNewest));
  std::string listing = zip_listing("out/NODELIST.ZIP");
  EXPECT_NE(std::string::npos, listing.find("NODELIST.012")) << listing;
  EXPECT_EQ(std::string::npos, listing.find("OLD.TXT")) << listing;
}

TEST_F(PackTest, WithoutAListTheExistingArchiveIsKeptAndNothingRuns) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  std::string old_archive = put_old_archive();
  ASSERT_EQ(0, remove("temp/NODELIST.005"));
  ASSERT_EQ(0, remove("temp/NODELIST.012"));
  {
    CapturedStdout out;
    EXPECT_FALSE(ArchiveNewNodeList(configured(), ""));
    EXPECT_EQ("\n■ No Nodelist found!\n", out.text());
  }
  EXPECT_FALSE(ArchiveNewNodeList(configured(), kNewest));
  EXPECT_EQ(old_archive, read_file("out/NODELIST.ZIP"));
}

// A definition that cannot make the archive runs nothing and keeps the
// archive that is there.
TEST_F(PackTest, CommandThatCannotBeBuiltIsNotRunAndTheArchiveStays) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  struct Case {
    const char *what;
    const char *sections;
  } cases[] = {
      {"entry names no definition", "[Archivers]\n1=NOSUCH\n"},
      {"no entry of that number", "[Archivers]\n2=ZIP\n"},
      {"no Compress template", "[Archivers]\n1=BARE\n[BARE]\nComment=zip -z ^d < ^s\n"},
      {"Compress without ^s", "[Archivers]\n1=NOS\n[NOS]\nCompress=zip -j ^d temp/*\n"},
      {"Compress without ^d", "[Archivers]\n1=NOD\n[NOD]\nCompress=zip -j out/X.ZIP ^s\n"},
      {"entry longer than 29 characters",
       "[Archivers]\n1=ZIP_WITH_A_VERY_LONG_SECTION_NAME\n"
       "[ZIP_WITH_A_VERY_LONG_SECTION_NAME]\nCompress=zip -j -q ^d ^s\n"},
  };
  std::string old_archive = put_old_archive();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    write_archive_ini(c.sections);
    CapturedStdout out;
    EXPECT_FALSE(ArchiveNewNodeList(configured(), kNewest));
    EXPECT_NE(std::string::npos,
              out.text().find("the list is not packed!\n"));
    EXPECT_EQ(old_archive, read_file("out/NODELIST.ZIP"));
    EXPECT_FALSE(file_exists("out/X.ZIP"));
  }
}

// With entries 1, 2 and 4, number 4 still packs, though identification
// never reaches it.
TEST_F(PackTest, EntryBehindAGapStillPacks) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  write_archive_ini("[Archivers]\n1=ARC\n2=ARJ\n4=ZIP\n");
  settings.NNLArchiver = 4;
  EXPECT_TRUE(ArchiveNewNodeList(configured(), kNewest));
  EXPECT_EQ(new_list, zip_member("out/NODELIST.ZIP", "NODELIST.012"));
}

TEST_F(PackTest, EmptyCommentSettingRunsOnlyCompress) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  write_archive_ini(std::string("[Archivers]\n1=ZIPNOTE\n[ZIPNOTE]\nCompress=") + kZipCompress +
                    "\nComment=" + kFlagCommand + "\n");
  EXPECT_TRUE(ArchiveNewNodeList(configured(), kNewest));
  EXPECT_EQ(new_list, zip_member("out/NODELIST.ZIP", "NODELIST.012"));
  EXPECT_FALSE(file_exists("commented.flag"));
  set_setting(settings.NNLCommentFile, "comment.txt");
  EXPECT_TRUE(ArchiveNewNodeList(configured(), kNewest));
  EXPECT_TRUE(file_exists("commented.flag"));
}

// A packing that fails in any way leaves the old archive byte for byte,
// and nothing of the archiver's work beside it; the next packing that
// succeeds replaces it.
TEST_F(PackTest, AFailedPackingKeepsTheOldArchiveAndLeavesNothingBeside) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  const std::string zip = kZipCompress;
#if defined(_WIN32)
  // Wine's cmd.exe runs what stands after "&&" whatever came before, so
  // these are written with "&"; ping waits a second for each reply.
  const std::string work_then_fail = zip + " & type NUL >^d.zi0001 & exit 3";
  const std::string slow = "ping -n 31 127.0.0.1 >NUL & " + zip;
  const char *fail_with_12 = "exit 12 & rem ^d ^s";
  const char *fail_with_5 = "exit 5 & rem ^d ^s";
  const char *do_nothing = "rem ^d ^s";
#else
  const std::string work_then_fail = zip + " && touch ^d.zi0001 && exit 3";
  const std::string slow = "sleep 30 && " + zip;
  const char *fail_with_12 = "exit 12 ^d ^s";
  const char *fail_with_5 = "exit 5 ^d ^s";
  const char *do_nothing = "true ^d ^s";
#endif
  struct Case {
    const char *what;
    std::string compress;
    const char *comment;
    const char *said;
  } cases[] = {
      {"Compress fails", fail_with_12, "",
       "\n■ The archiver NOPE ended with status 12 packing temp/NODELIST.012!\n"},
      {"Compress makes the archive and work files, then fails", work_then_fail, "",
       "\n■ The archiver NOPE ended with status 3 packing temp/NODELIST.012!\n"},
      {"Compress runs past the time limit", slow, "",
       "\n■ The archiver NOPE ran longer than ArchiverTimeOut (1 seconds) packing "
       "temp/NODELIST.012 and was ended!\n"},
      {"Comment fails", zip, fail_with_5,
       "\n■ The archiver NOPE ended with status 5 commenting out/NODELIST.ZIP!\n"},
  };
  std::string old_archive = put_old_archive();
  write_file("comment.txt", "Testnet weekly list\n");
  set_setting(settings.NNLCommentFile, "comment.txt");
  settings.ArchiverTimeOut = 1;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    write_archive_ini(std::string("[Archivers]\n1=NOPE\n[NOPE]\nCompress=") + c.compress +
                      "\nComment=" + (c.comment[0] ? c.comment : do_nothing) + "\n");
    CapturedStdout out;
    EXPECT_FALSE(ArchiveNewNodeList(configured(), kNewest));
    std::string printed = out.text();
    EXPECT_NE(std::string::npos, printed.find(c.said)) << printed;
    EXPECT_EQ(old_archive, read_file("out/NODELIST.ZIP"));
    EXPECT_EQ(std::vector<std::string>{"NODELIST.ZIP"}, names_in("out"));
  }
  write_archive_ini();
  EXPECT_TRUE(ArchiveNewNodeList(configured(), kNewest));
  EXPECT_EQ(new_list, zip_member("out/NODELIST.ZIP", "NODELIST.012"));
  EXPECT_EQ(std::vector<std::string>{"NODELIST.ZIP"}, names_in("out"));
}

// An archiver that runs but leaves no archive has not packed the list,
// whatever its exit status; a failing one has its status said. The
// commands are the interpreter's own: one that does nothing, one that
// ends with 12.
TEST_F(PackTest, ACommandThatLeavesNoArchiveIsNotAPacking) {
  const bool cmd = kPlatShell == kShellCmd;
  struct Case {
    const char *compress;
    const char *said;
  } cases[] = {
      {cmd ? "rem ^d ^s" : ": ^d ^s",
       "\n■ The archiver NOPE made no archive out/NODELIST.ZIP!\n"},
      {cmd ? "exit 12 & rem ^d ^s" : "exit 12 ^d ^s",
       "\n■ The archiver NOPE ended with status 12 packing temp/NODELIST.012!\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.compress);
    write_archive_ini(std::string("[Archivers]\n1=NOPE\n[NOPE]\nCompress=") + c.compress +
                      "\n");
    CapturedStdout out;
    EXPECT_FALSE(ArchiveNewNodeList(configured(), kNewest));
    EXPECT_EQ(c.said, out.text());
  }
}

}  // namespace
