// Plays the built program as a person does: on a terminal, under a real X server, with
// arrow keys pressed and released on the server's keyboard.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <random>
#include <thread>

#include "BoardText.hpp"
#include "Boards.hpp"
#include "KeyInjector.hpp"
#include "PtyProgram.hpp"
#include "XvfbServer.hpp"

using boards::Cells;
using boards::tilesOn;
using namespace std::chrono_literals;

namespace {

constexpr auto boardTimeout = 5s;
// Long enough for the game's busy poll to see the key even on a loaded machine.
constexpr auto shortPress = 40ms;

struct Arrow {
    unsigned long keysym;
    kbdh::Direction direction;
    // What a terminal emulator with focus sends to the program's terminal for the key.
    const char* terminalSequence;
};

const Arrow left{XK_Left, kbdh::Left, "\x1b[D"};
const Arrow right{XK_Right, kbdh::Right, "\x1b[C"};
const Arrow up{XK_Up, kbdh::Up, "\x1b[A"};
const Arrow down{XK_Down, kbdh::Down, "\x1b[B"};
const Arrow arrows[] = {left, right, up, down};

bool runningInCi() {
    return std::getenv("CI") != nullptr;
}

}  // namespace

class DesktopGame : public testing::Test {
protected:
    void SetUp() override {
        server = XvfbServer::start();
        if (!server) {
            if (runningInCi()) {
                FAIL() << "CI must run the desktop tests, but " << XvfbServer::whyNotStarted();
            }
            GTEST_SKIP() << "desktop tests skipped: " << XvfbServer::whyNotStarted();
        }
    }

    // Starts the game and reads its first board, which must hold one 2 and nothing else.
    void startGame(PtyProgram::Options options = {}) {
        options.display = server->display();
        game.emplace(TILESLIDE_PROGRAM, options);
        ASSERT_TRUE(game->expectText(boards::bannerLine, boardTimeout)) << game->outputWithin(0ms);
        board = nextBoard();
        ASSERT_EQ(tilesOn(board), 1) << boards::toString(board);
        ASSERT_EQ(boards::gridFrom(board).maxStrLenInGrid(), 1) << "the first tile is a 2";
    }

    // The next board the game prints, which must be in the exact format.
    Cells nextBoard() {
        const auto block = game->nextBlock(boardTimeout);
        EXPECT_TRUE(block.has_value()) << "no board within 5 s";
        const auto cells = boards::parseBlock(block.value_or(""));
        EXPECT_TRUE(cells.has_value()) << "not a board block:\n" << block.value_or("");
        return cells.value_or(Cells{});
    }

    KeyInjector& keys() {
        // Connected only once needed, so that the game can be the server's only client.
        if (!injector) {
            injector.emplace(server->display());
        }
        return *injector;
    }

    void pressAndRelease(const Arrow& arrow, std::chrono::milliseconds hold = shortPress) {
        keys().press(arrow.keysym);
        if (terminalHasFocus) {
            game->type(arrow.terminalSequence);
        }
        std::this_thread::sleep_for(hold);
        keys().release(arrow.keysym);
    }

    // Checks that the next board is the last one moved toward the arrow plus one new 2.
    void expectMove(const Arrow& arrow) {
        const Cells after = nextBoard();
        EXPECT_EQ(boards::whyNotOneMove(board, arrow.direction, after), "");
        board = after;
    }

    void expectNoMoreOutputWithin(std::chrono::milliseconds time) {
        EXPECT_EQ(game->outputWithin(time), "");
    }

    std::optional<XvfbServer> server;
    std::optional<KeyInjector> injector;
    std::optional<PtyProgram> game;
    Cells board;
    // Whether the terminal also receives the arrow keys, as it does on a desktop.
    bool terminalHasFocus = false;
};

TEST_F(DesktopGame, ShowsTheBannerAndABoardWithOneTwoBeforeAnyKey) {
    startGame();
    expectNoMoreOutputWithin(300ms);
}

TEST_F(DesktopGame, KeepsWaitingWhenItIsTheServersOnlyClient) {
    startGame();
    expectNoMoreOutputWithin(2s);
    EXPECT_TRUE(game->isRunning()) << game->errorOutput();

    pressAndRelease(right);
    expectMove(right);
}

// The time each key is held down, in milliseconds.
class DesktopGameHold : public DesktopGame, public testing::WithParamInterface<int> {};

