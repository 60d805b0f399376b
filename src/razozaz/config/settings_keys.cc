#include "settings_keys.h"

#include <cstring>

#include "console.h"
#include "krvini.h"
#include "os.h"
#include "path.h"
#include "settings.h"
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
    {"NewNodeListArchiveName", kPath, offsetof(ConfigInfo, NewNodeListArchiveName)},
    {"DeleteNNLArchiveIfExists", kFlag, offsetof(ConfigInfo, DeleteNNLArchiveIfExists)},
    {"NNLCommentFile", kPath, offsetof(ConfigInfo, NNLCommentFile)},
    {"NNLArchiver", kNumber8, offsetof(ConfigInfo, NNLArchiver)},
    {"MoveNNL", kFlag, offsetof(ConfigInfo, MoveNNL)},
    {"MoveTo", kDirectory, offsetof(ConfigInfo, MoveTo)},
    {"OverwriteExisting", kFlag, offsetof(ConfigInfo, OverwriteExisting)},
    {"RenameWithMove", kFlag, offsetof(ConfigInfo, RenameWithMove)},
    {"NewName", kText, offsetof(ConfigInfo, NewName)},
    {"NodeListName", kBaseName, offsetof(ConfigInfo, NodeListName)},
    {"NodeDiffName", kBaseName, offsetof(ConfigInfo, NodeDiffName)},
    {"NewNodeListName", kBaseName, offsetof(ConfigInfo, NewNodeListName)},
    {"LogFile", kPath, offsetof(ConfigInfo, LogFile)},
    {"ArchiverTimeOut", kArchiverTime, offsetof(ConfigInfo, ArchiverTimeOut)},
    {"MakeNodeDiffTo", kPath, offsetof(ConfigInfo, MakeNodeDiffTo)},
    {"MakeNodeDiffName", kText, offsetof(ConfigInfo, MakeNodeDiffName)},
    {"StaleAfterDays", kNumber8, offsetof(ConfigInfo, StaleAfterDays)},
};
const size_t kSettingCount = sizeof kSettings / sizeof kSettings[0];

// Tells whether path names its place from a root or a drive, so that it
// is taken as written; a DOS-style root (\fido\) counts too.
static bool names_its_place(const char *path) {
  bool drive = path[0] != '\0' && path[1] == ':';
  return plat_os_is_absolute(path) || plat_is_separator(path[0]) || drive;
}

// Writes value into text as the run uses it: a relative directory or path
// after the settings file's directory, an empty directory as that
// directory itself; false when the result does not fit.
static bool place_of(const Setting &s, const char *settings_file, const char *value, char *text,
                     size_t size) {
  bool located = s.kind == kDirectory || (s.kind == kPath && value[0] != '\0');
  char base[kTextSize] = "";
  if (located && !names_its_place(value) && !plat_dir_part(settings_file, base, sizeof base))
    return false;
  return format_text(text, size, "%s%s", base, value);
}

// Reads a text key into its member; a missing key gives the empty text.
static SettingRead read_text(const Setting &s, const char *settings_file, char *member) {
  char value[kTextSize] = "";
  if (GetConfigString(kOptionsSection, s.key, value, kTextSize) == kKrvTooLong)
    return kSettingTooLong;
  char text[kTextSize];
  if (!place_of(s, settings_file, value, text, sizeof text)) return kSettingTooLong;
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
  return is_number_kind(s.kind) ? read_number(s, member)
                                : read_text(s, info->SettingsFile, member);
}

// Names the key and the file it stands in.
void print_unusable_setting(const char *settings_file, const char *key, const char *why) {
  plat_print("■ Setting %s in %s is %s.\n", key, settings_file, why);
}
