#include "identify.h"

#include <gtest/gtest.h>

#include <string>

#include "archiver_definitions.h"
#include "config_info.h"
#include "krvini.h"
#include "scratch.h"

namespace {

// Definitions with the signatures of the real archivers and a catch-all.
const char kDefinitions[] =
    "[ZIP]\nAS1=80\nAS2=75\nAS3=3\nAS4=4\n"
    "[ARC]\nAS1=26\nAS2=-1\nAS3=-1\nAS4=-1\n"
    "[ARJ]\nAS1=96\nAS2=234\nAS3=-1\nAS4=-1\n"
    "[ANY]\nAS1=-1\nAS2=-1\nAS3=-1\nAS4=-1\n"
    "[ARC282]\nAS1=282\nAS2=-1\nAS3=-1\nAS4=-1\n"
    "[BYTE255]\nAS1=255\nAS2=-1\nAS3=-1\nAS4=-1\n"
    "[MINUS2]\nAS1=-2\nAS2=-1\nAS3=-1\nAS4=-1\n"
    "[PK]\nAS1=80\nAS2=75\nAS3=-1\nAS4=-1\n"
    "[NOAS4]\nAS1=80\nAS2=75\nAS3=3\n"
    "[TRUE]\nAS1=True\nAS2=-1\nAS3=-1\nAS4=-1\n"
    "[WORD]\nAS1=Zip\nAS2=-1\nAS3=-1\nAS4=-1\n";

// The length is passed because the bytes include a null; built from the literal alone, the string
// would end after five bytes.
const std::string kZip("PK\x03\x04\x14\x00", 6);
const std::string kArc("\x1a\x08NODEDIFF", 10);
const std::string kArj("\x60\xea\x29\x00\x22", 5);
// Opens with ';', byte 59, which is none of the first bytes 80, 26 and 96 of ZIP, ARC and ARJ, so
// only a -1 can take it.
const std::string kList = ";A Testnet Nodelist for Friday\r\n";

struct IdentifyCase {
  const char *what;
  const char *archivers;  // the body of section Archivers
  // A std::string, not a char pointer, so that null bytes in a sample reach the file.
  std::string bytes;
  const char *archiver;
};

// Numbers compare as bytes: 282 is 256 + 26 and so matches 26, while -2 matches 256 - 2 = 254. The
// case without AS4 uses a fourth byte of 3, equal to AS3, so a value carried over from the
// previous key would show up as a match.
const IdentifyCase kCases[] = {
    {"zip", "1=ZIP\n2=ARC\n3=ARJ\n", kZip, "ZIP"},
    {"arc", "1=ZIP\n2=ARC\n3=ARJ\n", kArc, "ARC"},
    {"arj", "1=ZIP\n2=ARC\n3=ARJ\n", kArj, "ARJ"},
    {"a plain list matches none", "1=ZIP\n2=ARC\n3=ARJ\n", kList, ""},
    {"all -1 takes what the lower numbers left", "1=ZIP\n2=ANY\n", kList, "ANY"},
    {"all -1 behind a match loses to it", "1=ZIP\n2=ANY\n", kZip, "ZIP"},
    {"all -1 first takes every file", "1=ANY\n2=ZIP\n", kZip, "ANY"},
    {"names are trimmed and matched case-blind", "1 = zip \n", kZip, "zip"},
    {"an entry behind a gap is never tried", "1=ZIP\n2=ARC\n4=ANY\n", kList, ""},
    {"no key 1", "2=ANY\n", kZip, ""},
    {"282 acts like 26", "1=ARC282\n", kArc, "ARC282"},
    {"255 matches only the byte 255", "1=BYTE255\n", std::string("\xff\x01", 2), "BYTE255"},
    {"255 does not match 127", "1=BYTE255\n", std::string("\x7f\x01", 2), ""},
    {"-2 acts like 254", "1=MINUS2\n", std::string("\xfe\x01", 2), "MINUS2"},
    {"a flag word compares as its value", "1=TRUE\n", std::string("\x01\x02", 2), "TRUE"},
    {"a word that is no number compares as 0", "1=WORD\n", std::string("\x00\x5a", 2), "WORD"},
    {"a name that names no section matches nothing", "1=NOSUCH\n2=ZIP\n", kZip, "ZIP"},
    {"an empty entry matches nothing", "1=\n2=ANY\n", kList, "ANY"},
    {"a missing AS key matches nothing, never an earlier value", "1=NOAS4\n",
     std::string("PK\x03\x03", 4), ""},
    {"a short file matches -1 past its end", "1=ZIP\n2=PK\n", "PK", "PK"},
    {"a short file does not match a byte past its end", "1=ZIP\n", std::string("PK\x03", 3),
     ""},
    {"an empty file matches only all -1", "1=PK\n2=ANY\n", "", "ANY"},
};

// The settings with section Archivers holding archivers, read as a run
// reads them.
ConfigInfo settings_with(const std::string &archivers) {
  write_file("razozaz.ini", "[Archivers]\n" + archivers + kDefinitions);
  ConfigInfo settings = {};
  settings.SharedFileTimeOut = 1;
  EXPECT_EQ(kKrvOk, OpenConfigFile("razozaz.ini"));
  read_archivers(&settings);
  CloseConfigFile();
  return settings;
}

// The name of the definition that identifies the file at path, or "".
std::string identified(const ConfigInfo &settings, const char *path) {
  const ArchiverDefinition *archiver = check_file_type(settings, path);
  return archiver != nullptr ? archiver->name : "";
}

// Identifies a file of bytes with section Archivers holding archivers.
std::string identify(const std::string &archivers, const std::string &bytes) {
  ConfigInfo settings = settings_with(archivers);
  write_file("sample.012", bytes);
  return identified(settings, "sample.012");
}

TEST(CheckFileType, Cases) {
  ScratchDir dir;
  dir.enter();
  for (const IdentifyCase &c : kCases)
    EXPECT_EQ(c.archiver, identify(c.archivers, c.bytes)) << c.what;
}

TEST(CheckFileType, MissingFileOrNoArchiversGivesNone) {
  ScratchDir dir;
  dir.enter();
  EXPECT_EQ("", identified(settings_with("1=ANY\n"), "missing.012"));
  write_file("sample.012", kZip);
  EXPECT_EQ("ANY", identified(settings_with("1=ANY\n"), "sample.012"));
  EXPECT_EQ("", identified(ConfigInfo{}, "sample.012"));
}

}  // namespace
