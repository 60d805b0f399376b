// A hub passes its network's lists on as nodediffs (MakeNodeDiffTo); a
// node fed only by them, after one first full list, installs the hub's
// list week after week, across the real re-issues of a day's list.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "archive_test_support.h"
#include "run_fixture.h"

namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::IsSupersetOf;

// A published file of a real network, from tests/data/.
std::string published(const std::string &path) {
  return read_file(std::string(RAZOZAZ_SOURCE_DIR) + "/tests/data/" + path);
}

// The one list a setup has installed at dest/, by name, and its bytes.
struct Installed {
  std::string name, bytes;
};

Installed installed_in(const RunSetup &s) {
  std::vector<std::string> names = names_in(s.dir.at("dest"));
  EXPECT_EQ(1u, names.size()) << testing::PrintToString(names);
  if (names.empty()) return {};
  return {names[0], read_file(s.dir.at("dest/" + names[0]))};
}

// A hub and the nodes it feeds. The network's files arrive in the hub's
// in/, its lists are installed at dest/ and its nodediffs go to out/,
// named after NODEDIFF. A node gets the first list the hub got, then only
// what lies in the hub's out/ when it runs, in its own in/; it looks for
// nodediffs named NODEDIFF.*.
class Hub {
 public:
  explicit Hub(const std::string &list_base, const std::string &diff_base, int nodes = 1)
      : nodes_(static_cast<size_t>(nodes)) {
    std::map<std::string, std::string> options = {
        {"DecompressNodeListsAndDiffs", "1"}, {"MoveNNL", "1"},
        {"OverwriteExisting", "1"},           {"DeleteOldNodeList", "1"},
        {"DeleteNodeDiffs", "1"},             {"NodeListName", list_base},
        {"NewNodeListName", list_base}};
    set_up(&hub_, options, {{"NodeDiffName", diff_base}, {"MakeNodeDiffTo", "out"}});
    make_dir(hub_.dir.at("out"));
    for (RunSetup &node : nodes_) set_up(&node, options, {{"NodeDiffName", "NODEDIFF"}});
  }

  // The network's file arrives at the hub as name, read-only when asked
  // (as a mailer may leave what it received), and the hub runs. The first
  // file is the nodes' first full list too.
  RunResult receives(const std::string &name, const std::string &bytes, bool read_only = false) {
    arrive(hub_, name, bytes, read_only);
    if (first_)
      for (RunSetup &node : nodes_) arrive(node, name, bytes, read_only);
    first_ = false;
    return hub_.run();
  }

  // Node number n gets what lies in the hub's out/ and runs.
  RunResult node_runs(size_t n = 0) {
    RunSetup &node = nodes_[n];
    for (const std::string &name : names_in(hub_.dir.at("out"))) {
      std::string bytes = read_file(hub_.dir.at("out/" + name));
      std::string path = node.dir.at("in/" + name);
      // A file sent again under its name replaces the one there.
      if (!file_exists(path) || read_file(path) != bytes) write_file(path, bytes);
    }
    return node.run();
  }

  const RunSetup &hub() const { return hub_; }
  const RunSetup &node(size_t n = 0) const { return nodes_[n]; }

 private:
  static void set_up(RunSetup *s, std::map<std::string, std::string> options,
                     const std::map<std::string, std::string> &own) {
    for (const auto &o : own) options[o.first] = o.second;
    make_dir(s->dir.at("in"));
    s->write_ini(options);
    write_file(s->dir.at("razozaz.ini"), read_file(s->dir.at("razozaz.ini")) + example_archivers());
  }

  static void arrive(const RunSetup &s, const std::string &name, const std::string &bytes,
                     bool read_only) {
    std::string path = s.dir.at("in/" + name);
    if (file_exists(path)) change_mode(path, 0644);
    write_file(path, bytes);
    if (read_only) {
      ASSERT_EQ(0, change_mode(path, 0444));
    }
  }

  RunSetup hub_;
  std::vector<RunSetup> nodes_;
  bool first_ = true;
};

