// Shared pieces of the store's tests: a scratch directory to work in, a
// loaded INI text, and a heap that counts and can run out.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "disk.h"
#include "krvini.h"
#include "krvini_store.h"
#include "scratch.h"

// A heap that counts the blocks it holds and refuses every allocation
// after the first `allowed` ones (a negative count never refuses).
struct CountingHeap {
  static int live;
  static int allowed;

  static void *alloc(size_t size) {
    if (allowed == 0) return nullptr;
    if (allowed > 0) --allowed;
    void *block = std::malloc(size);
    if (block) ++live;
    return block;
  }
  static void release(void *block) {
    if (block) --live;
    std::free(block);
  }
  // Puts the counting heap in force, refusing after `allowed` blocks.
  static void install(int allowed_blocks) {
    live = 0;
    allowed = allowed_blocks;
    KRVConfigHeap = {alloc, release};
  }
};
inline int CountingHeap::live = 0;
inline int CountingHeap::allowed = -1;

// Each test works in a fresh directory of its own, where "TEMP<n>" names
// and INI files are made, and leaves the store and the platform as found.
class IniTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_.enter(); }
  void TearDown() override {
    CloseConfigFile();
    KRVConfigHeapReset();
    plat_disk_reset();
  }

  // Writes text (bytes as given) to name and loads it.
  int16_t load(const std::string &text, const std::string &name = "t.ini") {
    write_file(dir_.at(name), text);
    return OpenConfigFile(name.c_str());
  }

  // The value of key in group, or "status <n>" when the lookup fails.
  static std::string value(const char *group, const char *key, uint16_t size = 255) {
    std::string buffer(size, 'X');
    int16_t status = GetConfigString(group, key, buffer.data(), size);
    if (status != kKrvOk) return "status " + std::to_string(status);
    return buffer.c_str();
  }

  ScratchDir dir_;
};

// text with every LF written as CR LF, as the store writes files.
inline std::string crlf(const std::string &text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}
