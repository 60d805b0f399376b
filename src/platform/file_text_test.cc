#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#endif

#include <string>

#include "captured_stdout.h"
#include "console.h"
#include "os.h"

namespace {

// The bytes a text file holds for "■ done.\nnaïve\n" here: on Windows CR
// LF, and ■ and ï as the bytes 0xFE and 0x8B of the OEM code pages of the
// US and Western Europe (437, 850), in which "type" shows them; on POSIX
// the UTF-8 text itself.
std::string expected_form() {
#if defined(_WIN32)
  UINT cp = GetConsoleOutputCP() != 0 ? GetConsoleOutputCP() : GetOEMCP();
  if (cp != 437 && cp != 850) return "";
  return "\xFE done.\r\nna\x8Bve\r\n";
#else
  return "\xE2\x96\xA0 done.\nna\xC3\xAFve\n";
#endif
}

TEST(FileTextTest, StatusLinesReachAFileInTheSystemsTextForm) {
  const std::string text = "\xE2\x96\xA0 done.\nna\xC3\xAFve\n";  // "■ done.", "naïve"
  const std::string form = expected_form();
  if (form.empty()) GTEST_SKIP() << "the OEM code page here is neither 437 nor 850";
  char out[64];
  long n = plat_os_file_text(text.data(), text.size(), out, sizeof out);
  ASSERT_EQ(static_cast<long>(form.size()), n);
  EXPECT_EQ(form, std::string(out, static_cast<size_t>(n)));
  EXPECT_EQ(-1, plat_os_file_text(text.data(), text.size(), out, form.size() - 1));

  // Standard output sent to a file gets the same bytes.
  CapturedStdout captured;
  plat_print("%s", text.c_str());
  EXPECT_EQ(form, captured.bytes());
}

TEST(FileTextTest, ACharacterTheCodePageLacksBecomesAQuestionMark) {
  if (kPlatShell != kShellCmd) {
    char out[16];
    EXPECT_EQ(4, plat_os_file_text("\xF0\x9F\x93\xA1", 4, out, sizeof out));  // kept as it is
    return;
  }
  char out[16];
  long n = plat_os_file_text("a\xF0\x9F\x93\xA1" "b\xE2\x82\xAC", 8, out, sizeof out);
  ASSERT_GE(n, 3);
  EXPECT_EQ("a?b", std::string(out, 3));  // the satellite dish is beyond every code page
}

}  // namespace
