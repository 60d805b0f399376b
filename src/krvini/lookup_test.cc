/*
 * Loads small INI texts and checks what the lookups return, and what a failure leaves untouched.
 * The string and number rules stand as table rows, each run as a test of its own that loads one
 * text and does one lookup. The tests after the tables cover what a row cannot hold, such as a
 * store altered by hand, a failing read or a counting heap. Several of them look straight into the
 * chains under hiddenKRVMCI, the one store that a new load replaces.
 */
#include <cstring>
#include <string>

#include "case_name.h"
#include "krvini_test_util.h"

namespace {

// One INI text and one lookup in it; size is the buffer size told to GetConfigString.
struct StringCase {
  const char *what;
  std::string ini;
  const char *group;
  const char *key;
  uint16_t size;
  int16_t status;
  std::string text;  // the result when status is 1
};

// With the line end and the closing zero, "a=" plus kLong needs 513 bytes, while the longest
// accepted line of 510 characters needs 512. Whatever a row puts right after kLong therefore
// begins the second piece read, which is how a key or a header comes to stand at the start of a
// tail.
const std::string kLong(509, 'x');  // "a=" + 509 characters: a line one too long
// 600 bytes whose last 89, read as a line of their own, would set MoveTo.
const std::string kLongRemark = ";" + std::string(510, 'x') + std::string(77, ' ') + "MoveTo=evil/\n";

// For "k=abcd " the store holds "abcd " with its space, since the trim takes spaces before the
// line end; size 5 is refused, and size 6 passes and is trimmed once more. In "k=abcd ;r" the cut
// at the semicolon leaves the space last, so it goes while loading and size 5 is enough.
const StringCase kStringCases[] = {
    {"spaces inside brackets belong to the name", "[ Options ]\nk=v\n", "Options", "k", 255, kKrvNoGroup, ""},
    {"the name with its spaces is found", "[ Options ]\nk=v\n", " Options ", "k", 255, kKrvOk, "v"},
    {"a remark after the bracket is ignored", "[Options] ; remark\nk=v\n", "Options", "k", 255, kKrvOk, "v"},
    {"a header holding = is a header", "[A=B]\nk=v\n", "A=B", "k", 255, kKrvOk, "v"},
    {"spaces around = and a remark go", "[O]\nk  =  some value ; remark\n", "O", "k", 255, kKrvOk, "some value"},
    {"a second = stays in the value", "[O]\nk=a=b\n", "O", "k", 255, kKrvOk, "a=b"},
    {"a value ending right after =", "[O]\nk=\n", "O", "k", 255, kKrvOk, ""},
    {"a tab before a key is part of it", "[O]\n\tk=v\n", "O", "k", 255, kKrvNoKey, ""},
    {"the key with its tab is found", "[O]\n\tk=v\n", "O", "\tk", 255, kKrvOk, "v"},
    {"; in column one makes a comment", "[O]\n;k=v\n", "O", ";k", 255, kKrvNoKey, ""},
    {"; after a space starts a key", "[O]\n ;k=v\n", "O", ";k", 255, kKrvOk, "v"},
    {"keys before the first header belong nowhere", "k=v\n[O]\nj=w\n", "O", "k", 255, kKrvNoKey, ""},
    {"only the first of two same sections is searched", "[O]\na=1\n[O]\nb=2\n", "O", "b", 255, kKrvNoKey, ""},
    {"the first of two same keys wins", "[O]\nk=1\nk=2\n", "O", "k", 255, kKrvOk, "1"},
    {"lookups ignore case", "[Options]\nTempDirectory=C:\\TMP\\\n", "options", "tempdirectory", 255, kKrvOk, "C:\\TMP\\"},
    {"CR LF line ends are read as LF", "[O]\r\nk=v\r\n", "O", "k", 255, kKrvOk, "v"},
    {"lines without = are ignored", "[O]\njunk\n\nk=v\n", "O", "k", 255, kKrvOk, "v"},
    {"a header without ] names the rest of the line", "[Broken\nk=v\n", "Broken", "k", 255, kKrvOk, "v"},
    {"keys after a header without ] are not in the section before",
     "[O]\na=1\n[Broken\nb=2\n", "O", "b", 255, kKrvNoKey, ""},
    {"size - 1 characters fit", "[O]\nk=abcd\n", "O", "k", 5, kKrvOk, "abcd"},
    {"size characters do not fit", "[O]\nk=abcd\n", "O", "k", 4, kKrvTooLong, ""},
    {"a space before the line end counts", "[O]\nk=abcd \n", "O", "k", 5, kKrvTooLong, ""},
    {"and is trimmed from the result", "[O]\nk=abcd \n", "O", "k", 6, kKrvOk, "abcd"},
    {"spaces before a remark do not count", "[O]\nk=abcd ;r\n", "O", "k", 5, kKrvOk, "abcd"},
    {"a size of 0 fits nothing", "[O]\nk=\n", "O", "k", 0, kKrvTooLong, ""},
    {"a 600-character line is no line: not its start",
     "[O]\na=" + kLong + "b=" + std::string(87, 'y') + "\n", "O", "a", 510, kKrvNoKey, ""},
    {"a 600-character line is no line: nor its tail",
     "[O]\na=" + kLong + "b=" + std::string(87, 'y') + "\n", "O", "b", 255, kKrvNoKey, ""},
    {"a 600-byte comment line ending in a key is not read",
     "[Options]\n" + kLongRemark, "Options", "MoveTo", 255, kKrvNoKey, ""},
    {"a line of 510 characters is read whole", "[O]\nk=" + std::string(508, 'v') + "\n", "O", "k",
     510, kKrvOk, std::string(508, 'v')},
    {"a line of 511 characters is one too long", "[O]\na=" + kLong + "\nk=v\n", "O", "a", 511,
     kKrvNoKey, ""},
    {"the line after a long one is read", "[O]\na=" + kLong + "\nk=v\n", "O", "k", 255, kKrvOk,
     "v"},
    {"a last line without a line end is read", "[O]\nk=v", "O", "k", 255, kKrvOk, "v"},
    {"a byte order mark before the first header is skipped", "\xEF\xBB\xBF[Options]\r\nk=v\r\n",
     "Options", "k", 255, kKrvOk, "v"},
    {"a mark past the start of the file is part of the key", "[O]\n\xEF\xBB\xBFk=v\n", "O", "k",
     255, kKrvNoKey, ""},
    {"the tail of a long line starts no section",
     "[O]\na=" + kLong + "[P]\nk=v\n", "P", "k", 255, kKrvNoGroup, ""},
    {"and the key after it stays in the section before",
     "[O]\na=" + kLong + "[P]\nk=v\n", "O", "k", 255, kKrvOk, "v"},
};

void PrintTo(const StringCase &c, std::ostream *os) { *os << c.what; }

class StringLookup : public IniTest, public ::testing::WithParamInterface<StringCase> {};

TEST_P(StringLookup, GivesStatusAndText) {
  const StringCase &c = GetParam();
  ASSERT_EQ(kKrvOk, load(c.ini));
  // The byte past size shows a write beyond the end, and the X filling shows any change made by a
  // failed lookup.
  std::string buffer(c.size + 1, 'X');
  int16_t status = GetConfigString(c.group, c.key, buffer.data(), c.size);
  EXPECT_EQ(c.status, status);
  if (status == kKrvOk) {
    EXPECT_EQ(c.text, buffer.c_str());
    // The whole buffer is cleared before the copy: "v" in 255 bytes must be followed by 254 zeros.
    EXPECT_EQ(std::string(c.size - strlen(buffer.c_str()), '\0'),
              buffer.substr(strlen(buffer.c_str()), c.size - strlen(buffer.c_str())))
        << "the rest of the buffer is zeroed";
  } else {
    EXPECT_EQ(std::string(c.size + 1, 'X'), buffer) << "a failed lookup leaves the buffer";
  }
  EXPECT_EQ('X', buffer[c.size]) << "nothing is written past size";
}

INSTANTIATE_TEST_SUITE_P(Cases, StringLookup, ::testing::ValuesIn(kStringCases),
                         PrintedCaseName());

struct TrimCase {
  const char *text;
  const char *trimmed;
};

// Spaces go from both ends first, then at most two line end characters, and spaces are not looked
// at again: "a \n" keeps its space and three line ends leave one. Tabs stay.
const TrimCase kTrimCases[] = {
    {"", ""},         {"   ", ""},          {"  a b  ", "a b"},     {"\ta\t", "\ta\t"},
    {"a\r\n", "a"},   {"a \n", "a "},       {"a\n\n\n", "a\n"},     {" \n ", ""},
};

TEST(Trim, OnlySpacesThenUpToTwoLineEnds) {
  for (const TrimCase &c : kTrimCases) {
    char text[16];
    strcpy(text, c.text);
    KRVConfigAllTrim(text);
    EXPECT_STREQ(c.trimmed, text) << "from \"" << c.text << "\"";
  }
}

struct LongCase {
  const char *value;  // the text after "k="
  int16_t status;
  int32_t number;  // 77 means untouched
};

// A result of 0 is accepted only when the text begins with 0, F or f, so "0x1F" passes while "+0"
// is refused. A refused text still sets the number to 0. 4294967297 is 2^32 + 1 and keeps its low
// 32 bits, 1. Only the first letter of a flag word counts, so "tuesday" gives 1.
const LongCase kLongCases[] = {
    {"True", kKrvOk, 1},       {"tuesday", kKrvOk, 1},     {"T", kKrvOk, 1},
    {"False", kKrvOk, 0},      {"f", kKrvOk, 0},           {"0", kKrvOk, 0},
    {"000", kKrvOk, 0},        {"0x1F", kKrvOk, 0},        {"12abc", kKrvOk, 12},
    {"-3", kKrvOk, -3},        {"+5", kKrvOk, 5},          {"  42  ", kKrvOk, 42},
    {"\t7", kKrvOk, 7},        {"65535", kKrvOk, 65535},   {"4294967297", kKrvOk, 1},
    {"+0", kKrvNotNumber, 0},  {"-0", kKrvNotNumber, 0},   {"Yes", kKrvNotNumber, 0},
    {"no", kKrvNotNumber, 0},  {"", kKrvNotNumber, 0},     {"1 ; a remark", kKrvOk, 1},
};

// The value as written, signs spelled out so that "+0" and "0" stay apart.
void PrintTo(const LongCase &c, std::ostream *os) {
  for (const char *v = c.value; *v; ++v) *os << (*v == '+' ? "plus" : *v == '-' ? "minus" : std::string(1, *v));
}

class LongLookup : public IniTest, public ::testing::WithParamInterface<LongCase> {};

TEST_P(LongLookup, GivesStatusAndNumber) {
  const LongCase &c = GetParam();
  // Going through a file puts the value through the loader's cut at the semicolon and its trim
  // before it is read as a number.
  ASSERT_EQ(kKrvOk, load(std::string("[O]\nk=") + c.value + "\n"));
  int32_t number = 77;
  EXPECT_EQ(c.status, GetConfigLong("O", "k", &number));
  EXPECT_EQ(c.number, number);
}

INSTANTIATE_TEST_SUITE_P(Cases, LongLookup, ::testing::ValuesIn(kLongCases), PrintedCaseName());

TEST_F(IniTest, NumberOf49CharactersIsReadAnd50AreTooLong) {
  // The 49 characters of fits and the closing zero fill 50 bytes. The value of spaced is stored as
  // 48 digits and two spaces, 50 characters, and is refused before the second trim could shorten
  // it.
  std::string ini = "[O]\nfits=" + std::string(48, '0') + "9\nlong=" + std::string(50, '1') +
                    "\nspaced=" + std::string(48, '2') + "  \n";
  ASSERT_EQ(kKrvOk, load(ini));
  int32_t number = 77;
  EXPECT_EQ(kKrvOk, GetConfigLong("O", "fits", &number));
  EXPECT_EQ(9, number);
  number = 77;
  EXPECT_EQ(kKrvNotNumber, GetConfigLong("O", "long", &number));
  EXPECT_EQ(77, number) << "a value too long leaves the number untouched";
  EXPECT_EQ(kKrvNotNumber, GetConfigLong("O", "spaced", &number))
      << "spaces before the line end count towards the 49 characters";
  EXPECT_EQ(77, number);
}

TEST_F(IniTest, FailedNumberLookupsLeaveTheNumber) {
  ASSERT_EQ(kKrvOk, load("[O]\nk=5\n"));
  int32_t number = 77;
  // Both statuses are returned before any number is written, so one check after the two calls
  // covers both.
  EXPECT_EQ(kKrvNoKey, GetConfigLong("O", "j", &number));
  EXPECT_EQ(kKrvNoGroup, GetConfigLong("P", "k", &number));
  EXPECT_EQ(77, number);
}

TEST_F(IniTest, KeyWithoutValueGivesMinus6) {
  ASSERT_EQ(kKrvOk, load("[O]\nk=5\n"));
  // The loader always stores a value; a store holding none is made by hand.
  ConfigItem *item = hiddenKRVMCI->first_group->first_item;
  // The text is released before its pointer is cleared, because closing the store could no longer
  // find it afterwards.
  KRVConfigHeap.release(item->value);
  item->value = nullptr;
  char buffer[8] = "keep";
  int32_t number = 77;
  EXPECT_EQ(kKrvNoValue, GetConfigString("O", "k", buffer, sizeof buffer));
  EXPECT_EQ(kKrvNoValue, GetConfigLong("O", "k", &number));
  EXPECT_STREQ("keep", buffer);
  EXPECT_EQ(77, number);
}

TEST_F(IniTest, KeyNamesOfTheFirstSectionInFileOrder) {
  ASSERT_EQ(kKrvOk, load("[O]\nFirst=1\n;Remark=2\nsecond = 3\nFirst=4\n[O]\nlater=5\n"));
  std::string seen;
  char key[8];
  uint16_t i = 0;
  // The remark makes no item, so the loop stops with i at 3, which the next check uses as the
  // first index past the end.
  for (; GetConfigKeyName("o", i, key, sizeof key) == kKrvOk; ++i) seen += std::string(key) + ",";
  EXPECT_EQ("First,second,First,", seen) << "as written, duplicates kept, one section only";
  EXPECT_EQ(kKrvNoKey, GetConfigKeyName("O", i, key, sizeof key));
  strcpy(key, "keep");
  EXPECT_EQ(kKrvTooLong, GetConfigKeyName("O", 1, key, 6)) << "second and its zero need 7";
  EXPECT_STREQ("keep", key);
  EXPECT_EQ(kKrvNoGroup, GetConfigKeyName("P", 0, key, sizeof key));
}

TEST_F(IniTest, OpenFailures) {
  EXPECT_EQ(kKrvNoName, OpenConfigFile(""));
  EXPECT_EQ(nullptr, hiddenKRVMCI);
  EXPECT_EQ(kKrvCannotOpen, OpenConfigFile("missing.ini"));
  EXPECT_EQ(nullptr, hiddenKRVMCI);
}

TEST_F(IniTest, OpenFindsTheNameCaseBlindAndKeepsItAsPassed) {
  // The file name is in upper case on the disk and in lower case in the call. The store keeps the
  // caller's spelling, and a later save opens the INI file by it.
  write_file(dir_.at("RAZOZAZ.INI"), "[O]\nk=v\n");
  ASSERT_EQ(kKrvOk, OpenConfigFile("razozaz.ini"));
  EXPECT_STREQ("razozaz.ini", hiddenKRVMCI->file_name);
  EXPECT_EQ("v", value("O", "k"));
}

TEST_F(IniTest, ReadErrorWhileLoadingLeavesTheStoreEmpty) {
  write_file(dir_.at("t.ini"), "[O]\nk=v\n");
  // The file still opens, so the root record exists when the first read fails. To the reading loop
  // this looks like the end of the file; only the error check after the loop tells them apart and
  // has the store closed.
  plat_disk.read = [](int, void *, size_t) -> long long {
    errno = EIO;
    return -1;
  };
  EXPECT_EQ(kKrvCannotOpen, OpenConfigFile("t.ini"));
  EXPECT_EQ(nullptr, hiddenKRVMCI);
}

TEST_F(IniTest, CloseEmptiesTheStore) {
  EXPECT_EQ(kKrvOk, CloseConfigFile()) << "closing with nothing loaded";
  ASSERT_EQ(kKrvOk, load("[O]\nk=v\n"));
  EXPECT_EQ(kKrvOk, CloseConfigFile());
  EXPECT_EQ(nullptr, hiddenKRVMCI);
  // An empty store gives the same status as a section that is not found.
  EXPECT_EQ("status -5", value("O", "k"));
  EXPECT_EQ(kKrvOk, CloseConfigFile());
}

TEST_F(IniTest, SectionsAndItemsStayInFileOrder) {
  ASSERT_EQ(kKrvOk, load("[B]\nz=1\na=2\n[A]\n[B]\nm=3\n"));
  std::string seen;
  // The chains are walked directly because a lookup by name reaches only the first [B] and would
  // miss m=3.
  for (ConfigGroup *g = hiddenKRVMCI->first_group; g; g = g->next) {
    seen += "[" + std::string(g->name) + "]";
    for (ConfigItem *i = g->first_item; i; i = i->next) seen += std::string(i->key) + "=" + i->value + ";";
  }
  EXPECT_EQ("[B]z=1;a=2;[A][B]m=3;", seen);
}

TEST_F(IniTest, OpeningAgainReplacesTheLoadedFile) {
  // The counting heap goes in before the first load, so the blocks of both stores are counted.
  CountingHeap::install(-1);
  ASSERT_EQ(kKrvOk, load("[O]\nk=first\n", "a.ini"));
  ASSERT_EQ(kKrvOk, load("[O]\nk=second\n", "b.ini"));
  EXPECT_EQ("second", value("O", "k"));
  CloseConfigFile();
  EXPECT_EQ(0, CountingHeap::live) << "the first file's store was released";
}

}  // namespace
