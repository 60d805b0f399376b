#include "file_hold.h"

#if defined(_WIN32)
#include <windows.h>

// Opens the file with share mode 0.
HeldWithoutSharing::HeldWithoutSharing(const std::string &path) {
  handle_ = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Closes the handle.
HeldWithoutSharing::~HeldWithoutSharing() {
  if (held()) CloseHandle(handle_);
}

// Tells whether the open succeeded.
bool HeldWithoutSharing::held() const { return handle_ != INVALID_HANDLE_VALUE; }
#endif
