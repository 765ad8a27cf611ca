// Plays the built program as a person does: on a terminal, under a real X server, with
// arrow keys pressed and released on the server's keyboard.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "DesktopGame.hpp"

using arrows::down;
using arrows::left;
using arrows::right;
using arrows::up;
using namespace std::chrono_literals;

TEST_F(DesktopGame, ShowsTheBannerAndABoardWithOneTwoBeforeAnyKey) {
    ASSERT_NO_FATAL_FAILURE(startGame());
    expectNoMoreOutputWithin(300ms);
}

TEST_F(DesktopGame, KeepsWaitingWhenItIsTheServersOnlyClient) {
    ASSERT_NO_FATAL_FAILURE(startGame());
    expectNoMoreOutputWithin(2s);
    EXPECT_TRUE(game->isRunning()) << game->errorOutput();

    pressAndRelease(right);
    ASSERT_NO_FATAL_FAILURE(expectMove(right));
}

// The time each key is held down, in milliseconds.
class DesktopGameHold : public DesktopGame, public testing::WithParamInterface<int> {};

TEST_P(DesktopGameHold, EachPressAndReleaseGivesExactlyOneBoard) {
    ASSERT_NO_FATAL_FAILURE(startGame());
    for (const Arrow& arrow : {down, left, up, right}) {
        pressAndRelease(arrow, std::chrono::milliseconds(GetParam()));
        ASSERT_NO_FATAL_FAILURE(expectMove(arrow));
        expectNoMoreOutputWithin(200ms);
    }
}

INSTANTIATE_TEST_SUITE_P(Holds, DesktopGameHold, testing::Values(40, 300),
                         [](const auto& info) { return std::to_string(info.param) + "ms"; });

TEST_F(DesktopGame, LeftAndUpHeldTogetherGiveLeftThenUpOnceLeftIsReleased) {
    ASSERT_NO_FATAL_FAILURE(startGame());
    // The game asks for one key at a time, so both arrows must be down before it starts
    // a round of asking: they are pressed while it waits for Down to be released.
    keys().press(XK_Down);
    keys().waitUntilSeenDown(XK_Down);
    keys().press(XK_Left);
    keys().press(XK_Up);
    // Down is released once the game has asked for it again, with both arrows down.
    keys().waitUntilSeenDown(XK_Down);
    keys().release(XK_Down);
    ASSERT_NO_FATAL_FAILURE(expectMove(down));
    ASSERT_NE(boards::swiped(board, kbdh::Left), boards::swiped(board, kbdh::Up))
        << "Left and Up cannot be told apart on\n"
        << boards::toString(board);

    // Each is seen again once the game asks for a key after the board before.
    keys().waitUntilSeenDown(XK_Left);
    keys().release(XK_Left);
    ASSERT_NO_FATAL_FAILURE(expectMove(left));
    keys().waitUntilSeenDown(XK_Up);
    keys().release(XK_Up);
    ASSERT_NO_FATAL_FAILURE(expectMove(up));
    expectNoMoreOutputWithin(200ms);
}

class DesktopWholeGame : public DesktopGame, public testing::WithParamInterface<unsigned> {};

TEST_P(DesktopWholeGame, PlaysToGameOverPrintsTheFinalBoardTwiceAndExitsWithZero) {
    ASSERT_NO_FATAL_FAILURE(startGame());
    ASSERT_NO_FATAL_FAILURE(playWholeGame(GetParam()));
    EXPECT_EQ(game->waitForExit(boardTimeout), 0);
    expectNoMoreOutputWithin(100ms);
    EXPECT_EQ(game->errorOutput(), "");
}

INSTANTIATE_TEST_SUITE_P(Seeds, DesktopWholeGame, testing::Values(1U, 2U));
