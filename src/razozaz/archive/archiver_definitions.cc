#include "archiver_definitions.h"

#include <cstring>

#include "krvini.h"
#include "text.h"

namespace {

// Reads signature byte k (0 to 3) of the definition into *value. A word
// that is no number still stores a value (0) and is compared as such; a
// key that stores nothing leaves the definition matching no file, so no
// value of another key is ever compared in its place.
bool read_signature_byte(const char *definition, int k, int32_t *value) {
  char key[8];
  if (!format_text(key, sizeof key, "AS%d", k + 1)) return false;
  constexpr int32_t kNothingStored = 1;
  *value = kNothingStored;
  int16_t status = GetConfigLong(definition, key, value);
  return status == kKrvOk || (status == kKrvNotNumber && *value == 0);
}

// Reads one template into text; a template that is missing or does not
// fit is none.
void read_template(const char *definition, const char *key, char *text) {
  if (GetConfigString(definition, key, text, kTextSize) != kKrvOk) text[0] = '\0';
}

// Reads the definition named by the value of entry key of Archivers into
// def, its name into a buffer of name_size bytes; false when the entry
// cannot be read.
bool read_definition(const char *key, size_t name_size, ArchiverDefinition *def) {
  *def = ArchiverDefinition{};
  if (name_size > sizeof def->name ||
      GetConfigString(kArchiversSection, key, def->name, static_cast<uint16_t>(name_size)) !=
          kKrvOk) {
    def->name[0] = '\0';
    return false;
  }
  def->signature_read = true;
  for (int k = 0; k < kSignatureKeys; ++k)
    if (!read_signature_byte(def->name, k, &def->AS[k])) def->signature_read = false;
  read_template(def->name, "Uncompress", def->Uncompress);
  read_template(def->name, "Compress", def->Compress);
  read_template(def->name, "Comment", def->Comment);
  return true;
}

}  // namespace

void read_archivers(ConfigInfo *info) {
  info->ArchiverCount = 0;
  for (int n = 1; n <= kMostArchivers; ++n) {
    char key[12];
    if (!format_text(key, sizeof key, "%d", n) ||
        !read_definition(key, kTextSize, &info->Archivers[n - 1]))
      break;
    info->ArchiverCount = n;
  }
  char key[4];
  // The packing archiver's name has the room it always had.
  if (!format_text(key, sizeof key, "%d", static_cast<int>(info->NNLArchiver)) ||
      !read_definition(key, kPackerNameSize, &info->Packer))
    info->Packer = ArchiverDefinition{};
}
