#include "PrintableText.hpp"

#include <cstdio>

std::string printable(const std::string& text) {
    std::string shown;
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '\n') {
            shown += "\\n";
        } else if (ch == '\t') {
            shown += "\\t";
        } else if (ch == '"' || ch == '\\') {
            shown += {'\\', ch};
        } else if (byte < 0x20 || byte == 0x7f) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            shown += escaped;
        } else {
            shown += ch;
        }
    }
    return shown;
}

std::string quoted(const std::string& text) {
    return "\"" + printable(text) + "\"";
}
