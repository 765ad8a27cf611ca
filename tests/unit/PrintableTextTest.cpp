#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "CaseNames.hpp"
#include "PrintableText.hpp"

namespace {

struct Shown {
    const char* name;
    std::string text;
    std::string printable;
};

using cases::operator<<;

std::string timesA(std::size_t count) {
    return std::string(count, 'a');
}

}  // namespace

class PrintableText : public testing::TestWithParam<Shown> {};

TEST_P(PrintableText, EscapesWhatCouldDriveTheTerminalAndKeepsLetters) {
    EXPECT_EQ(printable(GetParam().text), GetParam().printable);
    EXPECT_EQ(quoted(GetParam().text), "\"" + GetParam().printable + "\"");
}

INSTANTIATE_TEST_SUITE_P(
    Table, PrintableText,
    testing::Values(
        Shown{"Empty", "", ""}, Shown{"Plain", ":0.1 --x=y", ":0.1 --x=y"},
        Shown{"QuotesAndBackslashes", "a\"b\\c", "a\\\"b\\\\c"},
        Shown{"LineBreakAndTab", "a\nb\tc", "a\\nb\\tc"},
        // Two hexadecimal digits, whatever the byte.
        Shown{"C0Controls", std::string("\x01\x1b[2J\r\0", 7), "\\x01\\x1b[2J\\x0d\\x00"},
        // The last C0 control and DEL, beside the first and last printable bytes.
        Shown{"EdgesOfTheControls", "\x1f \x7e\x7f", "\\x1f ~\\x7f"},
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
        // With the first letters of two, three and four bytes: U+00A0, U+0800
        // and U+10000.
        Shown{"LettersStay",
              "é ü 中 \xc2\xa0 \xe0\xa0\x80 \xf0\x90\x80\x80 \xf0\x9f\x98\x80 "
              "\xf4\x8f\xbf\xbf",
              "é ü 中 \xc2\xa0 \xe0\xa0\x80 \xf0\x90\x80\x80 \xf0\x9f\x98\x80 "
              "\xf4\x8f\xbf\xbf"},
        Shown{"TruncatedAtTheEnd", "ab\xe4\xb8", "ab\\xe4\\xb8"},
        Shown{"TruncatedBeforeALetter",
              "\xe4\xb8"
              "a\xc3",
              "\\xe4\\xb8a\\xc3"},
        Shown{"StrayContinuationBytes", "\xa9\xbf", "\\xa9\\xbf"},
        Shown{"Latin1", "caf\xe9", "caf\\xe9"},
        // A third or fourth byte above 0xbf is no continuation byte, however well the
        // second began: the sequence before it is ill-formed, and the byte starts the
        // next letter, or none.
        Shown{"ThirdByteStartsTheNextLetter", "\xe4\xb8\xc3\xa9", "\\xe4\\xb8\xc3\xa9"},
        Shown{"FourthByteStartsTheNextLetter", "\xf0\x9f\x98\xc3\xa9", "\\xf0\\x9f\\x98\xc3\xa9"},
        Shown{"ThirdOfFourBytesStartsTheNextLetter", "\xf0\x9f\xc3\xa9\x80",
              "\\xf0\\x9f\xc3\xa9\\x80"},
        Shown{"LaterBytesThatStartNothing", "\xe4\xb8\xff \xf0\x9f\x98\xc0",
              "\\xe4\\xb8\\xff \\xf0\\x9f\\x98\\xc0"},
        // An overlong ESC, a surrogate, and a code point past U+10FFFF.
        Shown{"IllFormed", "\xc0\x9b \xed\xa0\x80 \xf4\x90\x80\x80",
              "\\xc0\\x9b \\xed\\xa0\\x80 \\xf4\\x90\\x80\\x80"},
        // U+0000 and U+07FF in three bytes, where two or one would do.
        Shown{"OverlongInThreeBytes", "\xe0\x80\x80 \xe0\x9f\xbf",
              "\\xe0\\x80\\x80 \\xe0\\x9f\\xbf"},
        // U+0000 and U+FFFF in four bytes.
        Shown{"OverlongInFourBytes", "\xf0\x80\x80\x80 \xf0\x8f\xbf\xbf",
              "\\xf0\\x80\\x80\\x80 \\xf0\\x8f\\xbf\\xbf"},
        // The leads of four bytes past U+10FFFF, which UTF-8 once allowed.
        Shown{"LeadsPastTheLastCodePoint", "\xf5\x80\x80\x80 \xf7\xbf\xbf\xbf",
              "\\xf5\\x80\\x80\\x80 \\xf7\\xbf\\xbf\\xbf"},
        // The direction controls and the invisible format characters, the first
        // and the last of each range: a right-to-left override (U+202E) makes the
        // rest of a line read backwards.
        Shown{"ArabicLetterMark",
              "a\xd8\x9c"
              "b",
              "a\\xd8\\x9cb"},
        Shown{"ZeroWidthSpaceToRightToLeftMark", "\xe2\x80\x8b \xe2\x80\x8f",
              "\\xe2\\x80\\x8b \\xe2\\x80\\x8f"},
        Shown{"LineSeparatorToRightToLeftOverride", "\xe2\x80\xa8 \xe2\x80\xae",
              "\\xe2\\x80\\xa8 \\xe2\\x80\\xae"},
        Shown{"WordJoinerToInvisiblePlus", "\xe2\x81\xa0 \xe2\x81\xa4",
              "\\xe2\\x81\\xa0 \\xe2\\x81\\xa4"},
        Shown{"DirectionIsolates", "\xe2\x81\xa6 \xe2\x81\xa9", "\\xe2\\x81\\xa6 \\xe2\\x81\\xa9"},
        // Every code point of each range, its middle too: the paragraph separator
        // (U+2029), the embeddings and the invisible operators are as dangerous as
        // the edges.
        Shown{"EveryZeroWidthCharacterAndDirectionMark",
              "\xe2\x80\x8b \xe2\x80\x8c \xe2\x80\x8d \xe2\x80\x8e \xe2\x80\x8f",
              "\\xe2\\x80\\x8b \\xe2\\x80\\x8c \\xe2\\x80\\x8d \\xe2\\x80\\x8e \\xe2\\x80\\x8f"},
        Shown{"LineAndParagraphSeparators", "\xe2\x80\xa8 \xe2\x80\xa9",
              "\\xe2\\x80\\xa8 \\xe2\\x80\\xa9"},
        Shown{"EveryDirectionEmbeddingAndOverride",
              "\xe2\x80\xaa \xe2\x80\xab \xe2\x80\xac \xe2\x80\xad \xe2\x80\xae",
              "\\xe2\\x80\\xaa \\xe2\\x80\\xab \\xe2\\x80\\xac \\xe2\\x80\\xad \\xe2\\x80\\xae"},
        Shown{"EveryWordJoinerAndInvisibleOperator",
              "\xe2\x81\xa0 \xe2\x81\xa1 \xe2\x81\xa2 \xe2\x81\xa3 \xe2\x81\xa4",
              "\\xe2\\x81\\xa0 \\xe2\\x81\\xa1 \\xe2\\x81\\xa2 \\xe2\\x81\\xa3 \\xe2\\x81\\xa4"},
        Shown{"EveryDirectionIsolate", "\xe2\x81\xa6 \xe2\x81\xa7 \xe2\x81\xa8 \xe2\x81\xa9",
              "\\xe2\\x81\\xa6 \\xe2\\x81\\xa7 \\xe2\\x81\\xa8 \\xe2\\x81\\xa9"},
        Shown{"C1ControlsInTheMiddleInUtf8", "\xc2\x85 \xc2\x8d \xc2\x9b",
              "\\xc2\\x85 \\xc2\\x8d \\xc2\\x9b"},
        Shown{"ByteOrderMark", "\xef\xbb\xbf:0", "\\xef\\xbb\\xbf:0"},
        // The letters just outside those ranges: the Arabic semicolon, the hair
        // space, the hyphen, the hyphenation point, the narrow no-break space,
        // the medium mathematical space, and an Arabic ligature.
        Shown{"NeighboursOfTheFormatCharactersStay",
              "\xd8\x9b \xe2\x80\x8a \xe2\x80\x90 \xe2\x80\xa7 \xe2\x80\xaf "
              "\xe2\x81\x9f \xef\xbb\xbc",
              "\xd8\x9b \xe2\x80\x8a \xe2\x80\x90 \xe2\x80\xa7 \xe2\x80\xaf "
              "\xe2\x81\x9f \xef\xbb\xbc"},
        // Eighty shown bytes, the most that a quoted text shows whole.
        Shown{"LongestShownWhole", timesA(80), timesA(80)}),
    cases::byName);

using cases::operator<<;

struct Quoted {
    const char* name;
    std::string text;
    std::string quoted;
};

class QuotedText : public testing::TestWithParam<Quoted> {};

TEST_P(QuotedText, LongerThanALineIsCutBetweenLettersAndSaysItsLength) {
    EXPECT_EQ(quoted(GetParam().text), GetParam().quoted);
}

INSTANTIATE_TEST_SUITE_P(Table, QuotedText,
                         testing::Values(Quoted{"OneByteTooMany", timesA(81),
                                                "\"" + timesA(80) + "\"... (81 bytes in all)"},
                                         Quoted{"AnArgumentOfAHundredAndTwentyThousandBytes",
                                                timesA(120000),
                                                "\"" + timesA(80) + "\"... (120000 bytes in all)"},
                                         // Neither an escape nor a letter is cut in two.
                                         Quoted{"EscapeLeftWhole", timesA(78) + "\x1b",
                                                "\"" + timesA(78) + "\"... (79 bytes in all)"},
                                         Quoted{"LetterLeftWhole", timesA(79) + "é",
                                                "\"" + timesA(79) + "\"... (81 bytes in all)"}),
                         cases::byName);
