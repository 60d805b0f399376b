#include "identify.h"

#include <cstddef>
#include <cstdint>

#include "config_info.h"
#include "file.h"
#include "file_owner.h"
#include "krvini.h"
#include "shared_open.h"
#include "text.h"

namespace {

// Bytes of a file that identify its archiver.
constexpr size_t kSignatureSize = 4;

// The AS value that matches any byte, or a position past a short file's end.
constexpr int32_t kAnyByte = -1;

// Reads signature byte k (0 to 3) of definition into value. A word that is
// no number still stores a value (0) and is compared as such; a key that
// stores nothing makes the caller reject the definition, so no value of an
// earlier key is ever compared in its place.
bool read_signature_byte(const char *definition, size_t k, int32_t *value) {
  char key[8];
  if (!format_text(key, sizeof key, "AS%zu", k + 1)) return false;
  constexpr int32_t kNothingStored = 1;
  *value = kNothingStored;
  int16_t status = GetConfigLong(definition, key, value);
  return status == kKrvOk || (status == kKrvNotNumber && *value == 0);
}

// Tells whether the signature of definition matches the got bytes of
// header; positions past a short file's end match only -1.
bool signature_matches(const char *definition, const unsigned char *header,
                       size_t got) {
  for (size_t k = 0; k < kSignatureSize; ++k) {
    int32_t value;
    if (!read_signature_byte(definition, k, &value)) return false;
    if (value == kAnyByte) continue;
    if (k >= got || (static_cast<uint32_t>(value) & 0xFFu) != header[k]) return false;
  }
  return true;
}

}  // namespace

// Names the archiver of file_name; the lowest listed number that matches wins.
void check_file_type(const char *file_name, char *archiver_name) {
  archiver_name[0] = '\0';
  unsigned char file_header[kSignatureSize];
  size_t got = 0;
  {
    PlatReader file(open_shared(file_name, "rb"));
    if (!file) return;
    got = plat_read(file.get(), file_header, sizeof file_header);
  }
  for (int n = 1;; ++n) {
    char key[12];
    if (!format_text(key, sizeof key, "%d", n) ||
        GetConfigString("Archivers", key, archiver_name, kTextSize) != kKrvOk) {
      archiver_name[0] = '\0';
      return;
    }
    if (signature_matches(archiver_name, file_header, got)) return;
  }
}
