// The INI loader and its lookups over arbitrary bytes: loading never
// crashes or leaks, every status is one the store defines, a lookup that
// fails leaves the caller's buffer alone, and one that succeeds fits it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_scratch.h"
#include "krvini.h"

namespace {

// Stops the run with a message: the fuzzer reports the input.
void fail(const char *what) {
  fprintf(stderr, "ini_fuzz: %s\n", what);
  abort();
}

// Looks key up in group with a buffer of size bytes and checks the outcome.
void check_string_lookup(const char *group, const char *key, uint16_t size) {
  char buffer[300];
  memset(buffer, '#', sizeof buffer);
  int16_t status = GetConfigString(group, key, buffer, size);
  if (status == kKrvOk) {
    if (strnlen(buffer, size) >= size) fail("value does not fit the buffer it was given");
    return;
  }
  if (status != kKrvNoKey && status != kKrvNoGroup && status != kKrvNoValue &&
      status != kKrvTooLong)
    fail("GetConfigString gave a status it does not define");
  for (size_t i = 0; i < sizeof buffer; ++i)
    if (buffer[i] != '#') fail("a failed lookup changed the buffer");
}

// Looks key up as a number and checks the outcome.
void check_number_lookup(const char *group, const char *key) {
  int32_t number = 12345;
  int16_t status = GetConfigLong(group, key, &number);
  if (status == kKrvOk) return;
  if (status == kKrvNotNumber) {
    if (number != 0 && number != 12345) fail("-8 left a number other than 0 or the old one");
    return;
  }
  if (status != kKrvNoKey && status != kKrvNoGroup && status != kKrvNoValue)
    fail("GetConfigLong gave a status it does not define");
  if (number != 12345) fail("a failed number lookup changed the number");
}

// Runs the lookups with a few buffer sizes, the edge ones included.
void check_lookups(const char *group, const char *key) {
  for (uint16_t size : {uint16_t{1}, uint16_t{5}, uint16_t{255}})
    check_string_lookup(group, key, size);
  check_number_lookup(group, key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const std::string path = fuzz_path("razozaz.ini");
  fuzz_write_file(path, data, size);
  int16_t status = OpenConfigFile(path.c_str());
  if (status != kKrvOk) {
    if (status != kKrvCannotOpen && status != kKrvNoMemory) fail("open gave an undefined status");
    if (hiddenKRVMCI != nullptr) fail("a failed open left a store loaded");
    return 0;
  }
  check_lookups("Options", "TempDirectory");
  check_lookups("options", "SHAREDFILETIMEOUT");
  // Names taken from the file itself reach the matching code paths.
  for (ConfigGroup *g = hiddenKRVMCI->first_group; g != nullptr; g = g->next) {
    check_lookups(g->name, "AS1");
    for (ConfigItem *item = g->first_item; item != nullptr; item = item->next)
      check_lookups(g->name, item->key);
  }
  CloseConfigFile();
  if (hiddenKRVMCI != nullptr) fail("close left a store loaded");
  check_lookups("Options", "TempDirectory");
  return 0;
}
