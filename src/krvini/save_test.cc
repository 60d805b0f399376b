/*
 * Saves values into small INI files and checks the bytes of the file, the store in memory and the
 * names left in the directory. The table rows show how a file is rewritten, and each result is
 * loaded again. Later tests replace functions of plat_disk or the heap to reach the errors, and
 * the FailedSave fixture holds what must still be true afterwards. A save prepares the store
 * change, writes a temporary copy, replaces the INI file and only then commits the change, so a
 * failed step leaves file and store as they were.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "case_name.h"
#include "krvini_test_util.h"
#include "os.h"

namespace {

namespace fs = std::filesystem;

// The names of every entry in dir.
std::set<std::string> entries(const std::string &dir) {
  // Subdirectories are listed by name but not entered, and the set makes comparisons independent
  // of the order in which the directory is read.
  std::set<std::string> names;
  for (const auto &e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

struct SaveCase {
  const char *what;
  const char *ini;
  const char *group;
  const char *key;
  const char *value;
  const char *file;  // the file afterwards, with LF for each CR LF
};

// A missing key is added where its section ends, at the next header or the end of the file. With
// [O] twice and k only in the second, the second header ends the first section, so k=v is added
// before it, and k=old further down is replaced too. An empty file counts as being at a line
// start, so it gets just the blank line and the section; an unfinished last line is ended first.
const SaveCase kSaveCases[] = {
    {"a key present twice is replaced twice, spacing and remark gone",
     "[O]\nk = old ; remark\nj=1\nK=old2\n", "O", "k", "new", "[O]\nk=new\nj=1\nk=new\n"},
    {"a missing key goes right before the next header",
     "[O]\na=1\n\n; closing remark\n[P]\nb=2\n", "O", "k", "v",
     "[O]\na=1\n\n; closing remark\nk=v\n[P]\nb=2\n"},
    {"a missing key of the last section goes on a line of its own",
     "[O]\na=1", "O", "k", "v", "[O]\na=1\nk=v\n"},
    {"a section with one key gains a second", "[O]\na=1\n", "O", "b", "2", "[O]\na=1\nb=2\n"},
    {"a missing section is added after a blank line", "[O]\na=1\n", "P", "k", "v",
     "[O]\na=1\n\n[P]\nk=v\n"},
    {"a missing section after a last line without line end", "[O]\na=1", "P", "k", "v",
     "[O]\na=1\n\n[P]\nk=v\n"},
    {"an empty file gains the section", "", "O", "k", "v", "\n[O]\nk=v\n"},
    {"two same sections: added to the first, replaced in the second",
     "[O]\na=1\n[O]\nk=old\n", "O", "k", "v", "[O]\na=1\nk=v\n[O]\nk=v\n"},
    {"remarks, longer keys and longer section names stay",
     "[Options]\nk=x\n[Opt]\n;k=remark\nkk=1\nk=old\n", "Opt", "k", "v",
     "[Options]\nk=x\n[Opt]\n;k=remark\nkk=1\nk=v\n"},
    {"a key of the same name in another section stays", "[P]\nk=p\n[O]\nk=o\n", "O", "k", "v",
     "[P]\nk=p\n[O]\nk=v\n"},
    {"names are matched case-blind, written as passed", "[options]\nKEY=1\n", "Options", "Key", "2",
     "[options]\nKey=2\n"},
    {"CR LF files keep CR LF", "[O]\r\nk=1\r\n", "O", "k", "2", "[O]\nk=2\n"},
    {"a byte order mark stays and its header is found", "\xEF\xBB\xBF[O]\nk=1\n", "O", "k", "2",
     "\xEF\xBB\xBF[O]\nk=2\n"},
    {"a header without ] is matched by the rest of its line", "[O\nk=1\n", "O", "k", "2",
     "[O\nk=2\n"},
};

void PrintTo(const SaveCase &c, std::ostream *os) { *os << c.what; }

class Save : public IniTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(Save, RewritesTheFileAndTheStore) {
  const SaveCase &c = GetParam();
  ASSERT_EQ(kKrvOk, load(c.ini));
  ASSERT_EQ(kKrvOk, SaveConfigString(c.group, c.key, c.value));
  // The copy is written in text mode with CR LF line ends, so even a row whose input has plain LF
  // is compared with CR LF.
  EXPECT_EQ(crlf(c.file), read_file(dir_.at("t.ini")));
  EXPECT_EQ(c.value, value(c.group, c.key));
  EXPECT_EQ(std::set<std::string>{"t.ini"}, entries(dir_.path())) << "no copy is left";
  // What a reload reads back is what the store holds.
  ASSERT_EQ(kKrvOk, OpenConfigFile("t.ini"));
  EXPECT_EQ(c.value, value(c.group, c.key));
}

INSTANTIATE_TEST_SUITE_P(Cases, Save, ::testing::ValuesIn(kSaveCases), PrintedCaseName());

TEST_F(IniTest, SavedSectionsAndKeysAreAppendedToTheStore) {
  ASSERT_EQ(kKrvOk, load("[O]\na=1\n"));
  ASSERT_EQ(kKrvOk, SaveConfigString("O", "b", "2"));
  ASSERT_EQ(kKrvOk, SaveConfigString("P", "c", "3"));
  ConfigGroup *o = hiddenKRVMCI->first_group;
  ASSERT_NE(nullptr, o->first_item->next);
  EXPECT_STREQ("b", o->first_item->next->key);
  ASSERT_NE(nullptr, o->next);
  EXPECT_STREQ("P", o->next->name);
  EXPECT_STREQ("3", o->next->first_item->value);
  EXPECT_EQ("1", value("O", "a"));
}

TEST_F(IniTest, StoreKeepsTheValueAsPassedAndAReloadReadsItByTheLoadersRules) {
  ASSERT_EQ(kKrvOk, load("[O]\nk=1\n"));
  ASSERT_EQ(kKrvOk, SaveConfigString("O", "k", "a;b"));
  // The store takes the value as passed, but the loader cuts it at the semicolon, so a;b becomes a
  // once the file is opened again.
  EXPECT_STREQ("a;b", hiddenKRVMCI->first_group->first_item->value);
  EXPECT_EQ(crlf("[O]\nk=a;b\n"), read_file(dir_.at("t.ini")));
  ASSERT_EQ(kKrvOk, OpenConfigFile("t.ini"));
  EXPECT_EQ("a", value("O", "k"));
}

TEST_F(IniTest, ALineTooLongToReadIsKeptAsItIsAndNeverReplaced) {
  // 600 bytes whose last 89, read as a line of their own, would be MoveTo.
  const std::string remark = ";" + std::string(510, 'x') + std::string(77, ' ') + "MoveTo=evil/\n";
  ASSERT_EQ(kKrvOk, load("[Options]\n" + remark + "MoveTo=old/\n"));
  // The long line goes to the copy piece by piece without being judged, so its tail is not taken
  // for the key and only MoveTo=old/ is replaced.
  ASSERT_EQ(kKrvOk, SaveConfigString("Options", "MoveTo", "new/"));
  EXPECT_EQ(crlf("[Options]\n" + remark + "MoveTo=new/\n"), read_file(dir_.at("t.ini")));
  ASSERT_EQ(kKrvOk, OpenConfigFile("t.ini"));
  EXPECT_EQ("new/", value("Options", "MoveTo"));
}

TEST_F(IniTest, SaveLongWritesDecimal) {
  ASSERT_EQ(kKrvOk, load("[O]\n"));
  EXPECT_EQ(kKrvOk, SaveConfigLong("O", "neg", -42));
  EXPECT_EQ(kKrvOk, SaveConfigLong("O", "pos", 2147483647));
  EXPECT_EQ(crlf("[O]\nneg=-42\npos=2147483647\n"), read_file(dir_.at("t.ini")));
  int32_t number = 0;
  EXPECT_EQ(kKrvOk, GetConfigLong("O", "neg", &number));
  EXPECT_EQ(-42, number);
}

TEST_F(IniTest, SaveWithNothingLoadedGivesMinus5) {
  EXPECT_EQ(kKrvNoGroup, SaveConfigString("O", "k", "v"));
  EXPECT_EQ(kKrvNoGroup, SaveConfigLong("O", "k", 1));
  // The missing store is noticed before a temporary name is sought, so no file is created.
  EXPECT_TRUE(entries(dir_.path()).empty());
}

// Renames seen by the platform, by the file part of their source.
std::string g_renamed_from;
int record_rename(const char *from, const char *to) {
  g_renamed_from = fs::path(from).filename().string();
  return plat_system_disk().rename(from, to);
}

// The first free name is used, up to the last one, TEMP9998.
TEST_F(IniTest, TakenTempNamesAreSkippedCaseBlind) {
  write_file(dir_.at("TEMP0"), "someone else's");
  write_file(dir_.at("temp1"), "another one's");
  ASSERT_EQ(kKrvOk, load("[O]\nk=1\n"));
  plat_disk.rename = record_rename;
  const struct {
    int taken;  // TEMP0 to TEMP<taken - 1> are there
    const char *used;
  } cases[] = {{2, "TEMP2"}, {9998, "TEMP9998"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.used);
    // TEMP0 and temp1 are there already, so the first row adds nothing and the second adds TEMP2
    // to TEMP9997. TEMP2 is free again by then, because the first save renamed it to the INI file.
    for (int n = 2; n < c.taken; ++n) write_file(dir_.at("TEMP" + std::to_string(n)), "");
    ASSERT_EQ(kKrvOk, SaveConfigString("O", "k", c.used));
    EXPECT_EQ(c.used, g_renamed_from);
    EXPECT_EQ("someone else's", read_file(dir_.at("TEMP0")));
    EXPECT_EQ("another one's", read_file(dir_.at("temp1")));
    EXPECT_EQ(crlf(std::string("[O]\nk=") + c.used + "\n"), read_file(dir_.at("t.ini")));
    // The taken names and t.ini remain: 3 entries in the first row, 9999 in the second.
    EXPECT_EQ(static_cast<size_t>(c.taken + 1), entries(dir_.path()).size());
  }
}

TEST_F(IniTest, IniInAnotherDirectoryIsReplacedThere) {
  fs::create_directory(dir_.at("etc"));
  write_file(dir_.at("etc/t.ini"), "[O]\nk=1\n");
  ASSERT_EQ(kKrvOk, OpenConfigFile("etc/t.ini"));
  ASSERT_EQ(kKrvOk, SaveConfigString("O", "k", "2"));
  EXPECT_EQ(crlf("[O]\nk=2\n"), read_file(dir_.at("etc/t.ini")));
  // Both directories are listed, since the copy is made under a bare name while the INI file lives
  // in etc.
  EXPECT_EQ(std::set<std::string>{"etc"}, entries(dir_.path()));
  EXPECT_EQ(std::set<std::string>{"t.ini"}, entries(dir_.at("etc")));
}

// A save that fails leaves the INI file, the store and the directory as
// they were.
class FailedSave : public IniTest {
 protected:
  // The listing is taken after the load; a test that adds or removes files has to take it again
  // before saving.
  void SetUp() override {
    IniTest::SetUp();
    ASSERT_EQ(kKrvOk, load(kIni));
    before_ = entries(dir_.path());
  }
  void expect_unchanged() {
    // kIni holds CR LF itself, so the bytes are compared as they are. The statuses -4 and -5 below
    // show that neither a prepared key nor a prepared section reached the store.
    EXPECT_EQ(kIni, read_file(dir_.at("t.ini")));
    EXPECT_EQ("1", value("O", "k"));
    EXPECT_EQ("status -4", value("O", "new"));
    EXPECT_EQ("status -5", value("P", "k"));
    EXPECT_EQ(before_, entries(dir_.path()));
  }
  // Saves to an existing key, a new key and a new section.
  void expect_every_save_gives(int16_t status) {
    // The three saves prepare different changes: a new value, a new item, and a new section with
    // its item. Each has to be discarded without a trace.
    EXPECT_EQ(status, SaveConfigString("O", "k", "2"));
    EXPECT_EQ(status, SaveConfigString("O", "new", "2"));
    EXPECT_EQ(status, SaveConfigLong("P", "k", 2));
    expect_unchanged();
  }

  const std::string kIni = "[O]\r\nk=1\r\n";
  std::set<std::string> before_;
};

TEST_F(FailedSave, ReadOnlyIniGivesMinus10) {
  // On POSIX systems a rename does not look at the mode of the file it replaces, so the refusal
  // has to come from the save itself.
  ASSERT_EQ(0, change_mode(dir_.at("t.ini"), 0444));
  before_ = entries(dir_.path());
  expect_every_save_gives(kKrvCannotReplace);
}

TEST_F(FailedSave, FailedRenameGivesMinus10) {
  // The copy is complete by the time of the rename, so the listing also checks that it is removed.
  plat_disk.rename = [](const char *, const char *) {
    errno = EACCES;
    return -1;
  };
  expect_every_save_gives(kKrvCannotReplace);
}

TEST_F(FailedSave, AllTempNamesTakenGivesMinus9) {
  // These are all the names the search tries, so no copy is opened, and the files in the way must
  // stay.
  for (int n = 0; n <= 9998; ++n) write_file(dir_.at("TEMP" + std::to_string(n)), "");
  before_ = entries(dir_.path());
  EXPECT_EQ(kKrvNoTempCopy, SaveConfigString("O", "k", "2"));
  expect_unchanged();
}

TEST_F(FailedSave, TempCopyThatCannotBeCreatedGivesMinus9) {
  // The search for free names sees files only, so TEMP0 is taken as free.
  fs::create_directory(dir_.at("TEMP0"));
  before_ = entries(dir_.path());
  expect_every_save_gives(kKrvNoTempCopy);
}

TEST_F(FailedSave, FailedWriteOfTheCopyGivesMinus9) {
  // Whether the error shows while lines are put or when the copy is finished, the status is the
  // same.
  plat_disk.write = [](int, const void *, size_t) -> long long {
    errno = ENOSPC;
    return -1;
  };
  expect_every_save_gives(kKrvNoTempCopy);
}

TEST_F(FailedSave, FailedCloseOfTheCopyGivesMinus9) {
  plat_disk.close = [](int fd) {
    // The descriptor is really closed so that none leaks, and errno is set afterwards because the
    // real call may change it. A failed close can mean lost data, so the copy must not replace the
    // INI file.
    plat_system_disk().close(fd);
    errno = EIO;
    return -1;
  };
  expect_every_save_gives(kKrvNoTempCopy);
}

TEST_F(FailedSave, IniThatCannotBeReadGivesMinus2) {
  // The store is already loaded, so the save creates its copy before the INI file fails to open.
  // That copy must go, and no new INI file may appear.
  ASSERT_EQ(0, remove(dir_.at("t.ini").c_str()));
  before_ = entries(dir_.path());
  EXPECT_EQ(kKrvCannotOpen, SaveConfigString("O", "k", "2"));
  EXPECT_EQ("1", value("O", "k"));
  EXPECT_EQ(before_, entries(dir_.path()));
  EXPECT_FALSE(file_exists(dir_.at("t.ini")));
}

TEST_F(FailedSave, OutOfMemoryGivesMinus3) {
  // A new section takes five blocks: its node and name, and an item with its key and value.
  // Allowing 0 to 4 makes each of them fail in turn, before any file is touched.
  for (int allowed = 0; allowed < 5; ++allowed) {
    CountingHeap::install(allowed);
    EXPECT_EQ(kKrvNoMemory, SaveConfigString("P", "k", "2")) << allowed << " blocks allowed";
    EXPECT_EQ(0, CountingHeap::live) << allowed << " blocks allowed";
  }
  KRVConfigHeapReset();
  expect_unchanged();
}

// Fails the rename of a temporary copy "TEMP<n>" as a rename across file
// systems fails, and lets every other rename through.
int rename_across(const char *from, const char *to) {
  // A search from position 0 backwards can match only at the start, so this tests for the prefix.
  if (fs::path(from).filename().string().rfind("TEMP", 0) == 0) {
    errno = EXDEV;
    return -1;
  }
  return plat_system_disk().rename(from, to);
}

TEST_F(IniTest, CopyOnAnotherFileSystemIsCopiedBesideTheIniAndRenamed) {
  ASSERT_EQ(kKrvOk, load("[O]\nk=1\n"));
  plat_disk.rename = rename_across;
  // After the first rename fails, the contents are copied into the INI file's directory under a
  // name that rename_across lets through. The listing below shows that neither copy remains.
  ASSERT_EQ(kKrvOk, SaveConfigString("O", "k", "2"));
  EXPECT_EQ(crlf("[O]\nk=2\n"), read_file(dir_.at("t.ini")));
  EXPECT_EQ("2", value("O", "k"));
  EXPECT_EQ(std::set<std::string>{"t.ini"}, entries(dir_.path()));
}

TEST_F(IniTest, IniOnARealOtherFileSystemIsReplaced) {
  SKIP_ON_WINDOWS("a second file system at /dev/shm");
  // The process id keeps test runs at the same time from sharing the directory.
  const std::string other = "/dev/shm/razozaz-ini-" + std::to_string(plat_os_process_id());
  if (!fs::create_directory(other)) GTEST_SKIP() << "no /dev/shm";
  PlatFileInfo here{};
  PlatFileInfo there{};
  // On the same device a plain rename would do and the second copy would not be needed, so the
  // test would show nothing.
  bool same_device = plat_disk.path_info(other.c_str(), true, &there) == 0 &&
                     plat_disk.path_info(".", true, &here) == 0 && here.device == there.device;
  std::string ini = std::string(other) + "/t.ini";
  write_file(ini, "[O]\nk=1\n");
  if (!same_device) {
    ASSERT_EQ(kKrvOk, OpenConfigFile(ini.c_str()));
    EXPECT_EQ(kKrvOk, SaveConfigString("O", "k", "2"));
    EXPECT_EQ(crlf("[O]\nk=2\n"), read_file(ini));
    EXPECT_EQ(std::set<std::string>{"t.ini"}, entries(other));
    EXPECT_TRUE(entries(dir_.path()).empty());
  }
  // GTEST_SKIP leaves the test at once, so the directory is removed before it.
  fs::remove_all(other);
  if (same_device) GTEST_SKIP() << "/dev/shm is on the same file system";
}

TEST_F(FailedSave, CopyBesideTheIniThatCannotBeRenamedGivesMinus10) {
  // The rename of the second copy fails here as well, so both copies have to be removed.
  plat_disk.rename = [](const char *, const char *) {
    errno = EXDEV;
    return -1;
  };
  expect_every_save_gives(kKrvCannotReplace);
}

}  // namespace
