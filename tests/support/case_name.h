// Names for the cases of value-parameterised tests, so that GoogleTest
// and CTest show what each case tries instead of its bytes.
#pragma once

#include <gtest/gtest.h>

#include <string>

// A test name made from text: letters and digits are kept, '=' and ';'
// are spelled out, and every run of other characters becomes one '_'
// ("a text of 255 characters" gives "a_text_of_255_characters"); an
// empty text gives "empty".
std::string case_name(const std::string &text);

// Name generator for INSTANTIATE_TEST_SUITE_P: case_name of what the
// case's PrintTo prints.
struct PrintedCaseName {
  template <class Case>
  std::string operator()(const testing::TestParamInfo<Case> &info) const {
    return case_name(testing::PrintToString(info.param));
  }
};
