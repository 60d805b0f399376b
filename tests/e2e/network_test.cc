// A setup keeps the lists of one network: real lists of other networks
// that arrive beside its own, whole, zipped or made by a nodediff, are set
// aside with 5 and the installed list stays; a setup with nothing
// installed takes the first network it meets, and the operator moves it
// to another on purpose by naming that network's list on the command line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "archive_test_support.h"
#include "run_fixture.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// A published file of a real network, from tests/data/realdata/.
std::string realdata(const std::string &path) {
  return read_file(std::string(RAZOZAZ_SOURCE_DIR) + "/tests/data/realdata/" + path);
}

const char kFidoNet362[] = "fidonet-1997/nodelist.362";
const char kZone002[] = "region65/NODELIST.002";

// A setup whose files arrive in in/ and whose list is installed at dest/,
// where older lists are cleared; the example's archivers unpack.
struct NetworkSetup : RunSetup {
  explicit NetworkSetup(std::map<std::string, std::string> options = {}) {
    make_dir(dir.at("in"));
    options.insert({{"DecompressNodeListsAndDiffs", "1"}, {"MoveNNL", "1"},
                    {"OverwriteExisting", "1"}, {"DeleteOldNodeList", "1"}});
    write_ini(options);
    write_file(dir.at("razozaz.ini"), read_file(dir.at("razozaz.ini")) + example_archivers());
  }

  void arrive(const std::string &name, const std::string &bytes) {
    write_file(dir.at("in/" + name), bytes);
  }

  // bytes arrive zipped as member in in/archive.
  void arrive_zipped(const std::string &archive, const std::string &member,
                     const std::string &bytes) {
    make_dir(dir.at("work"));
    write_file(dir.at("work/" + member), bytes);
    pack_file(kZip, dir.at("in/" + archive), dir.at("work/" + member));
    std::filesystem::remove_all(dir.at("work"));
  }
};

