// The temporary copy of the INI file that a save writes, and how it
// replaces the INI file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "replace.h"

// Writes into name the first of "TEMP0" to "TEMP9998" that names no file
// in the current directory; false when all are taken.
bool find_temp_name(char *name, size_t size);

// Puts the finished copy in place of the INI file ini by a rename, so
// that ini always exists. 1, or -10 when ini is read-only or cannot be
// replaced; the copy is gone afterwards either way.
int16_t replace_with_copy(PlatReplace *copy, const char *ini);
