#include "PrintableText.hpp"

#include <cstdio>

namespace {

// The most that quoted() shows of a text, escapes included: with the message around it,
// a line that a terminal of 80 columns wraps no more than three or four times.
constexpr std::size_t longestQuotedText = 80;

// The length of the well-formed UTF-8 sequence that starts at text[at], by Unicode's table
// of well-formed byte sequences (no overlong form, no surrogate, nothing past U+10FFFF); 0
// where none starts there.
std::size_t wellFormedSequenceAt(const std::string& text, std::size_t at) {
    const auto byteAt = [&text](std::size_t index) {
        return index < text.size() ? static_cast<unsigned char>(text.at(index)) : 0U;
    };
    const unsigned lead = byteAt(at);
    // The range the second byte must fall in depends on the lead; every later byte is a
    // plain continuation byte.
    std::size_t length = 0;
    unsigned low = 0x80;
    unsigned high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    for (std::size_t next = 1; next < length; ++next) {
        const unsigned byte = byteAt(at + next);
        if (byte < (next == 1 ? low : 0x80) || byte > (next == 1 ? high : 0xbf)) {
            return 0;
        }
    }
    return length;
}

// The code point of the well-formed sequence of that length, two bytes or more, at text[at].
char32_t codePointAt(const std::string& text, std::size_t at, std::size_t length) {
    // The lead keeps 7 - length bits of it, each later byte 6.
    char32_t codePoint = static_cast<unsigned char>(text.at(at)) & (0x7fU >> length);
    for (std::size_t next = 1; next < length; ++next) {
        codePoint = (codePoint << 6) | (static_cast<unsigned char>(text.at(at + next)) & 0x3f);
    }
    return codePoint;
}

// Code points that can drive a terminal or hide from the reader: the C1 controls; the
// controls of the direction of text, which can make a line read as another; and the
// format characters that show as nothing at all, or break the line.
struct CodePoints {
    char32_t first;
    char32_t last;
};
constexpr CodePoints escapedCodePoints[] = {
    {0x0080, 0x009f},  // the C1 controls
    {0x061c, 0x061c},  // the Arabic letter mark
    {0x200b, 0x200f},  // zero-width space, non-joiner and joiner; the direction marks
    {0x2028, 0x202e},  // the line and paragraph separators; the direction embeddings
    {0x2060, 0x2064},  // the word joiner and the invisible operators
    {0x2066, 0x2069},  // the direction isolates
    {0xfeff, 0xfeff},  // the zero-width no-break space, or byte order mark
};

bool isEscapedCodePoint(char32_t codePoint) {
    for (const CodePoints& range : escapedCodePoints) {
        if (codePoint >= range.first && codePoint <= range.last) {
            return true;
        }
    }
    return false;
}

void appendEscaped(std::string& shown, unsigned char byte) {
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
    shown += escaped;
}

// Appends how the letter or byte at text[at] is shown, and returns how many bytes of the
// text that takes.
std::size_t appendShown(std::string& shown, const std::string& text, std::size_t at) {
    const char ch = text.at(at);
    const auto byte = static_cast<unsigned char>(ch);
    const std::size_t length = byte < 0x80 ? 1 : wellFormedSequenceAt(text, at);
    if (ch == '\n') {
        shown += "\\n";
    } else if (ch == '\t') {
        shown += "\\t";
    } else if (ch == '"' || ch == '\\') {
        shown += {'\\', ch};
    } else if (byte < 0x20 || byte == 0x7f || length == 0) {
        // One byte at a time: the byte after an escaped lead is a stray continuation byte,
        // escaped in turn.
        appendEscaped(shown, byte);
        return 1;
    } else if (length > 1 && isEscapedCodePoint(codePointAt(text, at, length))) {
        for (std::size_t next = 0; next < length; ++next) {
            appendEscaped(shown, static_cast<unsigned char>(text.at(at + next)));
        }
    } else {
        shown.append(text, at, length);
    }
    return length;
}

}  // namespace

std::string printable(const std::string& text) {
    std::string shown;
    for (std::size_t at = 0; at < text.size();) {
        at += appendShown(shown, text, at);
    }
    return shown;
}

std::string quoted(const std::string& text) {
    std::string shown;
    std::size_t at = 0;
    while (at < text.size()) {
        std::string next;
        const std::size_t length = appendShown(next, text, at);
        if (shown.size() + next.size() > longestQuotedText) {
            return "\"" + shown + "\"... (" + std::to_string(text.size()) + " bytes in all)";
        }
        shown += next;
        at += length;
    }
    return "\"" + shown + "\"";
}
