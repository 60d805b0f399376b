#include "file_text.h"

#if defined(_WIN32)
#include <windows.h>
#endif

// Reads the bytes in the code page the utility writes files in, and makes
// each CR LF a line feed again.
std::string text_from_file_form(const std::string &bytes) {
#if defined(_WIN32)
  UINT code_page = GetConsoleOutputCP() != 0 ? GetConsoleOutputCP() : GetOEMCP();
  std::string lines;
  for (size_t i = 0; i < bytes.size(); ++i)
    if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) lines += bytes[i];
  if (lines.empty()) return lines;
  int n = MultiByteToWideChar(code_page, 0, lines.data(), static_cast<int>(lines.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  MultiByteToWideChar(code_page, 0, lines.data(), static_cast<int>(lines.size()), &wide[0], n);
  int m = WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(m > 0 ? m : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, &text[0], m, nullptr, nullptr);
  return text;
#else
  return bytes;
#endif
}
