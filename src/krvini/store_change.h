// The change a save makes to the store, prepared before the file is
// touched so that running out of memory changes nothing at all.
#pragma once

#include "krvini.h"

struct StoreChange {
  ConfigGroup *group;  // the section to change, or a new one
  bool new_group;
  ConfigItem *item;    // the item to change, or a new one
  bool new_item;
  char *key;           // copies as passed, to go into the item
  char *value;
};

// Finds or makes the section and item of group and key and copies key and
// value; false when memory runs out (discard_change cleans up then).
bool prepare_change(StoreChange *change, const char *group, const char *key,
                    const char *value);

// Puts a prepared change into the store: a new section goes to the end of
// the chain, a new item to the end of its section.
void commit_change(StoreChange *change);

// Releases everything a prepared change holds; the store stays as it was.
void discard_change(StoreChange *change);
