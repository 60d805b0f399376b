// Packing the new list into the configured archive.
#pragma once

// Packs the list at path list into the archive CI.NewNodeListArchiveName with the
// "Compress" command of the archiver numbered CI.NNLArchiver, then gives it
// the comment file CI.NNLCommentFile, if set, with the "Comment" command.
// True when the archive was made: false, after a status line saying why,
// when an existing archive is to be kept, there is no list, the archiver
// or its command is not defined, or the command left no archive.
bool ArchiveNewNodeList(const char *list);
