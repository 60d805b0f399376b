// An "archiver" that every command interpreter has: its copy command (cp
// under /bin/sh, copy under cmd.exe). It proves the command path of the
// archive stages where the real archivers do not run, as under wine.
#pragma once

#include <string>

#include "shell.h"

// The copy command of the interpreter here, taking ^s to ^d.
inline std::string copy_command() {
  return kPlatShell == kShellCmd ? "copy /y ^s ^d >NUL" : "cp ^s ^d";
}

// The settings of one archiver COPY, entry 1 of [Archivers], that knows its
// files by the four bytes id (as the settings write them, "67,80,89,33")
// and both unpacks and packs by copying.
inline std::string copy_archiver(const std::string &id) {
  std::string bytes[4];
  size_t at = 0;
  for (std::string &b : bytes) {
    size_t comma = id.find(',', at);
    b = id.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    at = comma == std::string::npos ? id.size() : comma + 1;
  }
  return "[Archivers]\n1=COPY\n[COPY]\nAS1=" + bytes[0] + "\nAS2=" + bytes[1] + "\nAS3=" +
         bytes[2] + "\nAS4=" + bytes[3] + "\nUncompress=" + copy_command() +
         "\nCompress=" + copy_command() + "\n";
}
