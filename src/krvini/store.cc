#include "krvini_store.h"
#include "text.h"

ConfigFileInfo *hiddenKRVMCI = nullptr;

// Reverses a chain in place, so that it can be released later ones first
// without recursion however long it is.
template <typename Node>
static Node *reversed(Node *first) {
  Node *done = nullptr;
  while (first) {
    Node *next = first->next;
    first->next = done;
    done = first;
    first = next;
  }
  return done;
}

// Releases a chain of items, the later ones first.
void KRVConfigFreeItem(ConfigItem **item) {
  ConfigItem *node = reversed(*item);
  *item = nullptr;
  while (node) {
    ConfigItem *earlier = node->next;
    node->next = nullptr;
    KRVConfigHeap.release(node->value);
    node->value = nullptr;
    KRVConfigHeap.release(node->key);
    node->key = nullptr;
    KRVConfigHeap.release(node);
    node = earlier;
  }
}

// Releases a chain of sections with their items, the later ones first.
void KRVConfigFreeGroup(ConfigGroup **group) {
  ConfigGroup *node = reversed(*group);
  *group = nullptr;
  while (node) {
    ConfigGroup *earlier = node->next;
    node->next = nullptr;
    KRVConfigFreeItem(&node->first_item);
    KRVConfigHeap.release(node->name);
    node->name = nullptr;
    KRVConfigHeap.release(node);
    node = earlier;
  }
}

// Releases the loaded file, if any.
int16_t CloseConfigFile() {
  if (!hiddenKRVMCI) return kKrvOk;
  KRVConfigFreeGroup(&hiddenKRVMCI->first_group);
  KRVConfigHeap.release(hiddenKRVMCI->file_name);
  hiddenKRVMCI->file_name = nullptr;
  KRVConfigHeap.release(hiddenKRVMCI);
  hiddenKRVMCI = nullptr;
  return kKrvOk;
}

// Finds the first section named group, case-blind.
ConfigGroup *KRVConfigFindGroup(const char *group) {
  if (!hiddenKRVMCI) return nullptr;
  for (ConfigGroup *g = hiddenKRVMCI->first_group; g; g = g->next)
    if (equal_nocase(g->name, group)) return g;
  return nullptr;
}

// Finds the first item of a section with key key, case-blind.
ConfigItem *KRVConfigFindItem(ConfigGroup *in, const char *key) {
  for (ConfigItem *i = in->first_item; i; i = i->next)
    if (equal_nocase(i->key, key)) return i;
  return nullptr;
}
