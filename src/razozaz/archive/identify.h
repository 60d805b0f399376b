// Naming the archiver that made a file, from the file's first four bytes.
#pragma once

#include "config_info.h"

// The first of the definitions that section Archivers of the settings
// lists (keys 1, 2, 3, ... up to the first missing one) whose signature
// bytes AS1 to AS4 match the first four bytes of file_name; -1 matches any
// byte. Null when the file cannot be opened (waited for as the settings'
// SharedFileTimeOut says) or nothing matches.
const ArchiverDefinition *check_file_type(const ConfigInfo &settings, const char *file_name);
