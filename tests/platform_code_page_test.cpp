// Typed text and names between UTF-8 and the screen font's code page.
#include <gtest/gtest.h>

#include <string>

#include "platform/video/code_page.h"

namespace {

TEST(CodePage, TypedCharactersTakeTheFontsCodeOrNone) {
  const std::pair<char32_t, int> cases[] = {
      {U'A', 'A'},     {U' ', ' '},     {U'~', '~'},     {U'\u00E9', 0x82}, {U'\u00EB', 0x89}, {U'\u00FC', 0x81},
      {U'\u00F1', 0xA4}, {U'\u00E7', 0x87}, {U'\u00DF', 0xE1}, {U'\u00C7', 0x80}, {U'\u00B0', 0xF8},
      // None: control codes, DEL, the no-break space, and what the font lacks.
      {U'\t', -1}, {U'\x7F', -1}, {U'\u00A0', -1}, {U'\u20AC', -1}, {U'\u0151', -1}, {U'\u2603', -1},
      {U'\U0001F600', -1},
  };
  for (const auto& [c, code] : cases) EXPECT_EQ(codepage::TypedByte(c), code) << std::hex << static_cast<long>(c);
}

TEST(CodePage, NamesGoOverAndBackUnchanged) {
  const std::pair<std::string, std::string> names[] = {
      {"Ann", "Ann"},
      {"Zo\xC3\xAB", "Zo\x89"},
      {"\xC3\x87" "a\xC3\xB1" "a Stra\xC3\x9F" "e", "\x80" "a\xA4" "a Stra\xE1" "e"},
  };
  for (const auto& [utf8, bytes] : names) {
    std::string converted;
    ASSERT_TRUE(codepage::FromUtf8(utf8, converted)) << utf8;
    EXPECT_EQ(converted, bytes);
    EXPECT_EQ(codepage::ToUtf8(converted), utf8);
  }
}

TEST(CodePage, TextThatIsNotUtf8OrNotInTheFontIsRefused) {
  const char* refused[] = {
      "Zo\xEB",              // Latin-1, not UTF-8
      "\xC3",                // cut short
      "\xC0\xAB",            // overlong
      "\xED\xA0\x80",        // a surrogate
      "\xF4\x90\x80\x80",    // past Unicode
      "\xC3\x28",            // a lead byte without its continuation
      "Zo\xC3\xAB \xE2\x82\xAC",  // the euro sign: UTF-8, but not in the font
  };
  for (const char* text : refused) {
    std::string out;
    EXPECT_FALSE(codepage::FromUtf8(text, out)) << text;
  }
}

}  // namespace
