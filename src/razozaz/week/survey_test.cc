// The survey of a week reads the disk once: each directory listed once,
// each file opened once, and a file the unpack stage brought in read as
// it is then.
#include "survey.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "disk.h"
#include "nodelist_fixture.h"
#include "path.h"
#include "scratch.h"
#include "setup_record.h"
#include "text.h"

namespace {

using testing::IsEmpty;

// The disk table's own calls, and what the survey asked of them: the
// listings and the opens of each path.
PlatDisk g_real;
std::map<std::string, int> g_listed;
std::map<std::string, int> g_opened;
PlatDirList *open_dir_counted(const char *path) {
  ++g_listed[native_path(path)];
  return g_real.open_dir(path);
}
int open_counted(const char *path, unsigned flags) {
  ++g_opened[native_path(path)];
  return g_real.open(path, flags);
}

// The settings of a setup in dir: lists and nodediffs in temp/, arriving
// in in/ when unpacking.
ConfigInfo settings_in(const ScratchDir &dir, bool unpacking) {
  ConfigInfo settings{};
  const std::string temp = dir.at("temp") + kPlatSeparator;
  const std::string in = dir.at("in") + kPlatSeparator;
  copy_text(settings.TempDirectory, sizeof settings.TempDirectory, temp.c_str());
  copy_text(settings.PathToLists, sizeof settings.PathToLists, in.c_str());
  copy_text(settings.PathToDiffs, sizeof settings.PathToDiffs, in.c_str());
  copy_text(settings.NodeListName, sizeof settings.NodeListName, "NODELIST");
  copy_text(settings.NewNodeListName, sizeof settings.NewNodeListName, "NODELIST");
  copy_text(settings.NodeDiffName, sizeof settings.NodeDiffName, "NODEDIFF");
  settings.DecompressNodeListsAndDiffs = unpacking ? 1 : 0;
  settings.SharedFileTimeOut = 1;
  return settings;
}

// Surveys the week of settings, counting what it asks of the disk.
Survey counted_survey(const ConfigInfo &settings) {
  SetupRecord record{};
  Survey survey{};
  g_real = plat_disk;
  plat_disk.open_dir = open_dir_counted;
  plat_disk.open = open_counted;
  g_listed.clear();
  g_opened.clear();
  survey_week(settings, record, nullptr, nullptr, &survey);
  plat_disk_reset();
  return survey;
}

// The list of day of 1996 with one node.
std::string list_of(int day, int node) {
  return make_nodelist(day, 1996, {"," + std::to_string(node) + ",Node,Here,Sysop,-Unpublished-,300,XA"});
}

// The temp directory is listed once for the installed list, the lists
// and the nodediffs, and each file of the week opened once; its size and
// time are those the disk holds.
TEST(SurveyWeek, ListsTheTempDirectoryOnceAndOpensEachFileOnce) {
  ScratchDir dir;
  make_dir(dir.at("temp"));
  write_file(dir.at("temp/NODELIST.126"), list_of(126, 1));
  write_file(dir.at("temp/NODEDIFF.133"), make_nodediff(list_of(126, 1), list_of(133, 2)));
  write_file(dir.at("temp/razozaz.ini"), "[Options]\n");
  Survey survey = counted_survey(settings_in(dir, false));

  EXPECT_EQ(1, g_listed[native_path(dir.at("temp") + kPlatSeparator)]);
  EXPECT_EQ(1, g_opened[native_path(dir.at("temp/NODELIST.126"))]);
  EXPECT_EQ(1, g_opened[native_path(dir.at("temp/NODEDIFF.133"))]);
  EXPECT_EQ(0, g_opened[native_path(dir.at("temp/razozaz.ini"))]);
  ASSERT_TRUE(survey.have_installed);
  ASSERT_EQ(1u, survey.lists.size());
  EXPECT_EQ(1u, survey.diffs.size());
  PlatFileInfo info;
  ASSERT_EQ(0, plat_disk.path_info(dir.at("temp/NODELIST.126").c_str(), true, &info));
  EXPECT_EQ(info.size, survey.lists[0].size);
  EXPECT_EQ(info.changed_ns, survey.lists[0].mtime);
}

// A nodediff that the unpack stage brings in under the name of one the
// survey of the installed list read before (lists and nodediffs share a
// base name) is read again as it came.
TEST(SurveyWeek, AFileBroughtInIsReadAsItCame) {
  ScratchDir dir;
  make_dir(dir.at("temp"));
  make_dir(dir.at("in"));
  ConfigInfo settings = settings_in(dir, true);
  copy_text(settings.NodeDiffName, sizeof settings.NodeDiffName, "NODELIST");
  write_file(dir.at("temp/NODELIST.126"), list_of(126, 1));
  write_file(dir.at("temp/NODELIST.133"), make_nodediff(list_of(126, 1), list_of(133, 2)));
  const std::string came = make_nodediff(list_of(126, 1), list_of(133, 30000));
  write_file(dir.at("in/NODELIST.133"), came);
  Survey survey = counted_survey(settings);

  EXPECT_THAT(survey.failures, IsEmpty());
  ASSERT_EQ(1u, survey.diffs.size());
  EXPECT_EQ(static_cast<long long>(came.size()), survey.diffs[0].size);
  EXPECT_EQ(read_file(dir.at("temp/NODELIST.133")), came);
}

}  // namespace
