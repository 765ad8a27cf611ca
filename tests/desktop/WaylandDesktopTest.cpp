// The game on a Wayland desktop, as most players have one: a headless sway whose XWayland
// shows the keyboard state only to a focused X11 window, with keys typed through the
// compositor's own virtual keyboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BoardText.hpp"
#include "Boards.hpp"
#include "FollowedFile.hpp"
#include "RequiredTests.hpp"
#include "ShownBoards.hpp"
#include "SwaySession.hpp"
#include "WaitUntil.hpp"

using namespace std::chrono_literals;

namespace {

std::vector<std::string> wordsOf(const std::string& line) {
    std::istringstream words(line);
    return {std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
}

// The command of a desktop entry's Exec line, which holds no quoted words.
std::vector<std::string> execCommandOf(const std::string& entry) {
    std::ifstream file(entry);
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind("Exec=", 0) == 0) {
            return wordsOf(line.substr(5));
        }
    }
    return {};
}

}  // namespace

class WaylandDesktop : public testing::Test {
protected:
    void SetUp() override {
        session = SwaySession::start(TILESLIDE_VIRTUAL_KEYBOARD);
        if (!session) {
            return skipOrFailWithout(SwaySession::whyNotStarted());
        }
    }

    void TearDown() override {
        if (HasFailure() && session) {
            std::cout << "What the session's programs said:\n" << session->messages();
        }
    }

    // The project installed by `cmake --install` into the session's folder, where the
    // session's user can reach it: the prefix.
    std::string install() {
        const std::string prefix = inFolder("prefix");
        const std::string command = "'" TILESLIDE_CMAKE "' --install '" TILESLIDE_BUILD_DIR
                                    "' --prefix '" +
                                    prefix + "' > /dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return prefix;
    }

    std::string inFolder(const std::string& name) const { return session->folder() + "/" + name; }

    // X resources that make every xterm started with them log what it shows to the file,
    // and the guard that keeps a 32-bit xterm from adding its memory to the log.
    SwaySession::Environment xtermLoggingTo(const std::string& log) const {
        const std::string resources = inFolder("xterm.resources");
        std::ofstream(resources) << "*logging: true\n*logFile: " << log << "\n";
        // A copy of the guard in the session's folder, which its user can read: the build's
        // own folder may not be readable by that user (a checkout under /root), and a guard
        // the loader cannot open is named by it in every line the terminal shows.
        const std::string guard = inFolder("xterm-log-guard.so");
        if (!std::filesystem::exists(guard)) {
            std::filesystem::copy_file(TILESLIDE_XTERM_LOG_GUARD, guard);
        }
        return {{"XENVIRONMENT", resources}, {"LD_PRELOAD", guard}};
    }

    // Starts an X11 program with start(attempt) and waits until sway shows its window. Under
    // load, sway 1.10 at times never shows a new X11 window: XWayland's window manager lists
    // it, but it is never mapped, and no key can reach it. The program is then ended and
    // started again, with files of the new attempt's own.
    template <typename Start>
    SessionProgram startUntilShown(Start start) {
        for (int attempt = 0;; ++attempt) {
            SessionProgram program = start(attempt);
            bool shown = false;
            // Longer than xterm takes on a fresh system under load, font cache and all.
            waitUntil(
                [&] {
                    shown = session->showsAnX11Window();
                    return shown || !program.isRunning();
                },
                30s, 100ms);
            if (shown || attempt == 2) {
                return program;
            }
            std::cout << "sway showed no window of the X11 program; it is started again\n";
        }
    }

