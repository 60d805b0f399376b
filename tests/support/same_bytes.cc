#include "same_bytes.h"

#include <algorithm>

// How many bytes of each side the message shows from the first difference.
constexpr size_t kShown = 40;

// Finds the first differing byte and describes the two sides there.
testing::AssertionResult same_bytes(const char *actual_text, const char *expected_text,
                                    const std::string &actual, const std::string &expected) {
  if (actual == expected) return testing::AssertionSuccess();
  auto mismatch = std::mismatch(actual.begin(), actual.begin() + std::min(actual.size(), expected.size()),
                                expected.begin());
  size_t at = static_cast<size_t>(mismatch.first - actual.begin());
  size_t line = 1 + static_cast<size_t>(std::count(actual.begin(), actual.begin() + at, '\n'));
  return testing::AssertionFailure()
         << actual_text << " and " << expected_text << " differ first at byte " << at
         << " (line " << line << "); sizes " << actual.size() << " and " << expected.size()
         << "\n  " << actual_text << " from there: "
         << testing::PrintToString(actual.substr(at, kShown)) << "\n  " << expected_text
         << " from there: " << testing::PrintToString(expected.substr(at, kShown));
}