// TQWNet's list of 2 Jan 2026 was made from the network's nodediff, then
// re-issued with another body (plain, or in the network's ARC archive):
// the hub installs the re-issue, says so, and writes the nodediff from
// the first issue to it beside the day's own; the node fed only by the hub
// installs the re-issue byte for byte, and then the network's next week,
// whose nodediff was made for the re-issue. Files that arrive read-only
// give lists the next run may still replace: the copies are the setup's.
TEST(HubReissue, TheRealTqwnetReissueReachesANodeFedOnlyByTheHub) {
  struct Case {
    const char *what;
    const char *name;   // the re-issue as it arrives
    const char *bytes;  // in tests/data/
    const RealArchiver *needs;
    bool read_only;     // every file arrives read-only (POSIX only)
  } cases[] = {
      {"plain", "tqwnet.002", "tqwnet-reissue/reissue/tqwnet.002", nullptr, false},
      {"in_arc", "tqwnet.a02", "tqwnet-reissue/reissue/tqwnet.a02", &kArc, false},
#if !defined(_WIN32)
      {"plain_read_only", "tqwnet.002", "tqwnet-reissue/reissue/tqwnet.002", nullptr, true},
#endif
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needs != nullptr && !installed(*c.needs)) continue;
    const bool ro = c.read_only;
    Hub net("tqwnet", "tqwnet");
    const std::string first = published("tqwnet-reissue/first/tqwnet.002");
    const std::string reissue = published("tqwnet-reissue/reissue/tqwnet.002");
    ASSERT_EQ(0, net.receives("tqwnet.360", published("tqwnet-reissue/first/tqwnet.360"), ro)
                     .exit_code);
    ASSERT_EQ(0, net.node_runs().exit_code);
    ASSERT_EQ(0, net.receives("tqwnet.d02", published("tqwnet-reissue/first/tqwnet.d02"), ro)
                     .exit_code);
    RunResult node = net.node_runs();
    ASSERT_EQ(0, node.exit_code) << node.output;
    EXPECT_TRUE(first == installed_in(net.node()).bytes);

    RunResult hub = net.receives(c.name, published(c.bytes), ro);
    EXPECT_EQ(0, hub.exit_code) << hub.output;
    EXPECT_THAT(hub.output, HasSubstr("■ Re-issued node list dest/tqwnet.002 installed.\n"));
    EXPECT_THAT(hub.output, HasSubstr("■ The network issued its list again: out/NODEDIFF.D02 "
                                      "takes the hub's nodes from the issue it replaces to "
                                      "dest/tqwnet.002.\n"));
    EXPECT_THAT(names_in(net.hub().dir.at("out")), Contains("NODEDIFF.D02"));
    node = net.node_runs();
    EXPECT_EQ(0, node.exit_code) << node.output;
    EXPECT_THAT(node.output, HasSubstr("■ Installed dest/tqwnet.002, day 2 of 2026, CRC 02348.\n"));
    EXPECT_TRUE(reissue == installed_in(net.node()).bytes);

    RunResult next = net.receives("tqwnet.d23", published("tqwnet-reissue/reissue/tqwnet.d23"), ro);
    ASSERT_EQ(0, next.exit_code) << next.output;
    node = net.node_runs();
    EXPECT_EQ(0, node.exit_code) << node.output;
    EXPECT_EQ("tqwnet.023", installed_in(net.node()).name);
    EXPECT_TRUE(published("tqwnet-reissue/reissue/tqwnet.023") == installed_in(net.node()).bytes);
  }
  SKIP_IF_MISSING(missing_archivers({kArc}));
}

// One file as a network published it, in tests/data/: the list the hub
// holds after it, the hub's exit code, whether it re-issues the day the
// hub holds, and whether it is the week's last (a node that runs once a
// week runs after it).
struct Published {
  const char *path;
  const char *list;
  int hub_code;
  bool reissue;
  bool weekly;
};

// A network's published history, in the order its files came out.
struct History {
  const char *network;
  const char *list_base, *diff_base;
  bool arc;  // an ARC archive is among the files
  std::vector<Published> files;
  std::vector<std::string> reissue_diffs;  // the hub's nodediffs to re-issues
};

void PrintTo(const History &h, std::ostream *os) { *os << h.network; }

