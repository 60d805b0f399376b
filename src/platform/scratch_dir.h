// Private scratch directories: made fresh for one run inside a directory
// of the setup, for archivers to work in, and removed whole afterwards.
#pragma once

#include <cstddef>

// Makes the directory "razozaz-<purpose>.<process id>" in parent (empty:
// the current directory), for this user alone, and writes its path, with
// its final separator, into out. What runs that no longer run left under
// such a name, and what a former run of this process number left, is
// removed first. False when it cannot be made or the name does not fit.
bool plat_make_scratch_dir(const char *parent, const char *purpose, char *out, size_t size);

// Removes from parent (empty: the current directory) the scratch
// directories of purpose whose runs no longer run, as killed runs leave
// them, and one of this process's number, which a former run of the same
// number left; a run does so at its start whether or not it makes one
// itself, and never while its own of purpose is in use.
void plat_remove_stale_scratch(const char *parent, const char *purpose);

// Clears from dir (empty: the current directory), in one listing, what
// killed runs left there: the hidden files that plat_open_temp_beside made
// for processes that no longer run, and the scratch directories of each of
// the count purposes, as plat_remove_stale_scratch clears them.
void plat_remove_stale_work(const char *dir, const char *const *purposes, size_t count);

// Removes dir and everything in it; a link in it is removed itself, never
// followed. True when nothing of it is left.
bool plat_remove_tree(const char *dir);

// Writes the system's directory for short-lived files into out: TMPDIR
// (on Windows TEMP, then TMP), else /tmp (on Windows the current
// directory). False when the name does not fit.
bool plat_system_temp_dir(char *out, size_t size);
