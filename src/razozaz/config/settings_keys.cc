#include "settings_keys.h"

#include <cstring>

#include "console.h"
#include "krvini.h"
#include "settings.h"
#include "settings_file.h"
#include "text.h"

const Setting kSettings[] = {
    {"SharedFileTimeOut", kTimeOut, offsetof(ConfigInfo, SharedFileTimeOut)},
    {"TempDirectory", kDirectory, offsetof(ConfigInfo, TempDirectory)},
    {"DecompressNodeListsAndDiffs", kFlag, offsetof(ConfigInfo, DecompressNodeListsAndDiffs)},
    {"PathToDiffs", kDirectory, offsetof(ConfigInfo, PathToDiffs)},
    {"PathToLists", kDirectory, offsetof(ConfigInfo, PathToLists)},
    {"DeleteNodeDiffs", kFlag, offsetof(ConfigInfo, DeleteNodeDiffs)},
    {"DeleteOldNodeList", kFlag, offsetof(ConfigInfo, DeleteOldNodeList)},
    {"ArchiveNewNodeList", kFlag, offsetof(ConfigInfo, ArchiveNewNodeList)},
    {"NewNodeListArchiveName", kText, offsetof(ConfigInfo, NewNodeListArchiveName)},
    {"DeleteNNLArchiveIfExists", kFlag, offsetof(ConfigInfo, DeleteNNLArchiveIfExists)},
    {"NNLCommentFile", kText, offsetof(ConfigInfo, NNLCommentFile)},
    {"NNLArchiver", kNumber8, offsetof(ConfigInfo, NNLArchiver)},
    {"MoveNNL", kFlag, offsetof(ConfigInfo, MoveNNL)},
    {"MoveTo", kDirectory, offsetof(ConfigInfo, MoveTo)},
    {"OverwriteExisting", kFlag, offsetof(ConfigInfo, OverwriteExisting)},
    {"RenameWithMove", kFlag, offsetof(ConfigInfo, RenameWithMove)},
    {"NewName", kText, offsetof(ConfigInfo, NewName)},
    {"NodeListName", kBaseName, offsetof(ConfigInfo, NodeListName)},
    {"NodeDiffName", kBaseName, offsetof(ConfigInfo, NodeDiffName)},
    {"NewNodeListName", kBaseName, offsetof(ConfigInfo, NewNodeListName)},
    {"ArchiverTimeOut", kArchiverTime, offsetof(ConfigInfo, ArchiverTimeOut)},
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
  if (s.kind == kTimeOut || s.kind == kArchiverTime) {
    int16_t fallback = s.kind == kTimeOut ? kDefaultFileTimeOut : kDefaultArchiverTimeOut;
    int16_t low = is_number ? static_cast<int16_t>(static_cast<uint16_t>(bits & 0xFFFFu))
                            : fallback;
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
