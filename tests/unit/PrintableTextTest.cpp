/*
 * Checks how printable rewrites text before it reaches a terminal, and that quoted gives the same
 * result between double quotes. Each table entry is one named case, from plain text through
 * control bytes to broken UTF-8, and both functions are run on it.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "PrintableText.hpp"

namespace {

struct Shown {
    const char* name;
    std::string text;
    std::string printable;
};

// Prints the name alone, so the raw control bytes in text stay out of the test output.
void PrintTo(const Shown& shown, std::ostream* out) {
    *out << shown.name;
}

}  // namespace

class PrintableText : public testing::TestWithParam<Shown> {};

TEST_P(PrintableText, EscapesWhatCouldDriveTheTerminalAndKeepsLetters) {
    EXPECT_EQ(printable(GetParam().text), GetParam().printable);
    EXPECT_EQ(quoted(GetParam().text), "\"" + GetParam().printable + "\"");
}

// Well-formed UTF-8 stays unless it encodes a control: c2 9f is escaped, c2 a0 is kept. A sequence
// cut short is escaped byte by byte, and the letter after it is kept. Some literals are split
// because a hexadecimal escape would take in a following digit or a letter from a to f. The
// explicit length 7 carries the zero byte into the string, where a plain literal would end before
// it.
INSTANTIATE_TEST_SUITE_P(
    Table, PrintableText,
    testing::Values(Shown{"Empty", "", ""}, Shown{"Plain", ":0.1 --x=y", ":0.1 --x=y"},
                    Shown{"QuotesAndBackslashes", "a\"b\\c", "a\\\"b\\\\c"},
                    Shown{"LineBreakAndTab", "a\nb\tc", "a\\nb\\tc"},
                    // Two hexadecimal digits, whatever the byte.
                    Shown{"C0Controls", std::string("\x01\x1b[2J\r\0", 7),
                          "\\x01\\x1b[2J\\x0d\\x00"},
                    Shown{"Delete", "a\x7f", "a\\x7f"},
                    // On a terminal that does not decode UTF-8, each of them is a C1 control: 0x9d
                    // starts an operating system command, 0x9c ends it, 0x9b is CSI.
                    Shown{"C1ControlsAsBytes",
                          "\x9d"
                          "2;title\x9c\x80\x9f\x9b",
                          "\\x9d2;title\\x9c\\x80\\x9f\\x9b"},
                    Shown{"C1ControlsInUtf8",
                          "\xc2\x9d"
                          "2;title\xc2\x9c\xc2\x80\xc2\x9f",
                          "\\xc2\\x9d2;title\\xc2\\x9c\\xc2\\x80\\xc2\\x9f"},
                    Shown{"LettersStay", "é ü 中 \xc2\xa0 \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf",
                          "é ü 中 \xc2\xa0 \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf"},
                    Shown{"TruncatedAtTheEnd", "ab\xe4\xb8", "ab\\xe4\\xb8"},
                    Shown{"TruncatedBeforeALetter",
                          "\xe4\xb8"
                          "a\xc3",
                          "\\xe4\\xb8a\\xc3"},
                    Shown{"StrayContinuationBytes", "\xa9\xbf", "\\xa9\\xbf"},
                    Shown{"Latin1", "caf\xe9", "caf\\xe9"},
                    // An overlong ESC, a surrogate, and a code point past U+10FFFF.
                    Shown{"IllFormed", "\xc0\x9b \xed\xa0\x80 \xf4\x90\x80\x80",
                          "\\xc0\\x9b \\xed\\xa0\\x80 \\xf4\\x90\\x80\\x80"}),
    [](const auto& info) { return std::string(info.param.name); });
