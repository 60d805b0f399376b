/*
 * Checks the text helpers at their edges: the longest text that fits, the first that does not, and
 * bytes next to the letters.
 */
#include "text.h"

#include <gtest/gtest.h>

TEST(CopyText, FitsUpToSizeMinusOne) {
  char buf[5];
  EXPECT_TRUE(copy_text(buf, sizeof buf, "abcd"));
  EXPECT_STREQ("abcd", buf);
  EXPECT_FALSE(copy_text(buf, sizeof buf, "abcde"));
  EXPECT_STREQ("", buf);
}

TEST(FormatText, RefusesWhatDoesNotFit) {
  char buf[8];
  EXPECT_TRUE(format_text(buf, sizeof buf, "%s.%i", "ND", 126));
  EXPECT_STREQ("ND.126", buf);
  EXPECT_FALSE(format_text(buf, sizeof buf, "%s.%i", "NODEDIFF", 126));
  EXPECT_STREQ("", buf);
}

TEST(EqualNocase, OnlyAsciiLettersFold) {
  EXPECT_TRUE(equal_nocase("NodeList.126", "NODELIST.126"));
  EXPECT_FALSE(equal_nocase("NODELIST", "NODELIST1"));
  // "[" and "{" lie 32 apart, just as "A" and "a" do, so folding by that bit alone would wrongly
  // match them.
  EXPECT_FALSE(equal_nocase("a[", "A{"));
  EXPECT_TRUE(equal_nocase("", ""));
}
