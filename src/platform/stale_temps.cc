// Telling the hidden files that killed runs left behind from those of
// runs that still work.
#include <cstdlib>
#include <cstring>

#include "file.h"
#include "file_stream.h"
#include "os.h"

namespace {

// Reads the process number from a name made by plat_open_temp_beside
// (prefix, digits, '-', digits); 0 for any other name.
long temp_owner(const char *name) {
  size_t prefix = strlen(kPlatTempPrefix);
  if (strncmp(name, kPlatTempPrefix, prefix) != 0) return 0;
  const char *p = name + prefix;
  char *end = nullptr;
  long pid = strtol(p, &end, 10);
  if (end == p || *end != '-' || pid <= 0) return 0;
  const char *counter = end + 1;
  if (*counter == '\0') return 0;
  for (const char *c = counter; *c != '\0'; ++c)
    if (*c < '0' || *c > '9') return 0;
  return pid;
}

}  // namespace

// A name of this process's own is in use; one of a process that is gone
// was left behind.
bool plat_stale_temp_name(const char *name) {
  long pid = temp_owner(name);
  return pid != 0 && pid != plat_os_process_id() && plat_os_process_gone(pid);
}
