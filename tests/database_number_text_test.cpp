// Numbers as the records and screens hold them: written with one leading
// blank, read by skipping blanks and taking the longest leading number.
#include <gtest/gtest.h>

#include "database/number_text.h"

namespace {

TEST(NumberText, WritesOneLeadingBlankAndTheShortestForm) {
  const std::pair<double, const char*> cases[] = {
      {57, " 57"},   {0, " 0"},     {150, " 150"},   {-2, "-2"},        {2.5, " 2.5"},
      {0.5, " .5"},  {-0.45, "-.45"}, {-1.75, "-1.75"}, {123456, " 123456"}, {4382, " 4382"}};
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(NumberText(value), text) << value;
    EXPECT_EQ(PlainNumberText(value), std::string(text).substr(text[0] == ' ' ? 1 : 0)) << value;
  }
  // A single-precision value prints as its own shortest digits, not the
  // double's expansion of it.
  EXPECT_EQ(NumberText(static_cast<float>(0.1)), " .1");
}

TEST(NumberText, ReadsTheLongestLeadingNumberAfterBlanks) {
  const std::pair<const char*, double> cases[] = {
      {" 57           ", 57}, {"3", 3},         {"  95 ", 95}, {"", 0},       {"   ", 0},
      {"abc", 0},             {"12ab", 12},     {" 0   ", 0},  {"095", 95},   {"-3", -3},
      {"+7", 7},              {"1.5kg", 1.5},   {".25", 0.25}, {"5.", 5},     {"-", 0},
      {"06", 6},              {" 1 2", 1},      {"150 ", 150}, {"1e3", 1}};
  for (const auto& [text, value] : cases) EXPECT_EQ(ParseNumber(text), value) << '"' << text << '"';
}

TEST(NumberText, TrimRemovesBlanksAtBothEnds) {
  EXPECT_EQ(Trim("  Ann Smith      "), "Ann Smith");
  EXPECT_EQ(Trim("               "), "");
  EXPECT_EQ(Trim(""), "");
  EXPECT_EQ(Trim("x"), "x");
}

}  // namespace
