// Naming the archiver that made a file, from the file's first four bytes.
#pragma once

// Writes into archiver_name (255 bytes) the name of the first definition
// listed in section Archivers (keys 1, 2, 3, ... up to the first missing
// one) whose signature bytes AS1 to AS4 match the first four bytes of
// file_name; -1 matches any byte. Empty text when the file cannot be opened
// or nothing matches. The INI store must hold the settings file.
void check_file_type(const char *file_name, char *archiver_name);
