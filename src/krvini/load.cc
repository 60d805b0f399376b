#include <cstring>

#include "file.h"
#include "file_owner.h"
#include "krvini_store.h"

// Where the next section and the next item of the current section go.
struct LoadTail {
  ConfigGroup **next_group;
  ConfigGroup *current;    // null while no header has been read
  ConfigItem **next_item;  // in the current section
};

// Appends a section named after the header line; false when memory runs
// out. The node is chained before its name is copied, so that releasing
// the store also releases a half-made node.
static bool add_group(LoadTail *tail, const char *line) {
  char name[kKrvLineSize];
  KRVConfigHeaderName(line, name);
  ConfigGroup *group = KRVConfigNewNode<ConfigGroup>();
  if (!group) return false;
  *tail->next_group = group;
  tail->next_group = &group->next;
  tail->current = group;
  tail->next_item = &group->first_item;
  group->name = KRVConfigCopyText(name);
  return group->name != nullptr;
}

// Appends an item for the key line to the current section; false when
// memory runs out.
static bool add_item(LoadTail *tail, const char *line) {
  char key[kKrvLineSize];
  char value[kKrvLineSize];
  KRVConfigSplitKeyLine(line, key, value);
  ConfigItem *item = KRVConfigNewNode<ConfigItem>();
  if (!item) return false;
  *tail->next_item = item;
  tail->next_item = &item->next;
  item->key = KRVConfigCopyText(key);
  item->value = KRVConfigCopyText(value);
  return item->key && item->value;
}

// Adds what one line holds to the store; false when memory runs out. Key
// lines before the first header belong to no section and are skipped.
static bool add_line(LoadTail *tail, const char *line) {
  switch (KRVConfigLineKind(line)) {
    case kKrvHeaderLine:
      return add_group(tail, line);
    case kKrvKeyLine:
      return tail->current ? add_item(tail, line) : true;
    case kKrvOtherLine:
      return true;
  }
  return true;
}

// Makes the root record with its copy of the name; false when memory runs
// out, leaving whatever was made for CloseConfigFile to release.
static bool new_root(const char *name) {
  hiddenKRVMCI = KRVConfigNewNode<ConfigFileInfo>();
  if (!hiddenKRVMCI) return false;
  hiddenKRVMCI->file_name = KRVConfigCopyText(name);
  return hiddenKRVMCI->file_name != nullptr;
}

// Loads the INI file name into the store, sections and keys in file order.
int16_t OpenConfigFile(const char *name) {
  CloseConfigFile();
  if (name[0] == '\0') return kKrvNoName;
  PlatReader file(plat_open(name, "rt"));
  if (!file) return kKrvCannotOpen;
  int16_t status = kKrvOk;
  if (new_root(name)) {
    LoadTail tail = {&hiddenKRVMCI->first_group, nullptr, nullptr};
    KrvLineReader lines;
    KRVConfigStartLines(&lines, file.get());
    char line[kKrvLineSize];
    bool whole = true;
    bool first = true;
    while (status == kKrvOk && KRVConfigNextLine(&lines, line, &whole)) {
      const char *text = first ? KRVConfigSkipByteOrderMark(line) : line;
      first = false;
      if (whole && !add_line(&tail, text)) status = kKrvNoMemory;
    }
    if (status == kKrvOk && plat_error(file.get())) status = kKrvCannotOpen;
  } else {
    status = kKrvNoMemory;
  }
  file.reset();
  if (status != kKrvOk) CloseConfigFile();
  return status;
}
