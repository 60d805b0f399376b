/*
 * Two independent conversions to UTF-8 that share no state: the first goes through UTF-16 with
 * Windows calls and elsewhere passes bytes through, while the second decodes UTF-16 by hand and so
 * works alike on every system.
 */
#include "file_text.h"

#if defined(_WIN32)
#include <windows.h>
#endif

// Reads the bytes in the code page the utility writes files in, and makes
// each CR LF a line feed again.
std::string text_from_file_form(const std::string &bytes) {
#if defined(_WIN32)
  // GetConsoleOutputCP gives 0 when the process has no console; the OEM code page then stands in.
  UINT code_page = GetConsoleOutputCP() != 0 ? GetConsoleOutputCP() : GetOEMCP();
  std::string lines;
  for (size_t i = 0; i < bytes.size(); ++i)
    if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) lines += bytes[i];
  // MultiByteToWideChar rejects a length of 0, so empty text returns here.
  if (lines.empty()) return lines;
  // The first call only measures; with an explicit length, no terminating null is counted.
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

// Decodes UTF-16 little-endian after its mark into UTF-8.
std::string text_from_log(const std::string &bytes) {
  if (bytes.size() < 2 || bytes.compare(0, 2, "\xFF\xFE") != 0) return bytes;
  std::string text;
  // Starts past the mark; an odd last byte is ignored.
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    unsigned long code = static_cast<unsigned char>(bytes[i]) |
                         static_cast<unsigned long>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    if (code >= 0xD800 && code <= 0xDBFF && i + 3 < bytes.size()) {
      unsigned long low = static_cast<unsigned char>(bytes[i + 2]) |
                          static_cast<unsigned long>(static_cast<unsigned char>(bytes[i + 3])) << 8;
      // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    // Drops every CR, even one without a line feed after it, unlike text_from_file_form.
    if (code == '\r') continue;
    if (code < 0x80) {
      text += static_cast<char>(code);
    } else if (code < 0x800) {
      // For example, 0xE9 becomes C3 A9.
      text += static_cast<char>(0xC0 | code >> 6);
      text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      text += static_cast<char>(0xE0 | code >> 12);
      text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      text += static_cast<char>(0xF0 | code >> 18);
      text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return text;
}
