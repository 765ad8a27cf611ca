#pragma once

// The fixture of the Wayland desktop tests: a headless sway whose XWayland shows the
// keyboard state only to a focused X11 window, as most players' desktops do, with arrows
// typed on the compositor's own virtual keyboard and the boards read in the file where the
// game's terminal shows them.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "FollowedFile.hpp"
#include "PlayedGame.hpp"
#include "SessionKeyboard.hpp"
#include "SessionProgram.hpp"
#include "SwaySession.hpp"

class WaylandDesktop : public PlayedGame {
protected:
    // A program started in the session, and the file where what the game writes is shown:
    // its output sent there, or the log of the terminal it runs in.
    struct ShownProgram {
        SessionProgram program;
        std::string shownIn;
    };
    // Starts the program in its attempt-th try, with files of that try's own.
    using Start = std::function<ShownProgram(int attempt)>;

    // Starts sway, or skips the test when it cannot (fails it in CI).
    void SetUp() override;

    // Shows what the session's programs said when the test failed.
    void TearDown() override;

    // Fatal: starts the X11 program that runs the game and waits until sway shows its
    // window, then reads the game's start in the file where it is shown, and presses Left
    // until the game moves: a window that has just opened gets the keys only once sway has
    // given it the focus. The program is then in terminal.
    void startGame(const Start& start);

    // Reads the boards in the file from now on.
    void readTheBoardsIn(const std::string& file);

    GrowingText& shownText() override;

    void pressAndRelease(const Arrow& arrow) override;

    // The project installed by `cmake --install` into the session's folder, where the
    // session's user can reach it: the prefix.
    std::string install();

    std::string inFolder(const std::string& name) const;

    // X resources that make every xterm started with them log what it shows to the file,
    // and the guard that keeps a 32-bit xterm from adding its memory to the log.
    SwaySession::Environment xtermLoggingTo(const std::string& log) const;

    // Far longer than typing a few keys takes, even with each held until it is seen.
    static constexpr std::chrono::milliseconds typingTimeout{30000};

    std::unique_ptr<SwaySession> session;
    // The program that startGame() started, such as the terminal the game runs in.
    std::optional<SessionProgram> terminal;

private:
    // Starts the program until sway shows its window, as startGame() does.
    ShownProgram startUntilShown(const Start& start);

    // Presses and releases the arrow as pressAndRelease() does: true when the game saw it,
    // false when the X server took no press or nothing polled for it.
    bool typeSeen(const Arrow& arrow);

    // Fatal: presses Left until the game moves, as startGame() does.
    void expectTheGameToGetTheKeys();

    // The virtual keyboard, opened once first needed.
    SessionKeyboard& keyboard();

    std::optional<SessionKeyboard> virtualKeyboard;
    std::optional<FollowedFile> shown;
};
