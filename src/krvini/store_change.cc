#include "store_change.h"

#include "krvini_store.h"

// Prepares the section, the item and the copies a save puts in the store.
bool prepare_change(StoreChange *change, const char *group, const char *key,
                    const char *value) {
  *change = StoreChange{};
  change->group = KRVConfigFindGroup(group);
  if (!change->group) {
    change->group = KRVConfigNewNode<ConfigGroup>();
    if (!change->group) return false;
    change->new_group = true;
    change->group->name = KRVConfigCopyText(group);
    if (!change->group->name) return false;
  }
  change->item = KRVConfigFindItem(change->group, key);
  if (!change->item) {
    change->item = KRVConfigNewNode<ConfigItem>();
    if (!change->item) return false;
    change->new_item = true;
  }
  change->key = KRVConfigCopyText(key);
  if (!change->key) return false;
  change->value = KRVConfigCopyText(value);
  return change->value != nullptr;
}

// Returns the link at the end of a chain of nodes with a next field.
template <typename Node>
static Node **end_of(Node **link) {
  while (*link) link = &(*link)->next;
  return link;
}

// Links the prepared nodes into the store and hands over the copies.
void commit_change(StoreChange *change) {
  if (change->new_group) *end_of(&hiddenKRVMCI->first_group) = change->group;
  if (change->new_item) *end_of(&change->group->first_item) = change->item;
  ConfigItem *item = change->item;
  KRVConfigHeap.release(item->key);
  KRVConfigHeap.release(item->value);
  item->key = change->key;
  item->value = change->value;
  *change = StoreChange{};
}

// Gives back what prepare_change took, leaving the store untouched.
void discard_change(StoreChange *change) {
  KRVConfigHeap.release(change->key);
  KRVConfigHeap.release(change->value);
  if (change->new_item) KRVConfigHeap.release(change->item);
  if (change->new_group) {
    KRVConfigHeap.release(change->group->name);
    KRVConfigHeap.release(change->group);
  }
  *change = StoreChange{};
}
