// The command lines of an archiver definition.
#pragma once

#include "template.h"

// Reads the template key ("Uncompress", "Compress" or "Comment") of the
// definition archiver and builds its command line into line (255 bytes)
// as build_command does; kCommandNoTemplate when the template cannot be
// read. A command line that does not fit is reported with a status line.
CommandBuild archiver_command(const char *archiver, const char *key,
                              const char *first_mark, const char *first_value,
                              const char *second_mark, const char *second_value,
                              char *line);