// The folders of the published files (tests/data/realdata/README.md).
#define TQW21 "realdata/tqwnet/triple-2021d295-to-2021d302/"
#define TQW23 "realdata/tqwnet/chain-2023d048-to-2023d069/"
#define TQW25 "realdata/tqwnet/chain-2025d325-to-2026d002/"
#define TQW26 "realdata/tqwnet/triple-2026d002-to-2026d023-arc/"
#define TQW26B "realdata/tqwnet/triple-2026d198-to-2026d233/"
#define REISSUE "tqwnet-reissue/reissue/"
#define FSX "realdata/fsxnet/"
#define ALT FSX "alternates/"

// Every stretch of TQWNet's weeks that tests/data holds, one after the
// other: its nodediffs and full lists, the zip of the first issue of 2 Jan
// 2026 (published three days before its nodediff) and the re-issue of
// that day in its ARC archive.
const History kTqwnet = {
    "tqwnet", "tqwnet", "tqwnet", true,
    {{TQW21 "tqwnet.295", TQW21 "tqwnet.295", 0, false, true},
     {TQW21 "tqwnet.d02", TQW21 "tqwnet.302", 0, false, true},
     {TQW23 "tqwnet.048", TQW23 "tqwnet.048", 0, false, true},
     {TQW23 "tqwnet.d55", TQW23 "tqwnet.055", 0, false, true},
     {TQW23 "tqwnet.d62", TQW23 "tqwnet.062", 0, false, true},
     {TQW23 "tqwnet.d69", TQW23 "tqwnet.069", 0, false, true},
     {TQW25 "tqwnet.325", TQW25 "tqwnet.325", 0, false, true},
     {TQW25 "tqwnet.d32", TQW25 "tqwnet.332", 0, false, true},
     {TQW25 "tqwnet.d39", TQW25 "tqwnet.339", 0, false, true},
     {TQW25 "tqwnet.d46", TQW25 "tqwnet.346", 0, false, true},
     {TQW25 "tqwnet.d53", TQW25 "tqwnet.353", 0, false, true},
     {TQW25 "tqwnet.d60", TQW25 "tqwnet.360", 0, false, true},
     {TQW25 "tqwnet.z02", TQW25 "tqwnet.002", 0, false, false},
     {TQW25 "tqwnet.d02", TQW25 "tqwnet.002", 8, false, true},
     {REISSUE "tqwnet.a02", REISSUE "tqwnet.002", 0, true, false},
     {TQW26 "tqwnet.d23", TQW26 "tqwnet.023", 0, false, true},
     {TQW26B "tqwnet.198", TQW26B "tqwnet.198", 0, false, true},
     {TQW26B "tqwnet.d33", TQW26B "tqwnet.233", 0, false, true}},
    {"NODEDIFF.D02"}};

// fsxNet's 18 Fridays of full lists, each earlier issue of a Friday's list
// where its zip came out: days 248, 269 and 318 re-issued once, 304 and
// 325 twice (the first issue of 304 a day after the list of 297).
const History kFsxnet = {
    "fsxnet", "FSXNET", "FSXNET", false,
    {{FSX "FSXNET.227", FSX "FSXNET.227", 0, false, true},
     {FSX "FSXNET.234", FSX "FSXNET.234", 0, false, true},
     {FSX "FSXNET.241", FSX "FSXNET.241", 0, false, true},
     {ALT "20200904-041502/FSXNET.248", ALT "20200904-041502/FSXNET.248", 0, false, false},
     {FSX "FSXNET.248", FSX "FSXNET.248", 0, true, true},
     {FSX "FSXNET.255", FSX "FSXNET.255", 0, false, true},
     {FSX "FSXNET.262", FSX "FSXNET.262", 0, false, true},
     {ALT "20200925-041502/FSXNET.269", ALT "20200925-041502/FSXNET.269", 0, false, false},
     {FSX "FSXNET.269", FSX "FSXNET.269", 0, true, true},
     {FSX "FSXNET.276", FSX "FSXNET.276", 0, false, true},
     {FSX "FSXNET.283", FSX "FSXNET.283", 0, false, true},
     {FSX "FSXNET.290", FSX "FSXNET.290", 0, false, true},
     {FSX "FSXNET.297", FSX "FSXNET.297", 0, false, true},
     {ALT "20201024-124046/FSXNET.304", ALT "20201024-124046/FSXNET.304", 0, false, false},
     {ALT "20201026-220432/FSXNET.304", ALT "20201026-220432/FSXNET.304", 0, true, false},
     {FSX "FSXNET.304", FSX "FSXNET.304", 0, true, true},
     {FSX "FSXNET.311", FSX "FSXNET.311", 0, false, true},
     {ALT "20201109-171304/FSXNET.318", ALT "20201109-171304/FSXNET.318", 0, false, false},
     {FSX "FSXNET.318", FSX "FSXNET.318", 0, true, true},
     {ALT "20201115-200954/FSXNET.325", ALT "20201115-200954/FSXNET.325", 0, false, false},
     {ALT "20201116-203824/FSXNET.325", ALT "20201116-203824/FSXNET.325", 0, true, false},
     {FSX "FSXNET.325", FSX "FSXNET.325", 0, true, true},
     {FSX "FSXNET.332", FSX "FSXNET.332", 0, false, true},
     {FSX "FSXNET.339", FSX "FSXNET.339", 0, false, true},
     {FSX "FSXNET.Z46", FSX "FSXNET.346", 0, false, true}},
    {"NODEDIFF.D48", "NODEDIFF.D69", "NODEDIFF.D04", "NODEDIFF.E04", "NODEDIFF.D18",
     "NODEDIFF.D25", "NODEDIFF.E25"}};

