// The settings file of the run: "razozaz.ini" in the current directory,
// or the file named on the command line. Every stage that loads the INI
// store loads this one file.
#pragma once

// The path of the settings file.
const char *settings_file();

// Makes path the settings file; false, with the file unchanged, when the
// path does not fit a 255-byte buffer.
bool set_settings_file(const char *path);