// FidoNet's list of 27 Dec 1996 is installed; Region 65's list of 2 Jan
// 1998 (";A Zone Nodelist"), newer and intact, arrives beside it, plain or
// zipped: it is named with both networks, the run ends 5 and the FidoNet
// list stays. So does every run while the file lies in in/; once the
// operator takes it away, the week is quiet again and nothing of it is
// left in temp/.
TEST(Network, AnotherNetworksListIsSetAsideAndTheInstalledListKept) {
  struct Case {
    const char *what;
    const char *zipped;  // the archive it arrives in; null: plain
    const char *named;   // how the line names it
  } cases[] = {
      {"plain", nullptr, "in/NODELIST.002"},
      {"zipped", "NODELIST.Z02", "NODELIST.002 from in/NODELIST.Z02"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    if (c.zipped != nullptr && !installed(kZip)) continue;
    NetworkSetup s;
    s.arrive("nodelist.362", realdata(kFidoNet362));
    ASSERT_EQ(0, s.run().exit_code);
    if (c.zipped != nullptr)
      s.arrive_zipped(c.zipped, "NODELIST.002", realdata(kZone002));
    else
      s.arrive("NODELIST.002", realdata(kZone002));
    RunResult r = s.run();
    EXPECT_EQ(5, r.exit_code) << r.output;
    EXPECT_THAT(r.output, HasSubstr(std::string("■ ") + c.named +
                                    " is the list of zone, not of fidonet, whose list is "
                                    "installed; it is not installed!\n"));
    EXPECT_THAT(r.output, HasSubstr(stays_line("dest/NODELIST.362")));
    EXPECT_THAT(names_in(s.dir.at("dest")), ElementsAre("NODELIST.362"));
    EXPECT_TRUE(realdata(kFidoNet362) == read_file(s.dir.at("dest/NODELIST.362")));

    RunResult again = s.run();
    EXPECT_EQ(5, again.exit_code) << again.output;
    std::filesystem::remove(
        s.dir.at(std::string("in/") + (c.zipped != nullptr ? c.zipped : "NODELIST.002")));
    RunResult quiet = s.run();
    EXPECT_EQ(8, quiet.exit_code) << quiet.output;
    EXPECT_THAT(quiet.output, Not(HasSubstr("zone")));
    EXPECT_THAT(names_in(s.dir.at("temp")), ElementsAre("razozaz.lck", "razozaz.rec"));
  }
  SKIP_IF_MISSING(missing_archivers({kZip}));
}

// A nodediff for the installed TQWNet list that makes fsxNet's list (both
// real lists) is not applied: the run ends 5, names both networks, and
// neither the installed list nor the temp directory holds fsxNet's list.
TEST(Network, ANodediffThatMakesAnotherNetworksListIsNotApplied) {
  NetworkSetup s({{"NodeListName", "tqwnet"}, {"NodeDiffName", "tqwnet"},
                  {"NewNodeListName", "tqwnet"}});
  const std::string tqwnet = realdata("tqwnet/chain-2025d325-to-2026d002/tqwnet.353");
  s.arrive("tqwnet.353", tqwnet);
  ASSERT_EQ(0, s.run().exit_code);
  s.arrive("tqwnet.d60", make_nodediff(tqwnet, realdata("fsxnet/FSXNET.297")));
  RunResult r = s.run();
  EXPECT_EQ(5, r.exit_code) << r.output;
  EXPECT_THAT(r.output, HasSubstr("■ The nodediff in/tqwnet.d60 makes the list of fsxnet, not of "
                                  "tqwnet, whose list is installed; it is not applied!\n"));
  EXPECT_THAT(r.output, Not(HasSubstr("Appling")));
  EXPECT_THAT(names_in(s.dir.at("dest")), ElementsAre("tqwnet.353"));
  EXPECT_TRUE(tqwnet == read_file(s.dir.at("dest/tqwnet.353")));
  EXPECT_THAT(names_in(s.dir.at("temp")), ElementsAre("razozaz.lck", "razozaz.rec", "tqwnet.d60"));
}

// The network is the words between ";A " and " Nodelist for", without
// regard to letter case and spacing: FidoNet's real nodediff gives a list
// whose header is rewritten "FIDONET" with other blanks (the CRC counts
// the lines after it), and it is installed over FidoNet's list.
TEST(Network, LetterCaseAndSpacingDoNotMakeAnotherNetwork) {
  NetworkSetup s;
  s.arrive("nodelist.362", realdata(kFidoNet362));
  ASSERT_EQ(0, s.run().exit_code);
  std::string next = realdata("fidonet-1997/nodelist.003");
  const std::string name = ";A FidoNet Nodelist for";
  ASSERT_EQ(0u, next.find(name));
  next.replace(0, name.size(), ";A  FIDONET   nodelist for");
  s.arrive("NODELIST.003", next);
  RunResult r = s.run();
  EXPECT_EQ(0, r.exit_code) << r.output;
  EXPECT_THAT(r.output, HasSubstr("■ Full node list dest/NODELIST.003 installed.\n"));
  EXPECT_THAT(names_in(s.dir.at("dest")), ElementsAre("NODELIST.003"));
  EXPECT_TRUE(next == read_file(s.dir.at("dest/NODELIST.003")));
}

// A setup with nothing installed takes the network of the first list it
// meets, whichever it is, and keeps it the next week.
TEST(Network, AFirstRunTakesAnyNetwork) {
  NetworkSetup s;
  s.arrive("NODELIST.002", realdata(kZone002));
  RunResult first = s.run();
  EXPECT_EQ(0, first.exit_code) << first.output;
  EXPECT_THAT(first.output, HasSubstr("■ Full node list dest/NODELIST.002 installed.\n"));
  s.arrive("NODELIST.016", realdata("region65/NODELIST.016"));
  RunResult next = s.run();
  EXPECT_EQ(0, next.exit_code) << next.output;
  EXPECT_THAT(names_in(s.dir.at("dest")), ElementsAre("NODELIST.016"));
}

// The operator moves a setup to another network on purpose by naming
// that network's full list on the command line: it is installed, with no
// line that calls it another network's, the old network's list is
// cleared, and the weeks after follow the new network.
TEST(Network, AListNamedOnTheCommandLineMovesTheSetupToItsNetwork) {
  NetworkSetup s;
  s.arrive("nodelist.362", realdata(kFidoNet362));
  ASSERT_EQ(0, s.run().exit_code);
  write_file(s.dir.at("NODELIST.002"), realdata(kZone002));
  RunResult moved = s.run({"NODELIST.002"});
  EXPECT_EQ(0, moved.exit_code) << moved.output;
  EXPECT_THAT(moved.output, Not(HasSubstr("is the list of")));
  EXPECT_THAT(moved.output, HasSubstr("■ Full node list dest/NODELIST.002 installed.\n"));
  EXPECT_THAT(names_in(s.dir.at("dest")), ElementsAre("NODELIST.002"));
  EXPECT_TRUE(realdata(kZone002) == read_file(s.dir.at("dest/NODELIST.002")));
  RunResult quiet = s.run();
  EXPECT_EQ(8, quiet.exit_code) << quiet.output;
  s.arrive("NODELIST.016", realdata("region65/NODELIST.016"));
  RunResult next = s.run();
  EXPECT_EQ(0, next.exit_code) << next.output;
  EXPECT_THAT(names_in(s.dir.at("dest")), ElementsAre("NODELIST.016"));
}

}  // namespace
