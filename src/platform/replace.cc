#include "replace.h"

#include <cerrno>
#include <cstring>

#include "file_owner.h"
#include "file_stream.h"
#include "fs.h"
#include "path.h"
#include "text.h"

// Writes into native the directory of path as the system names it: a
// setting may write it with backslashes or in other letters. False, with
// errno ENAMETOOLONG, when it does not fit.
static bool native_dir_of(const char *path, char *native, size_t size) {
  char dir[kPlatPathSize];
  if (!plat_dir_part(path, dir, sizeof dir) ||
      !plat_resolve(dir[0] == '\0' ? "." : dir, native, size)) {
    errno = ENAMETOOLONG;
    return false;
  }
  return true;
}

// Renames and syncs the directory the new name is in.
PlatRenamed plat_rename_synced(const char *from, const char *to) {
  if (plat_rename(from, to) != 0) return kRenameFailed;
  char native[kPlatPathSize];
  if (!native_dir_of(to, native, sizeof native)) return kRenamedUnsynced;
  return plat_disk.sync_dir(native) == 0 ? kRenamedSynced : kRenamedUnsynced;
}

// Opens the file for writing, as Windows syncs only such a handle, and
// leaves its bytes alone.
bool plat_sync_file(const char *path) {
  PlatFile *f = plat_open(path, "r+bn");
  if (f == nullptr) return false;
  bool synced = plat_sync(f) == 0;
  int reason = errno;
  if (plat_close(f) != 0 && synced) {
    synced = false;
    reason = errno;
  }
  errno = reason;
  return synced;
}

// Creates the hidden file beside target.
bool plat_replace_begin(PlatReplace *r, const char *target, const char *mode) {
  r->unsynced = false;
  r->file = plat_open_temp_beside(target, mode, r->temp, sizeof r->temp);
  if (r->file == nullptr) r->temp[0] = '\0';
  return r->file != nullptr;
}

// Creates the work file under its own name.
bool plat_replace_open(PlatReplace *r, const char *path, const char *mode) {
  r->file = nullptr;
  r->temp[0] = '\0';
  r->unsynced = false;
  if (!copy_text(r->temp, sizeof r->temp, path)) return false;
  r->file = plat_open(path, mode);
  if (r->file == nullptr) r->temp[0] = '\0';
  return r->file != nullptr;
}

// Describes an open stream through its descriptor.
bool plat_stream_info(PlatFile *f, PlatFileInfo *info) {
  return f != nullptr && plat_disk.file_info(f->fd, info) == 0;
}

// The new file was made with what the umask allows; of that, only what the
// source allows too is kept.
bool plat_replace_mode_of(PlatReplace *r, const PlatFileInfo &from) {
  PlatFileInfo made;
  if (!plat_stream_info(r->file, &made)) return false;
  return plat_disk.set_mode(r->file->fd, made.mode & from.mode) == 0;
}

// Sets the change time of the closed hidden file.
bool plat_replace_time(PlatReplace *r, long long changed_ns) {
  return r->file == nullptr && r->temp[0] != '\0' &&
         plat_disk.set_times(r->temp, changed_ns) == 0;
}

// Syncs when asked and closes; a failure of either removes the file.
bool plat_replace_finish(PlatReplace *r, bool sync) {
  bool ok = r->file != nullptr && !plat_error(r->file);
  if (ok && sync && plat_sync(r->file) != 0) ok = false;
  if (r->file != nullptr && plat_close(r->file) != 0) ok = false;
  r->file = nullptr;
  if (!ok) plat_replace_abandon(r);
  return ok;
}

// Closes and removes whatever of the replacement is left; errno keeps
// the reason of the failure that led here.
void plat_replace_abandon(PlatReplace *r) {
  int reason = errno;
  if (r->file != nullptr) plat_close(r->file);
  r->file = nullptr;
  if (r->temp[0] != '\0') plat_remove(r->temp);
  r->temp[0] = '\0';
  errno = reason;
}

// Copies every byte of from into the open file to; false on any error.
static bool copy_bytes(const char *from, PlatFile *to) {
  PlatReader source(plat_open(from, "rb"));
  if (!source) return false;
  char block[4096];
  bool ok = true;
  size_t n;
  while (ok && (n = plat_read(source.get(), block, sizeof block)) > 0)
    ok = plat_write(to, block, n) == n;
  return ok && !plat_error(source.get());
}

// Puts from in place of name by way of a copy beside name, as a rename
// between two file systems cannot.
static PlatRenamed replace_through_copy(const char *from, const char *name) {
  PlatReplace beside;
  if (!plat_replace_begin(&beside, name, "wb")) return kRenameFailed;
  if (!copy_bytes(from, beside.file)) {
    plat_replace_abandon(&beside);
    return kRenameFailed;
  }
  if (!plat_replace_finish(&beside, true)) return kRenameFailed;
  PlatRenamed renamed = plat_rename_synced(beside.temp, name);
  if (renamed == kRenameFailed) plat_replace_abandon(&beside);
  return renamed;
}

// Renames the hidden file over name, or copies it across file systems and
// then removes it.
bool plat_replace_commit(PlatReplace *r, const char *name) {
  r->unsynced = false;
  if (r->file != nullptr || r->temp[0] == '\0') {
    plat_replace_abandon(r);
    return false;
  }
  PlatRenamed renamed = plat_rename_synced(r->temp, name);
  if (renamed != kRenameFailed) r->temp[0] = '\0';
  if (renamed == kRenameFailed && errno == EXDEV) renamed = replace_through_copy(r->temp, name);
  r->unsynced = renamed == kRenamedUnsynced;
  plat_replace_abandon(r);
  return renamed == kRenamedSynced;
}

// Renames within the directory owed, or a first one, without its sync.
bool plat_replace_commit_owed(PlatReplace *r, const char *name, PlatOwedSync *owed) {
  char native[kPlatPathSize];
  bool owes = r->file == nullptr && r->temp[0] != '\0' && native_dir_of(name, native, sizeof native) &&
              (owed->dir[0] == '\0' || strcmp(owed->dir, native) == 0);
  if (!owes) return plat_replace_commit(r, name);
  r->unsynced = false;
  if (plat_rename(r->temp, name) != 0) {
    if (errno == EXDEV) return plat_replace_commit(r, name);
    plat_replace_abandon(r);
    return false;
  }
  r->temp[0] = '\0';
  if (owed->dir[0] != '\0') return true;
  if (copy_text(owed->named, sizeof owed->named, name) &&
      copy_text(owed->dir, sizeof owed->dir, native))
    return true;
  // Owed nothing that can be named: synced at once.
  owed->dir[0] = '\0';
  r->unsynced = plat_disk.sync_dir(native) != 0;
  return !r->unsynced;
}

// Pays the one sync that the renames owe.
bool plat_pay_sync(PlatOwedSync *owed) {
  if (owed->dir[0] == '\0') return true;
  bool synced = plat_disk.sync_dir(owed->dir) == 0;
  owed->dir[0] = '\0';
  return synced;
}
