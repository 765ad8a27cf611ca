#include "PrintableText.hpp"

#include <cstdio>

namespace {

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

// U+0080 to U+009F, the C1 controls, are the sequences C2 80 to C2 9F.
bool isC1Control(const std::string& text, std::size_t at) {
    return static_cast<unsigned char>(text.at(at)) == 0xc2 && at + 1 < text.size() &&
           static_cast<unsigned char>(text.at(at + 1)) < 0xa0;
}

void appendEscaped(std::string& shown, unsigned char byte) {
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
    shown += escaped;
}

}  // namespace

std::string printable(const std::string& text) {
    std::string shown;
    std::size_t at = 0;
    while (at < text.size()) {
        const char ch = text.at(at);
        const auto byte = static_cast<unsigned char>(ch);
        std::size_t length = byte < 0x80 ? 1 : wellFormedSequenceAt(text, at);
        if (ch == '\n') {
            shown += "\\n";
        } else if (ch == '\t') {
            shown += "\\t";
        } else if (ch == '"' || ch == '\\') {
            shown += {'\\', ch};
        } else if (byte < 0x20 || byte == 0x7f || length == 0 || isC1Control(text, at)) {
            // One byte at a time: the byte after an escaped lead is a stray continuation
            // byte, escaped in turn.
            appendEscaped(shown, byte);
            length = 1;
        } else {
            shown.append(text, at, length);
        }
        at += length;
    }
    return shown;
}

std::string quoted(const std::string& text) {
    return "\"" + printable(text) + "\"";
}
