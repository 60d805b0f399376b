#include "identify.h"

#include <cstddef>
#include <cstdint>

#include "file.h"
#include "file_owner.h"
#include "shared_open.h"

namespace {

// Bytes of a file that identify its archiver.
constexpr size_t kSignatureSize = kSignatureKeys;

// The AS value that matches any byte, or a position past a short file's end.
constexpr int32_t kAnyByte = -1;

// Tells whether the signature of definition matches the got bytes of
// header; positions past a short file's end match only -1.
bool signature_matches(const ArchiverDefinition &definition, const unsigned char *header,
                       size_t got) {
  if (!definition.signature_read) return false;
  for (size_t k = 0; k < kSignatureSize; ++k) {
    int32_t value = definition.AS[k];
    if (value == kAnyByte) continue;
    if (k >= got || (static_cast<uint32_t>(value) & 0xFFu) != header[k]) return false;
  }
  return true;
}

}  // namespace

// The lowest listed number that matches wins.
const ArchiverDefinition *check_file_type(const ConfigInfo &settings, const char *file_name) {
  unsigned char file_header[kSignatureSize];
  size_t got = 0;
  {
    PlatReader file(open_shared(file_name, "rb", settings.SharedFileTimeOut));
    if (!file) return nullptr;
    got = plat_read(file.get(), file_header, sizeof file_header);
  }
  for (int n = 0; n < settings.ArchiverCount; ++n)
    if (signature_matches(settings.Archivers[n], file_header, got)) return &settings.Archivers[n];
  return nullptr;
}
