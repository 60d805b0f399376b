// Comparing large texts: a difference is reported by where it starts, not
// by GoogleTest's line diff of the whole, which on texts of tens of
// thousands of lines takes minutes and gigabytes.
#pragma once

#include <gtest/gtest.h>

#include <string>

// Passes when actual holds exactly the bytes of expected; else says at
// which byte (and line) they first differ, the two sizes, and a few bytes
// of each from there. For EXPECT_PRED_FORMAT2.
testing::AssertionResult same_bytes(const char *actual_text, const char *expected_text,
                                    const std::string &actual, const std::string &expected);

#define EXPECT_SAME_BYTES(actual, expected) EXPECT_PRED_FORMAT2(same_bytes, actual, expected)