    // Types Left until the game moves, since a window that has just opened gets the
    // keyboard only once the compositor has given it focus; a press before then goes to
    // another window. xterm runs the game before its window is mapped, which on a fresh
    // system under load, with the font cache still to be made, took over ten seconds.
    // Every board that comes must be a move to the left. Each try ends before the next
    // starts, so that no key is left held down when its typing is stopped.
    void expectTheGameToGetTheKeys(GrowingText& output) {
        bool moved = false;
        std::string wrongBoard;
        waitUntil(
            [&] {
                SessionProgram typing = session->typeUntilSeen({arrows::left.keyName}, 40ms, 40ms);
                // Once the game has seen the press, its board must come.
                const bool seen = typing.waitForExit(typingTimeout) == 0;
                for (auto block = output.nextBlock(seen ? boardTimeout : 300ms); block;
                     block = output.nextBlock(300ms)) {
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

    // Types random arrows in one go and checks every board that follows in the output
    // until the game is over and its final board has come again.
    void playWholeGameIn(GrowingText& output, unsigned seed) {
        std::mt19937 random(seed);
        std::vector<Arrow> pressed;
        std::vector<std::string> keys;
        // Far more than a game takes; the rest are not typed once the game is over.
        for (int press = 0; press < 1000; ++press) {
            pressed.push_back(arrows::all[std::uniform_int_distribution<int>(0, 3)(random)]);
            keys.push_back(pressed.back().keyName);
        }
        SessionProgram typing = session->typeUntilSeen(keys, 40ms, 40ms);
        for (std::size_t move = 0; !boards::gridFrom(board).isOver(); ++move) {
            ASSERT_LT(move, pressed.size());
            ASSERT_NO_FATAL_FAILURE(expectMoveIn(output, board, pressed.at(move)))
                << "move " << move;
        }
        ASSERT_EQ(nextBoardIn(output), board) << "the final board again";
        // The first key that nobody polls for ends the typing, released.
        typing.waitForExit(typingTimeout);
    }

    // Far longer than typing a few keys takes, even with each held until it is seen.
    static constexpr std::chrono::milliseconds typingTimeout{30s};

    std::unique_ptr<SwaySession> session;
    boards::Cells board;
};

TEST_F(WaylandDesktop, TheInstalledMenuEntryPlaysAWholeGameInAWindowThatStaysOpenUntilClosed) {
    const std::string prefix = install();
    const auto command = execCommandOf(prefix + "/share/applications/tileslide.desktop");
    ASSERT_EQ(command, std::vector<std::string>{prefix + "/bin/tileslide-xterm"});
    std::string log;
    SessionProgram terminal = startUntilShown([&](int attempt) {
        log = inFolder("xterm-" + std::to_string(attempt) + ".log");
        return session->run(command, xtermLoggingTo(log));
    });

    FollowedFile shown(log);
    ASSERT_NO_FATAL_FAILURE(expectTheStartIn(shown.text(), board, 10s));
    ASSERT_NO_FATAL_FAILURE(expectTheGameToGetTheKeys(shown.text()));
    ASSERT_NO_FATAL_FAILURE(playWholeGameIn(shown.text(), 11));

    const std::string rest = shown.text().rest(1s);
    EXPECT_EQ(rest.find("tileslide:"), std::string::npos) << "nothing on standard error:\n" << rest;
    EXPECT_TRUE(terminal.isRunning())
        << "the window closed after game over, status " << terminal.exitStatus().value_or(-1);

    // Closed as its title bar's button closes it: sway asks the window, and one time does.
    SessionProgram close = session->run({"swaymsg", "[instance=tileslide] kill"});
    EXPECT_EQ(close.waitForExit(typingTimeout), 0);
    EXPECT_NE(terminal.waitForExit(typingTimeout), std::nullopt) << "the window stayed open";
}

TEST_F(WaylandDesktop, AWaylandNativeTerminalGetsTheKeysAndTheGameOnlyItsHint) {
    const std::string prefix = install();
    const SessionProgram terminal = session->run(
        {"foot", "sh", "-c", "\"$TILESLIDE\" > \"$OUT\" 2> \"$ERR\" & exec cat > \"$TYPED\""},
        {{"TILESLIDE", prefix + "/bin/tileslide"},
         {"OUT", inFolder("out")},
         {"ERR", inFolder("err")},
         {"TYPED", inFolder("typed")}});
    FollowedFile output(inFolder("out"));
    ASSERT_NO_FATAL_FAILURE(expectTheStartIn(output.text(), board, 10s));

    // Typed again until foot has the focus and passes them on to cat.
    FollowedFile typed(inFolder("typed"));
    bool passedOn = false;
    for (int attempt = 0; attempt < 5 && !passedOn; ++attempt) {
        const SessionProgram typing =
            session->type({"Left", "Right", "Up", "Down", "Return"}, 40ms, 40ms);
        passedOn = typed.text().waitFor("\x1b[D\x1b[C\x1b[A\x1b[B\n", 2s);
    }
    EXPECT_TRUE(passedOn) << typed.text().rest();

    EXPECT_EQ(output.text().rest(300ms), "") << "the game moved";
    const std::string errors = FollowedFile(inFolder("err")).text().rest();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find("not an X11 window"), std::string::npos) << errors;
    EXPECT_NE(errors.find("xterm -e tileslide"), std::string::npos) << errors;
}

TEST_F(WaylandDesktop, InXtermTheGameGetsTheKeysAndGivesNoHint) {
    const std::string prefix = install();
    std::string out;
    std::string err;
    const SessionProgram terminal = startUntilShown([&](int attempt) {
        out = inFolder("out-" + std::to_string(attempt));
        err = inFolder("err-" + std::to_string(attempt));
        return session->run({"xterm", "-e", "sh", "-c", "\"$TILESLIDE\" > \"$OUT\" 2> \"$ERR\""},
                            {{"TILESLIDE", prefix + "/bin/tileslide"}, {"OUT", out}, {"ERR", err}});
    });
    FollowedFile output(out);
    ASSERT_NO_FATAL_FAILURE(expectTheStartIn(output.text(), board, 10s));
    ASSERT_NO_FATAL_FAILURE(expectTheGameToGetTheKeys(output.text()));

    const SessionProgram typing = session->typeUntilSeen({"Up", "Right"}, 40ms, 40ms);
    expectMoveIn(output.text(), board, arrows::up);
    expectMoveIn(output.text(), board, arrows::right);
    EXPECT_EQ(FollowedFile(err).text().rest(), "");
}

// What a Wayland-native terminal leaves in WINDOWID: nothing, or a number that an X11
// terminal it was started from set, which names no window of XWayland. The number taken is
// the first window that the last of XWayland's 256 clients would make: a fresh session has
// no such client.
struct NativeTerminalWindowId {
    const char* name;
    std::optional<std::string> windowId;
};

void PrintTo(const NativeTerminalWindowId& id, std::ostream* out) {
    *out << id.name;
}

class MakeRunFromAWaylandNativeTerminal
    : public WaylandDesktop,
      public testing::WithParamInterface<NativeTerminalWindowId> {};

// `make run` typed in a Wayland-native terminal, with the run recipe's prerequisites taken
// as made (-o), since the game is installed already: the Makefile and its script are
// copied where the session's user can read them, as the build's own folder may not be.
TEST_P(MakeRunFromAWaylandNativeTerminal, OpensTheGameInXtermAndEndsWhenItsWindowIsClosed) {
    const std::string prefix = install();
    const std::filesystem::path script(TILESLIDE_PLAY_SCRIPT);
    const std::filesystem::path source = inFolder("source");
    std::filesystem::create_directories(source / "desktop");
    std::filesystem::copy_file(script.parent_path().parent_path() / "Makefile",
                               source / "Makefile");
    std::filesystem::copy_file(script, source / "desktop/play.sh");
    std::string log;
    std::string noteFile;
    bool started = false;
    // As a player does, `make run` starts once Enter is typed in the terminal: by then the
    // terminal has the focus, and xterm, mapped later, takes it. Started at once, xterm may
    // be mapped before the terminal on a loaded machine, which then keeps the focus.
    SessionProgram terminal = startUntilShown([&](int attempt) {
        log = inFolder("xterm-" + std::to_string(attempt) + ".log");
        noteFile = inFolder("note-" + std::to_string(attempt));
        SwaySession::Environment environment = xtermLoggingTo(log);
        environment.insert(
            environment.end(),
            {{"SOURCE", source.string()}, {"BUILD", prefix + "/bin"}, {"NOTE", noteFile}});
        if (GetParam().windowId) {
            environment.emplace_back("WINDOWID", *GetParam().windowId);
        }
        SessionProgram foot = session->run(
            {"foot", "sh", "-c",
             "read -r line; make -C \"$SOURCE\" --no-print-directory -o build-play run "
             "BUILD_DIR=\"$BUILD\" > \"$NOTE\" 2>&1"},
            environment);
        FollowedFile note(noteFile);
        started = false;
        for (int typed = 0; typed < 30 && !started; ++typed) {
            // Typed whole before the note is looked for, and only then again: an Enter
            // typed while xterm opens would reach the game's terminal, and one stopped
            // while held would repeat there.
            SessionProgram typing = session->type({"Return"}, 40ms, 40ms);
            typing.waitForExit(typingTimeout);
            // The shell opens the note as soon as it has read the line.
            started = note.waitUntilMade(2s);
        }
        return foot;
    });
    ASSERT_TRUE(started) << "Enter did not reach the terminal";
    FollowedFile note(noteFile);
    ASSERT_TRUE(note.text().waitFor("opens in an xterm window", boardTimeout))
        << note.text().rest();

    FollowedFile shown(log);
    ASSERT_NO_FATAL_FAILURE(expectTheStartIn(shown.text(), board, 10s));
    ASSERT_NO_FATAL_FAILURE(expectTheGameToGetTheKeys(shown.text()));

    // The window's close button, as sway gives it to the game's xterm alone: one close ends
    // the game and the window. make and the terminal's command end with it: the game is not
    // started again in the terminal.
    SessionProgram closing = session->run({"swaymsg", "[instance=tileslide] kill"});
    closing.waitForExit(10s);
    EXPECT_TRUE(terminal.waitForExit(boardTimeout).has_value())
        << "the terminal's command did not end:\n"
        << note.text().rest();
    EXPECT_EQ(note.text().rest().find(boards::bannerLine), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(WindowIds, MakeRunFromAWaylandNativeTerminal,
                         testing::Values(NativeTerminalWindowId{"NoWindowId", std::nullopt},
                                         NativeTerminalWindowId{"StaleWindowId",
                                                                std::to_string(255 << 21 | 1)}),
                         [](const auto& info) { return std::string(info.param.name); });
