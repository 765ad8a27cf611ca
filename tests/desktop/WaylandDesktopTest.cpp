// The game on a Wayland desktop, as most players have one: a headless sway whose XWayland
// shows the keyboard state only to a focused X11 window, with keys typed through the
// compositor's own virtual keyboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "BoardText.hpp"
#include "CaseNames.hpp"
#include "ErrorLines.hpp"
#include "FollowedFile.hpp"
#include "KeyValueLines.hpp"
#include "WaylandDesktop.hpp"

using namespace std::chrono_literals;

namespace {

std::vector<std::string> wordsOf(const std::string& line) {
    std::istringstream words(line);
    return {std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
}

// The command of a desktop entry's Exec line, which holds no quoted words.
std::vector<std::string> execCommandOf(const std::string& entry) {
    return wordsOf(valueOfKeyIn(entry, "Exec"));
}

}  // namespace

TEST_F(WaylandDesktop, TheInstalledMenuEntryPlaysAWholeGameInAWindowThatStaysOpenUntilClosed) {
    const auto command = execCommandOf(installed("share/applications/tileslide.desktop"));
    ASSERT_EQ(command, std::vector<std::string>{installed("bin/tileslide-xterm")});
    ASSERT_NO_FATAL_FAILURE(startGame({}, command));
    ASSERT_NO_FATAL_FAILURE(playWholeGame(11));

    const std::string rest = shownText().rest(1s);
    EXPECT_EQ(rest.find("tileslide:"), std::string::npos) << "nothing on standard error:\n" << rest;
    EXPECT_TRUE(game->isRunning())
        << "the window closed after game over, status " << game->exitStatus().value_or(-1);

    // Closed as its title bar's button closes it: sway asks the window, and one time does.
    closeTheGamesWindow();
    EXPECT_NE(game->waitForExit(30s), std::nullopt) << "the window stayed open";
}

TEST_F(WaylandDesktop, AWaylandNativeTerminalGetsTheKeysAndTheGameOnlyItsHint) {
    const SessionProgram nativeTerminal = session->run(
        {"foot", "sh", "-c", "\"$TILESLIDE\" > \"$OUT\" 2> \"$ERR\" & exec cat > \"$TYPED\""},
        {{"TILESLIDE", installed("bin/tileslide")},
         {"OUT", inFolder("out")},
         {"ERR", inFolder("err")},
         {"TYPED", inFolder("typed")}});
    readTheBoardsIn(inFolder("out"));
    ASSERT_NO_FATAL_FAILURE(expectTheStart(10s));

    // Typed again until foot has the focus and passes them on to cat.
    FollowedFile typed(inFolder("typed"));
    bool passedOn = false;
    for (int attempt = 0; attempt < 5 && !passedOn; ++attempt) {
        type({"Left", "Right", "Up", "Down", "Return"});
        passedOn = typed.text().waitFor("\x1b[D\x1b[C\x1b[A\x1b[B\n", 2s);
    }
    EXPECT_TRUE(passedOn) << typed.text().rest();

    EXPECT_EQ(shownText().rest(300ms), "") << "the game moved";
    const std::string errors = FollowedFile(inFolder("err")).text().rest();
    ASSERT_NO_FATAL_FAILURE(expectOneLine(errors));
    EXPECT_NE(errors.find("not an X11 window"), std::string::npos) << errors;
    EXPECT_NE(errors.find("xterm -e tileslide"), std::string::npos) << errors;
}

TEST_F(WaylandDesktop, InXtermTheGameGetsTheKeysAndGivesNoHint) {
    ASSERT_NO_FATAL_FAILURE(startGame({{"ERR", inFolder("err")}},
                                      {"xterm", "-e", "sh", "-c", "\"$TILESLIDE\" 2> \"$ERR\""}));

    for (const Arrow& arrow : {arrows::up, arrows::right}) {
        pressAndRelease(arrow);
        ASSERT_NO_FATAL_FAILURE(expectMove(arrow));
    }
    EXPECT_EQ(FollowedFile(inFolder("err")).text().rest(), "");
}

// What a Wayland-native terminal leaves in WINDOWID: nothing, or a number that an X11
// terminal it was started from set, which names no window of XWayland. The number taken is
// the first window that the last of XWayland's 256 clients would make: a fresh session has
// no such client.
struct NativeTerminalWindowId {
    const char* name;
    std::optional<std::string> windowId;
};

using cases::operator<<;

class MakeRunFromAWaylandNativeTerminal
    : public WaylandDesktop,
      public testing::WithParamInterface<NativeTerminalWindowId> {};

// `make run` typed in a Wayland-native terminal, with the run recipe's prerequisites taken
// as made (-o), since the game is installed already: the Makefile and its script are
// copied where the session's user can read them, as the build's own folder may not be.
TEST_P(MakeRunFromAWaylandNativeTerminal, OpensTheGameInXtermAndEndsWhenItsWindowIsClosed) {
    const std::filesystem::path script(TILESLIDE_PLAY_SCRIPT);
    const std::filesystem::path source = inFolder("source");
    std::filesystem::create_directories(source / "desktop");
    std::filesystem::copy_file(script.parent_path().parent_path() / "Makefile",
                               source / "Makefile");
    std::filesystem::copy_file(script, source / "desktop/play.sh");
    const std::string noteFile = inFolder("note");
    Environment environment = {
        {"SOURCE", source.string()}, {"BUILD", installed("bin")}, {"NOTE", noteFile}};
    if (GetParam().windowId) {
        environment.emplace_back("WINDOWID", *GetParam().windowId);
    }
    bool started = false;
    // As a player does, `make run` starts once Enter is typed in the terminal: by then the
    // terminal has the focus, and xterm, mapped later, takes it. Started at once, xterm may
    // be mapped before the terminal on a loaded machine, which then keeps the focus.
    const auto typeEnterUntilMakeRuns = [&] {
        std::filesystem::remove(noteFile);
        FollowedFile note(noteFile);
        started = false;
        for (int typed = 0; typed < 30 && !started; ++typed) {
            // Typed whole before the note is looked for, and only then again: an Enter
            // typed while xterm opens would reach the game's terminal, and one stopped
            // while held would repeat there.
            type({"Return"});
            // The shell opens the note as soon as it has read the line.
            started = note.waitUntilMade(2s);
        }
        if (!started) {
            // Said at once, since the game's start is read, and found missing, first.
            std::cout << "Enter did not reach the terminal\n";
        }
    };
    ASSERT_NO_FATAL_FAILURE(startGame(environment,
                                      {"foot", "sh", "-c",
                                       "read -r line; make -C \"$SOURCE\" --no-print-directory "
                                       "-o build-play run BUILD_DIR=\"$BUILD\" > \"$NOTE\" 2>&1"},
                                      typeEnterUntilMakeRuns));
    ASSERT_TRUE(started) << "Enter did not reach the terminal";
    FollowedFile note(noteFile);
    EXPECT_TRUE(note.text().waitFor("opens in an xterm window", boardTimeout))
        << note.text().rest();

    // The window's close button, as sway gives it to the game's xterm alone: one close ends
    // the game and the window. make and the terminal's command end with it: the game is not
    // started again in the terminal.
    closeTheGamesWindow();
    EXPECT_TRUE(game->waitForExit(boardTimeout).has_value())
        << "the terminal's command did not end:\n"
        << note.text().rest();
    EXPECT_EQ(note.text().rest().find(boards::bannerLine), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(WindowIds, MakeRunFromAWaylandNativeTerminal,
                         testing::Values(NativeTerminalWindowId{"NoWindowId", std::nullopt},
                                         NativeTerminalWindowId{"StaleWindowId",
                                                                std::to_string(255 << 21 | 1)}),
                         cases::byName);