TEST_P(DesktopGameHold, EachPressAndReleaseGivesExactlyOneBoard) {
    startGame();
    for (const Arrow& arrow : {down, left, up, right}) {
        pressAndRelease(arrow, std::chrono::milliseconds(GetParam()));
        expectMove(arrow);
        expectNoMoreOutputWithin(200ms);
    }
}

INSTANTIATE_TEST_SUITE_P(Holds, DesktopGameHold, testing::Values(40, 300),
                         [](const auto& info) { return std::to_string(info.param) + "ms"; });

TEST_F(DesktopGame, LeftAndUpHeldTogetherGiveLeftThenUpOnceLeftIsReleased) {
    startGame();
    // The game asks for one key at a time, so both arrows must be down before it starts
    // a round of asking: they are pressed while it waits for Down to be released.
    keys().press(XK_Down);
    std::this_thread::sleep_for(shortPress);
    keys().press(XK_Left);
    keys().press(XK_Up);
    std::this_thread::sleep_for(shortPress);
    keys().release(XK_Down);
    expectMove(down);
    ASSERT_NE(boards::swiped(board, kbdh::Left), boards::swiped(board, kbdh::Up))
        << "Left and Up cannot be told apart on\n"
        << boards::toString(board);

    std::this_thread::sleep_for(shortPress);
    keys().release(XK_Left);
    expectMove(left);
    std::this_thread::sleep_for(shortPress);
    keys().release(XK_Up);
    expectMove(up);
    expectNoMoreOutputWithin(200ms);
}

class DesktopWholeGame : public DesktopGame, public testing::WithParamInterface<unsigned> {
protected:
    // Presses random arrows until the game is over, checking every move.
    void playToGameOver() {
        std::mt19937 random(GetParam());
        while (!boards::gridFrom(board).isOver()) {
            const Arrow& arrow = arrows[std::uniform_int_distribution<int>(0, 3)(random)];
            pressAndRelease(arrow);
            expectMove(arrow);
            if (HasFailure()) {
                return;
            }
        }
    }
};

TEST_P(DesktopWholeGame, PlaysToGameOverPrintsTheFinalBoardTwiceAndExitsWithZero) {
    startGame();
    playToGameOver();
    ASSERT_FALSE(HasFailure());

    EXPECT_EQ(nextBoard(), board) << "the final board again";
    EXPECT_EQ(game->waitForExit(boardTimeout), 0) << game->errorOutput();
    expectNoMoreOutputWithin(100ms);
    EXPECT_EQ(game->errorOutput(), "");
}

TEST_P(DesktopWholeGame, ArrowKeysTypedIntoTheTerminalDoNotReachTheShell) {
    // Echo off, so that what is typed does not stand between the boards.
    startGame({std::nullopt, false});
    terminalHasFocus = true;
    playToGameOver();
    ASSERT_FALSE(HasFailure());

    EXPECT_EQ(nextBoard(), board);
    EXPECT_EQ(game->waitForExit(boardTimeout), 0) << game->errorOutput();
    // What is typed after the game is the shell's to read; it shows the reading works.
    game->type("ls");
    EXPECT_EQ(game->unreadTerminalInput(), "ls");
}

INSTANTIATE_TEST_SUITE_P(Seeds, DesktopWholeGame, testing::Values(1U, 2U));

struct MissingDisplay {
    const char* name;
    std::optional<std::string> display;
};

void PrintTo(const MissingDisplay& missing, std::ostream* out) {
    *out << missing.name;
}

class ProgramWithoutDisplay : public testing::TestWithParam<MissingDisplay> {};

TEST_P(ProgramWithoutDisplay, ExitsWithStatusOneAndSaysWhyOnStandardError) {
    PtyProgram game(TILESLIDE_PROGRAM, {GetParam().display, true});
    EXPECT_EQ(game.waitForExit(5s), 1);
    EXPECT_EQ(game.outputWithin(100ms), "") << "nothing on standard output";

    const std::string message = game.errorOutput();
    EXPECT_NE(message.find("cannot open the X display"), std::string::npos) << message;
    EXPECT_NE(message.find("X11 desktop"), std::string::npos) << message;
    EXPECT_NE(message.find("DISPLAY"), std::string::npos) << message;
    ASSERT_FALSE(message.empty());
    EXPECT_EQ(message.find('\n'), message.size() - 1) << "one line: " << message;
}

INSTANTIATE_TEST_SUITE_P(Displays, ProgramWithoutDisplay,
                         testing::Values(MissingDisplay{"Unset", std::nullopt},
                                         MissingDisplay{"NoServerThere", std::string(":4096")}),
                         [](const auto& info) { return std::string(info.param.name); });
