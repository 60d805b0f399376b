#include <cstdlib>
#include <cstring>

#include "krvini_store.h"

KrvHeap KRVConfigHeap = {std::malloc, std::free};

// Puts the C library's malloc and free back in place.
void KRVConfigHeapReset() { KRVConfigHeap = {std::malloc, std::free}; }

// Returns a heap copy of text of exactly its length plus its zero.
char *KRVConfigCopyText(const char *text) {
  size_t size = strlen(text) + 1;
  char *copy = static_cast<char *>(KRVConfigHeap.alloc(size));
  if (copy) memcpy(copy, text, size);
  return copy;
}

// Returns a zeroed block from the store's heap.
void *KRVConfigZeroed(size_t size) {
  void *block = KRVConfigHeap.alloc(size);
  if (block) memset(block, 0, size);
  return block;
}
