#include "settings.h"

#include <cstddef>
#include <cstring>

#include "config_info.h"
#include "console.h"
#include "krvini.h"
#include "path.h"
#include "text.h"

// The settings file, looked for in the current directory.
static const char kIniName[] = "razozaz.ini";
static const char kSection[] = "Options";

// How a key's value goes into its member.
enum SettingKind {
  kLow16,      // number, low 16 bits into a signed 16-bit member
  kLow8,       // number, low 8 bits into an 8-bit member
  kText,       // text into a 255-byte member
  kDirectory,  // text, then made to end with the separator
};

struct Setting {
  const char *key;
  SettingKind kind;
  size_t member;  // offset of the member in ConfigInfo
};

// The twenty keys of Options, in the order they are read.
static const Setting kSettings[] = {
    {"SharedFileTimeOut", kLow16, offsetof(ConfigInfo, FileTimeOut)},
    {"TempDirectory", kDirectory, offsetof(ConfigInfo, TempDir)},
    {"DecompressNodeListsAndDiffs", kLow8, offsetof(ConfigInfo, DecompressNStar)},
    {"PathToDiffs", kDirectory, offsetof(ConfigInfo, PathToDiffs)},
    {"PathToLists", kDirectory, offsetof(ConfigInfo, PathToLists)},
    {"DeleteNodeDiffs", kLow8, offsetof(ConfigInfo, DeleteND)},
    {"DeleteOldNodeList", kLow8, offsetof(ConfigInfo, DeleteNL)},
    {"ArchiveNewNodeList", kLow8, offsetof(ConfigInfo, ArchiveNNL)},
    {"NewNodeListArchiveName", kText, offsetof(ConfigInfo, ArchiveName)},
    {"DeleteNNLArchiveIfExists", kLow8, offsetof(ConfigInfo, DeleteNNLArchiveIfExists)},
    {"NNLCommentFile", kText, offsetof(ConfigInfo, NNLComment)},
    {"NNLArchiver", kLow8, offsetof(ConfigInfo, Archiver)},
    {"MoveNNL", kLow8, offsetof(ConfigInfo, MoveNNL)},
    {"MoveTo", kDirectory, offsetof(ConfigInfo, MoveTo)},
    {"OverwriteExisting", kLow8, offsetof(ConfigInfo, Overwrite)},
    {"RenameWithMove", kLow8, offsetof(ConfigInfo, Rename)},
    {"NewName", kText, offsetof(ConfigInfo, NewName)},
    {"NodeListName", kText, offsetof(ConfigInfo, NLName)},
    {"NodeDiffName", kText, offsetof(ConfigInfo, NDName)},
    {"NewNodeListName", kText, offsetof(ConfigInfo, NNLName)},
};

// Says which key cannot be used; false, for the caller to pass on.
static bool too_long(const char *key) {
  plat_print("■ Setting %s in %s is too long.\n", key, kIniName);
  return false;
}

// Reads a text key into its member; a missing key gives the empty text.
// False when the value or, for a directory, its separator does not fit.
static bool read_text(const Setting &s, char *member) {
  char value[kTextSize] = "";
  if (GetConfigString(kSection, s.key, value, kTextSize) == kKrvTooLong)
    return too_long(s.key);
  copy_text(member, kTextSize, value);
  if (s.kind == kDirectory && !FixPath(member, kTextSize)) return too_long(s.key);
  return true;
}

// Reads a number key into its member; a missing key or a text that is no
// number or flag word gives 0. False when the value is too long to read.
static bool read_number(const Setting &s, void *member) {
  char text[kKrvNumberSize];
  if (GetConfigString(kSection, s.key, text, kKrvNumberSize) == kKrvTooLong)
    return too_long(s.key);
  int32_t number = 0;
  GetConfigLong(kSection, s.key, &number);
  uint32_t bits = static_cast<uint32_t>(number);
  if (s.kind == kLow16) {
    int16_t low = static_cast<int16_t>(static_cast<uint16_t>(bits & 0xFFFFu));
    memcpy(member, &low, sizeof low);
  } else {
    uint8_t low = static_cast<uint8_t>(bits & 0xFFu);
    memcpy(member, &low, sizeof low);
  }
  return true;
}

// Fills the record from the loaded store; false at the first key that
// cannot be used.
static bool read_settings(ConfigInfo *info) {
  char *base = reinterpret_cast<char *>(info);
  for (const Setting &s : kSettings) {
    char *member = base + s.member;
    bool ok = (s.kind == kText || s.kind == kDirectory) ? read_text(s, member)
                                                         : read_number(s, member);
    if (!ok) return false;
  }
  return true;
}

// Loads razozaz.ini and fills CI from its section Options. CI changes only
// when every setting could be used.
int16_t GetConfig() {
  if (OpenConfigFile(kIniName) != kKrvOk) return kSettingsNoIni;
  ConfigInfo info = {};
  bool ok = read_settings(&info);
  CloseConfigFile();
  if (!ok) return kSettingsUnusable;
  CI = info;
  return kSettingsRead;
}

// Appends the platform's separator to a directory that lacks one.
bool FixPath(char *path, size_t size) {
  size_t len = strlen(path);
  if (len == 0 || plat_is_separator(path[len - 1])) return true;
  if (len + 2 > size) return false;
  path[len] = kPlatSeparator;
  path[len + 1] = '\0';
  return true;
}
