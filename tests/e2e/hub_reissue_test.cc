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
    EXPECT_THAT(hub.output, HasSubstr("■ The network issued its list again: "));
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

}  // namespace
