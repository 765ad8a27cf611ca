#pragma once

#include <streambuf>
#include <string>

// SFML cannot always open its own connection to the X display: a server at its limit of
// clients, or one shutting down, may refuse it even after it took the game's first. SFML
// then writes a line to its error stream and calls abort(). While the guard lives, it
// holds that stream. Once SFML's line is out, the guard ends the program the way every
// other display failure does, so the abort is never reached and no core is left. SFML
// writes nothing else there while it opens its connection.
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