#undef ALT
#undef FSX
#undef REISSUE
#undef TQW26B
#undef TQW26
#undef TQW25
#undef TQW23
#undef TQW21

class Replay : public testing::TestWithParam<History> {};

// The hub runs as each file comes out. Two nodes are fed only by the
// hub, after one first full list: one runs after every run of the hub,
// the other once a week, after the week's last file, with what the hub's
// out/ holds then (a nodediff written again under its name replaced the
// one before). After each of its runs each node holds the hub's list,
// byte for byte, and ends 0 when the hub installed a list since its run
// before, else 8. The weekly node meets a day issued three times between
// two of its runs: it needs the nodediff of each re-issue, each under a
// name of its own.
TEST_P(Replay, ANodeFedOnlyByTheHubHoldsTheHubsListAfterEveryRun) {
  const History &h = GetParam();
  SKIP_IF_MISSING(h.arc ? missing_archivers({kZip, kArc}) : missing_archivers({kZip}));
  Hub net(h.list_base, h.diff_base, 2);
  bool new_for_weekly = false;
  for (const Published &p : h.files) {
    SCOPED_TRACE(p.path);
    std::string path = p.path;
    RunResult hub = net.receives(path.substr(path.rfind('/') + 1), published(path));
    ASSERT_EQ(p.hub_code, hub.exit_code) << hub.output;
    Installed held = installed_in(net.hub());
    ASSERT_TRUE(published(p.list) == held.bytes) << "the hub holds " << held.name;
    if (p.reissue) {
      EXPECT_THAT(hub.output, HasSubstr("■ The network issued its list again: "));
    }
    new_for_weekly = new_for_weekly || hub.exit_code == 0;
    struct {
      const char *what;
      size_t node;
      bool runs;
      int code;
    } nodes[] = {{"the node that runs every time", 0, true, p.hub_code},
                 {"the weekly node", 1, p.weekly, new_for_weekly ? 0 : 8}};
    for (const auto &n : nodes) {
      if (!n.runs) continue;
      SCOPED_TRACE(n.what);
      RunResult node = net.node_runs(n.node);
      ASSERT_EQ(n.code, node.exit_code) << node.output;
      Installed got = installed_in(net.node(n.node));
      EXPECT_EQ(held.name, got.name);
      ASSERT_TRUE(held.bytes == got.bytes) << "the node holds another list than the hub";
    }
    if (p.weekly) new_for_weekly = false;
  }
  EXPECT_THAT(names_in(net.hub().dir.at("out")), IsSupersetOf(h.reissue_diffs));
}

INSTANTIATE_TEST_SUITE_P(Networks, Replay, testing::Values(kTqwnet, kFsxnet),
                         [](const testing::TestParamInfo<History> &info) {
                           return std::string(info.param.network);
                         });

}  // namespace
