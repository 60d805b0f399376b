// Packing the new list into the configured archive.
#pragma once

#include "config_info.h"

// Packs the list at path list into the archive NewNodeListArchiveName of
// the settings with the "Compress" command of the archiver numbered
// NNLArchiver, then gives it the comment file NNLCommentFile, if set, with
// the "Comment" command.
// The new archive is made aside and replaces the old one only once both
// commands succeeded. True when the archive was made: false, after a
// status line saying why, with the old archive as it was, when an
// existing archive is to be kept, there is no list, the archiver or its
// command is not defined, a command failed, or it left no archive.
bool ArchiveNewNodeList(const ConfigInfo &settings, const char *list);
