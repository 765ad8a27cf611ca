#pragma once

#include <streambuf>
#include <string>

// SFML writes a line to its error stream and calls abort() when it cannot open its own
// connection to the X display, which a server at its limit of clients, or one shutting
// down, refuses even after it took the game's first. While the guard lives, that line ends
// the program the way every other display failure does, once SFML's own line is out, so
// that the abort is never reached and no core is left. Nothing else is written there while
// SFML opens its connection.
//
// It derives from std::streambuf because that is how SFML lets a program take its error
// stream.
class RefusedConnectionGuard : public std::streambuf {
public:
    // Takes SFML's error stream, for the display of that name.
    explicit RefusedConnectionGuard(const std::string& display);
    RefusedConnectionGuard(const RefusedConnectionGuard&) = delete;
    RefusedConnectionGuard& operator=(const RefusedConnectionGuard&) = delete;
    // Gives SFML's error stream back to where it led before.
    ~RefusedConnectionGuard() override;

protected:
    int_type overflow(int_type ch) override;
    int sync() override;

private:
    // Passes SFML's line on, then ends the program with ours.
    [[noreturn]] void leave();

    const std::string ourLine;
    std::string sfmlLine;
    std::streambuf* previous;
};
