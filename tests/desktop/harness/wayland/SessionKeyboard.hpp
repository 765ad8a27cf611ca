#pragma once

#include <optional>
#include <string>

#include "KeyboardQueries.hpp"
#include "SessionProgram.hpp"

// The session's virtual keyboard, kept open so that a test types key after key on it, as
// a player does: each step is done, and answered, before the next is asked for. The
// keyboard ends when this is destroyed.
class SessionKeyboard {
public:
    // Takes over the keyboard program and the socket that is its standard input and output.
    SessionKeyboard(SessionProgram program, int connection);
    SessionKeyboard(SessionKeyboard&& other) noexcept;
    SessionKeyboard& operator=(SessionKeyboard&&) = delete;
    SessionKeyboard(const SessionKeyboard&) = delete;
    SessionKeyboard& operator=(const SessionKeyboard&) = delete;
    ~SessionKeyboard();

    // Presses the key, named as xkb names it ("Left"), and holds it until an X11 program
    // that polls the keyboard, as the game does, has seen it down: Seen then. Otherwise the
    // key is released, and the outcome says why: the X server took no press because no X11
    // window has the focus, or nothing polled for it; nothing when the keyboard did not
    // answer.
    std::optional<KeyboardQueries::Outcome> pressUntilSeen(const std::string& key);

    // For a key pressed already, through press(): Seen once an X11 program that polls the
    // keyboard has been answered with it down as often as it asks for it, PressNotTaken
    // once with it up as often (the X server has not been given the press), NotSeen when
    // nothing polled; nothing when the keyboard did not answer.
    std::optional<KeyboardQueries::Outcome> whatAPollerSees(const std::string& key);

    // Presses the key for whichever window has the focus, of any kind, waiting for no one.
    void press(const std::string& key);

    void release(const std::string& key);

    // Waits until the keyboard program has made its keyboard and the compositor has taken
    // it up, which it has once the program answers a step: whether it answered.
    bool waitUntilTakenUp();

private:
    // Sends one step and waits for its answer: the keyboard's status for it, nothing if
    // none came.
    std::optional<int> ask(const std::string& step);
    // What the keyboard's status for a wait on a press says.
    static std::optional<KeyboardQueries::Outcome> outcomeOf(std::optional<int> status);

    SessionProgram program;
    int connection;
    std::string unread;
};
