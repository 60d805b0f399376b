// Packing the new list into the configured archive.
#pragma once

#include "config_info.h"

// A new archive made aside, not yet in place.
struct PackedArchive {
  char scratch[kTextSize];  // the scratch directory it is in; empty: none
  char aside[kTextSize];    // its path there
};

// Packs the list at path list, as ArchiveNewNodeList does, into a new
// archive in a scratch directory beside NewNodeListArchiveName, which is
// not touched yet, and syncs it; true when it was made and synced, else
// false after a status line, with nothing left aside.
bool pack_aside(const ConfigInfo &settings, const char *list, PackedArchive *packed);

// Renames the archive made aside over NewNodeListArchiveName and syncs its
// directory, then clears the scratch directory. False, after a status
// line with the system's reason, when the rename failed (the old archive
// stays as it was) or the sync did (the new archive is in place).
bool install_packed(const ConfigInfo &settings, PackedArchive *packed);

// Removes the archive made aside with its scratch directory.
void drop_packed(PackedArchive *packed);

// Packs the list at path list into the archive NewNodeListArchiveName of
// the settings with the "Compress" command of the archiver numbered
// NNLArchiver, then gives it the comment file NNLCommentFile, if set, with
// the "Comment" command.
// The new archive is made aside and replaces the old one only once both
// commands succeeded and it is synced. True when the archive was made:
// false, after a status line saying why, with the old archive as it was,
// when an existing archive is to be kept, there is no list, the archiver
// or its command is not defined, a command failed, it left no archive, or
// the archive could not be synced.
bool ArchiveNewNodeList(const ConfigInfo &settings, const char *list);
