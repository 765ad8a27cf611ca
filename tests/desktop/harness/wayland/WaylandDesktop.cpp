#include "WaylandDesktop.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <thread>
#include <utility>

#include "BoardText.hpp"
#include "RequiredTests.hpp"
#include "WaitUntil.hpp"
#include "XtermLog.hpp"

using namespace std::chrono_literals;

namespace {

// How long a key is held at least where no one watches for it to be seen (type(),
// holdWhile(), a press that the game did not see), and the pause after it: a press and
// release at the same instant falls between two of a program's looks at the keyboard.
constexpr auto holdAtLeast = shortPress;
constexpr auto pauseAfter = shortPress;

}  // namespace

WaylandDesktop::WaylandDesktop(Compositor compositor) : compositor(std::move(compositor)) {}

void WaylandDesktop::SetUp() {
    session = WaylandSession::start(compositor, TILESLIDE_VIRTUAL_KEYBOARD);
    if (!session) {
        return skipOrFailWithout(WaylandSession::whyNotStarted());
    }
}

void WaylandDesktop::TearDown() {
    if (HasFailure() && session) {
        std::cout << "What the session's programs said:\n" << session->messages();
    }
}

void WaylandDesktop::startGame(const Environment& environment,
                               const std::vector<std::string>& launcher,
                               const std::function<void()>& whenLaunched) {
    std::string log;
    SessionProgram started = startUntilShown(environment, launcher, whenLaunched, log);
    game.emplace(std::move(started));
    readTheBoardsIn(log);
    // Longer than a board: xterm runs the game before its window is mapped, which on a
    // fresh system under load, with the font cache still to be made, took over ten seconds.
    ASSERT_NO_FATAL_FAILURE(expectTheStart(10s));
    ASSERT_NO_FATAL_FAILURE(expectTheGameToGetTheKeys());
}

void WaylandDesktop::readTheBoardsIn(const std::string& file) {
    shown.emplace(file);
}

GrowingText& WaylandDesktop::shownText() {
    return shown->text();
}

void WaylandDesktop::pressAndRelease(const Arrow& arrow) {
    const auto outcome = typeSeen(arrow);
    EXPECT_EQ(outcome, KeyboardQueries::Outcome::Seen)
        << "the game did not see " << arrow.keyName << ": "
        << (outcome ? whyNotSeen(*outcome) : "the virtual keyboard did not answer");
}

std::optional<KeyboardQueries::Outcome> WaylandDesktop::typeSeen(const Arrow& arrow) {
    const auto outcome = keyboard().pressUntilSeen(arrow.keyName);
    if (outcome == KeyboardQueries::Outcome::Seen) {
        // Released at once, as the X11 tests release a key that the game has seen: a whole
        // game takes no longer than the game needs.
        keyboard().release(arrow.keyName);
    } else {
        releaseAfterTheHold(arrow.keyName);
    }
    return outcome;
}

void WaylandDesktop::releaseAfterTheHold(const std::string& key) {
    // Pressed and released apart: a press and release at the same instant falls between two
    // of a program's looks at the keyboard.
    std::this_thread::sleep_for(holdAtLeast);
    keyboard().release(key);
    std::this_thread::sleep_for(pauseAfter);
}

void WaylandDesktop::type(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
        keyboard().press(key);
        releaseAfterTheHold(key);
    }
}

void WaylandDesktop::holdWhile(const std::string& key, const std::function<void()>& whileHeld) {
    keyboard().press(key);
    whileHeld();
    releaseAfterTheHold(key);
}

std::optional<KeyboardQueries::Outcome> WaylandDesktop::whatTheGameSees(const std::string& key) {
    return keyboard().whatAPollerSees(key);
}

void WaylandDesktop::closeTheGamesWindow() {
    const auto& command = session->compositor().closesTheGamesWindow();
    ASSERT_FALSE(command.empty()) << "the tests know no way to close a window on "
                                  << session->compositor().name();
    SessionProgram closing = session->run(command);
    EXPECT_EQ(closing.waitForExit(10s), 0) << command.front() << " did not ask the window to close";
}

std::string WaylandDesktop::installed(const std::string& file) {
    if (!prefix) {
        prefix = inFolder("prefix");
        // Into the prefix alone: cmake --install puts a DESTDIR of the environment before it.
        const std::string command = "env -u DESTDIR '" TILESLIDE_CMAKE
                                    "' --install '" TILESLIDE_BUILD_DIR "' --prefix '" +
                                    *prefix + "' > /dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }
    return *prefix + "/" + file;
}

std::string WaylandDesktop::inFolder(const std::string& name) const {
    return session->folder() + "/" + name;
}

SessionProgram WaylandDesktop::startUntilShown(const Environment& environment,
                                               const std::vector<std::string>& launcher,
                                               const std::function<void()>& whenLaunched,
                                               std::string& log) {
    // Under load, sway 1.10 at times never shows a new X11 window: XWayland's window
    // manager lists it, but it is never mapped, and no key can reach it. The launcher is
    // then ended and started again, with a log of the new attempt's own.
    for (int attempt = 0;; ++attempt) {
        // In the session's folder, which its user can read and write.
        const XtermLog xtermLog(session->folder(), "xterm-" + std::to_string(attempt) + ".log");
        log = xtermLog.path();
        Environment variables = xtermLog.variables();
        variables.emplace_back("TILESLIDE", installed("bin/tileslide"));
        variables.insert(variables.end(), environment.begin(), environment.end());
        SessionProgram started = session->run(launcher, variables);
        if (whenLaunched) {
            whenLaunched();
        }
        bool windowShown = false;
        // Longer than xterm takes on a fresh system under load, font cache and all.
        waitUntil(
            [&] {
                windowShown = session->showsAnX11Window();
                return windowShown || !started.isRunning();
            },
            30s, 100ms);
        if (windowShown || attempt == 2) {
            return started;
        }
        std::cout << session->compositor().name()
                  << " showed no window of the X11 program; it is started again\n";
    }
}

void WaylandDesktop::expectTheGameToGetTheKeys() {
    // Every board that comes must be a move to the left. A press that the X server does
    // not take went to another window.
    bool moved = false;
    std::string wrongBoard;
    waitUntil(
        [&] {
            const bool seen = typeSeen(arrows::left) == KeyboardQueries::Outcome::Seen;
            // Once the game has seen the press, its board must come.
            for (auto block = shownText().nextBlock(seen ? boardTimeout : 300ms); block;
                 block = shownText().nextBlock(300ms)) {
                const auto after = boards::parseBlock(*block);
                wrongBoard = after ? boards::whyNotOneMove(board, kbdh::Left, *after)
                                   : "not a board block:\n" + *block;
                if (!wrongBoard.empty()) {
                    return true;
                }
                board = *after;
                moved = true;
            }
            return moved;
        },
        60s, std::chrono::milliseconds::zero());
    ASSERT_EQ(wrongBoard, "");
    ASSERT_TRUE(moved) << "no key reached the game";
}

SessionKeyboard& WaylandDesktop::keyboard() {
    if (!virtualKeyboard) {
        virtualKeyboard.emplace(session->openKeyboard());
        // A keyboard just made is taken up by the compositor a moment later.
        EXPECT_TRUE(virtualKeyboard->waitUntilTakenUp()) << "the virtual keyboard did not answer";
    }
    return *virtualKeyboard;
}
