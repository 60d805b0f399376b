// Directory search for regular files by a DOS wildcard pattern.
#pragma once

#include "path_size.h"

struct PlatDirList;

// One search in progress; name holds the match, without directory.
struct PlatFind {
  char name[256];
  PlatDirList *dir;
  char pattern[256];        // the name part of the pattern
  char dir_path[kPlatPathSize];  // the directory searched, found case-blind
  bool every_kind;          // entries of every kind match, not regular files only
};

// Starts a search for regular files (no directories, no names starting
// with '.', none marked hidden or system) matching pattern, a directory
// and a DOS wildcard name ("BASE.*" matches BASE with any extension or
// none), case-blind. 0 and the first match in f->name, or -1 when nothing
// matches (f is then closed already).
int plat_find_first(const char *pattern, PlatFind *f);

// Starts a search as plat_find_first does, but for entries of every kind:
// links, directories, pipes and devices match too (names starting with
// '.' still do not), so that a caller can name what it passes over.
int plat_find_first_entry(const char *pattern, PlatFind *f);

// Moves to the next match; 0, or -1 when there is none (f is then closed).
int plat_find_next(PlatFind *f);

// Ends a search early; harmless on a search that has ended.
void plat_find_close(PlatFind *f);
