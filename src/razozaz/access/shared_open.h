// Opening files that other programs may be using, and copying files.
#pragma once

#include <cstdint>

#include "file.h"

// Waits, at most time_out seconds (0 or less: no limit), while file_name
// exists but is not accessible for open_mode as a file that another
// program holds (or one marked read-only, for writing) is not, then opens
// it with sharing access_mode. A missing file is never waited for: a read
// mode gives null at once, a write mode creates it; nor is one that the
// system refuses this user, which gives null at once. A wait begins with a
// line naming the file. Null, with errno saying why, when the file was not
// opened.
PlatFile *g_open(const char *file_name, const char *open_mode, int access_mode,
                 int32_t time_out);

// Opens file_name as every list, nodediff and archive is opened: with
// g_open, sharing deny none and the wait of the settings' SharedFileTimeOut
// (time_out seconds; 0 or less: no limit).
PlatFile *open_shared(const char *file_name, const char *open_mode, int32_t time_out);

// Copying, declared beside the opens it is made of.
#include "copy_file.h"

// Prints, on a line of its own, the system's reason for a failed file
// operation: error_number as errno gave it.
void print_reason(int error_number);

// Says that path was put in place but the disk did not confirm its
// directory's sync, with the system's reason: a power cut may still bring
// back what path held before.
void print_unsynced(const char *path, int error_number);
