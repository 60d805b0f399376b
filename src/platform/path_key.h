// The one name of a file, however its path was written: the key under
// which the record of a setup holds it.
#pragma once

#include <cstddef>

// Writes into out (size bytes) the key of path: its absolute form with
// "." and ".." taken out and each component in the letter case the disk
// gives it (where the file system finds names case-blind, as given), then,
// when it lies under the directory base (the settings file's directory;
// empty: the current one), the rest after that directory with '/'
// between components. So "in/X", "./in/X" and "/setup/in/X" are one key.
// False when the current directory cannot be read or the key does not fit.
bool plat_path_key(const char *path, const char *base, char *out, size_t size);

// Tells whether two keys name one file: the same text, without regard to
// case where the file system finds names so.
bool plat_same_key(const char *a, const char *b);
