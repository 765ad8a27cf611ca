/*
 * Receives SFML's error text a character at a time, as no put area is set, and ends the program at
 * the first newline or at a flush with text pending.
 */
#include "RefusedConnectionGuard.hpp"

#include <SFML/System/Err.hpp>
#include <cstdio>
#include <ostream>

#include "PrintableText.hpp"
#include "TerminalSession.hpp"

// previous is declared last, so both strings exist before the stream can write here.
RefusedConnectionGuard::RefusedConnectionGuard(const std::string& display)
    : ourLine("tileslide: the X display " + quoted(display) +
              " took one connection but refused the next (it may have reached its limit of"
              " clients, or be shutting down), so the arrow keys cannot be read."),
      previous(sf::err().rdbuf(this)) {}

RefusedConnectionGuard::~RefusedConnectionGuard() {
    sf::err().rdbuf(previous);
}

RefusedConnectionGuard::int_type RefusedConnectionGuard::overflow(int_type ch) {
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
        sfmlLine.push_back(traits_type::to_char_type(ch));
        if (traits_type::to_char_type(ch) == '\n') {
            leave();
        }
    }
    return traits_type::not_eof(ch);
}

int RefusedConnectionGuard::sync() {
    // A flush with nothing written must not end the program.
    if (!sfmlLine.empty()) {
        leave();
    }
    return 0;
}

void RefusedConnectionGuard::leave() {
    // stderr is not fully buffered, so this line precedes ours and survives the _exit() in
    // leaveEarly().
    std::fputs(sfmlLine.c_str(), stderr);
    leaveEarly(ourLine.c_str());
}
