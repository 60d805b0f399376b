// Paths and names: native form, case-blind resolution, file part.
#pragma once

#include <cstddef>

// The platform's directory separator.
#if defined(_WIN32)
constexpr char kPlatSeparator = '\\';
#else
constexpr char kPlatSeparator = '/';
#endif

// Tells whether c separates directories; both '/' and '\' do.
bool plat_is_separator(char c);

// Turns every separator of path, '/' or '\', into the native one, in place.
void plat_native_path(char *path);

// Writes into out the native path of an existing file or directory that
// matches path without regard to case, component by component; where
// nothing matches, the rest of the path is written as given (where the
// file system finds names case-blind itself, all of it). False when the
// result does not fit out.
bool plat_resolve(const char *path, char *out, size_t size);

// Writes the last component of path (file name and extension) into out;
// false when it does not fit.
bool plat_file_part(const char *path, char *out, size_t size);

// Writes the directory part of path, with its final separator, into out
// (empty for a bare name); false when it does not fit.
bool plat_dir_part(const char *path, char *out, size_t size);

// Tells whether two paths name one file (same device and file number).
bool plat_same_file(const char *a, const char *b);

// Tells whether a and b name one file: the same text without regard to
// case (so that a missing file is still itself), or one file on the disk.
bool plat_same_path(const char *a, const char *b);

// Tells whether two directory settings name one directory, an empty one
// standing for the current directory.
bool plat_same_directory(const char *a, const char *b);

// Writes into out the absolute form of path: path itself when it starts
// with a separator, else the current directory, a separator and path.
// False when the current directory cannot be read or the result does not
// fit out.
bool plat_absolute_path(const char *path, char *out, size_t size);
