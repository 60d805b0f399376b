#include "settings_keys.h"

#include <cstring>

#include "console.h"
#include "krvini.h"
#include "settings.h"
#include "settings_file.h"
#include "text.h"

const Setting kSettings[] = {
    {"SharedFileTimeOut", kTimeOut, offsetof(ConfigInfo, FileTimeOut)},
    {"TempDirectory", kDirectory, offsetof(ConfigInfo, TempDir)},
    {"DecompressNodeListsAndDiffs", kFlag, offsetof(ConfigInfo, DecompressNStar)},
    {"PathToDiffs", kDirectory, offsetof(ConfigInfo, PathToDiffs)},
    {"PathToLists", kDirectory, offsetof(ConfigInfo, PathToLists)},
    {"DeleteNodeDiffs", kFlag, offsetof(ConfigInfo, DeleteND)},
    {"DeleteOldNodeList", kFlag, offsetof(ConfigInfo, DeleteNL)},
    {"ArchiveNewNodeList", kFlag, offsetof(ConfigInfo, ArchiveNNL)},
    {"NewNodeListArchiveName", kText, offsetof(ConfigInfo, ArchiveName)},
    {"DeleteNNLArchiveIfExists", kFlag, offsetof(ConfigInfo, DeleteNNLArchiveIfExists)},
    {"NNLCommentFile", kText, offsetof(ConfigInfo, NNLComment)},
    {"NNLArchiver", kNumber8, offsetof(ConfigInfo, Archiver)},
    {"MoveNNL", kFlag, offsetof(ConfigInfo, MoveNNL)},
    {"MoveTo", kDirectory, offsetof(ConfigInfo, MoveTo)},
    {"OverwriteExisting", kFlag, offsetof(ConfigInfo, Overwrite)},
    {"RenameWithMove", kFlag, offsetof(ConfigInfo, Rename)},
    {"NewName", kText, offsetof(ConfigInfo, NewName)},
    {"NodeListName", kBaseName, offsetof(ConfigInfo, NLName)},
    {"NodeDiffName", kBaseName, offsetof(ConfigInfo, NDName)},
    {"NewNodeListName", kBaseName, offsetof(ConfigInfo, NNLName)},
};
const size_t kSettingCount = sizeof kSettings / sizeof kSettings[0];

// Reads a text key into its member; a missing key gives the empty text.
static SettingRead read_text(const Setting &s, char *member) {
  char value[kTextSize] = "";
  if (GetConfigString(kOptionsSection, s.key, value, kTextSize) == kKrvTooLong)
    return kSettingTooLong;
  char text[kTextSize];
  copy_text(text, sizeof text, value);
  if (s.kind == kDirectory && !FixPath(text, sizeof text)) return kSettingTooLong;
  copy_text(member, kTextSize, text);
  return value[0] == '\0' ? kSettingDefault : kSettingSet;
}

// Reads a number key into the low bits of its member; a missing key or a
// text that is no number or flag word gives 0, and the time-out its default.
static SettingRead read_number(const Setting &s, void *member) {
  char text[kKrvNumberSize];
  int16_t found = GetConfigString(kOptionsSection, s.key, text, kKrvNumberSize);
  if (found == kKrvTooLong) return kSettingTooLong;
  int32_t number = 0;
  bool is_number = GetConfigLong(kOptionsSection, s.key, &number) == kKrvOk;
  uint32_t bits = static_cast<uint32_t>(number);
  if (s.kind == kTimeOut) {
    int16_t low = is_number ? static_cast<int16_t>(static_cast<uint16_t>(bits & 0xFFFFu))
                            : kDefaultFileTimeOut;
    memcpy(member, &low, sizeof low);
    return is_number ? kSettingSet : kSettingDefault;
  }
  uint8_t low = static_cast<uint8_t>(bits & 0xFFu);
  memcpy(member, &low, sizeof low);
  return found == kKrvOk && text[0] != '\0' ? kSettingSet : kSettingDefault;
}

// Reads one key into its member of info.
SettingRead read_setting(const Setting &s, ConfigInfo *info) {
  char *member = reinterpret_cast<char *>(info) + s.member;
  return is_number_kind(s.kind) ? read_number(s, member) : read_text(s, member);
}

// Names the key and the file it stands in.
void print_unusable_setting(const char *key, const char *why) {
  plat_print("■ Setting %s in %s is %s.\n", key, settings_file(), why);
}
