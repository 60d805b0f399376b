// A file held open by the test as another Windows program may hold it:
// without sharing, so that no one else can open it meanwhile. POSIX has no
// such sharing modes, so this exists on Windows only.
#pragma once

#if defined(_WIN32)
#include <string>

class HeldWithoutSharing {
 public:
  // Opens path for reading and writing, sharing nothing.
  explicit HeldWithoutSharing(const std::string &path);
  // Lets the file go.
  ~HeldWithoutSharing();
  HeldWithoutSharing(const HeldWithoutSharing &) = delete;
  HeldWithoutSharing &operator=(const HeldWithoutSharing &) = delete;

  // Tells whether the file is held.
  bool held() const;

 private:
  void *handle_;
};
#endif
