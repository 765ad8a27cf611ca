// Runs the console object module exactly as delivered, linked with the real game and a
// scripted keyboard in place of SFML's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "BoardText.hpp"
#include "Boards.hpp"
#include "ConsoleController.hpp"
#include "CoutCapture.hpp"
#include "ScriptedKeyboard.hpp"
#include "SfmlNames.hpp"

using boards::Cells;
using boards::countOf;
using boards::tilesOn;
using Key = sf::Keyboard::Key;

namespace {

// Its size marks where the first board begins in the output.
const std::string banner = boards::bannerLine;

// Down is the default, so the result is meaningful only for the four arrows, which are all that
// the random presses choose from.
kbdh::Direction directionOf(Key key) {
    switch (key) {
        case kbdh::leftArrowKey:
            return kbdh::Left;
        case kbdh::rightArrowKey:
            return kbdh::Right;
        case kbdh::upArrowKey:
            return kbdh::Up;
        default:
            return kbdh::Down;
    }
}

}  // namespace

// The scripted keyboard is shared by all tests, hence the reset before each one. The capture is
// declared before the controller, so it is in place before the controller is built and until after
// it is destroyed.
class ConsoleModule : public testing::Test {
protected:
    ConsoleModule() { resetScriptedKeyboard(); }

    ScriptedKeyboard& keyboard = scriptedKeyboard();
    CoutCapture output;
    ConsoleController controller;
};

// The pause of 8 queries covers two passes of four. In the third pass Left, Right and Up are not
// held and query 11 finds Down, so every query from 12 on must be the wait for Down's release.
TEST_F(ConsoleModule, PollsLeftRightUpDownInThatOrderUntilAnArrowIsDownThenOnlyThatArrow) {
    keyboard.hold({}, 8);
    keyboard.hold({kbdh::downArrowKey}, 10);

    EXPECT_EQ(controller.waitArrowKeyPress(), kbdh::Down);

    // The key codes themselves, which SFML 2 and 3 share: Left, Right, Up, Down.
    const std::vector<int> pass = {71, 72, 73, 74};
    const auto& queried = keyboard.queried();
    // At least one query has to follow the third pass, or the second loop would check nothing.
    ASSERT_GT(queried.size(), 12U);
    for (std::size_t q = 0; q < 12; ++q) {
        EXPECT_EQ(static_cast<int>(queried.at(q)), pass.at(q % 4)) << "query " << q;
    }
    for (std::size_t q = 12; q < queried.size(); ++q) {
        EXPECT_EQ(static_cast<int>(queried.at(q)), 74) << "query " << q << " while Down is held";
    }
}

class ConsoleModuleHold : public ConsoleModule, public testing::WithParamInterface<int> {};

// Up is held for 5 queries, one more than a pass of four, so the polling asks for it while it is
// down wherever in a pass the hold begins. With a hold of 1, the query that finds Left is also the
// last one to see it held.
TEST_P(ConsoleModuleHold, OnePressAndReleaseIsOneMoveHoweverLongTheHold) {
    keyboard.hold({kbdh::leftArrowKey}, GetParam());
    keyboard.hold({}, 20);
    keyboard.hold({kbdh::upArrowKey}, 5);

    EXPECT_EQ(controller.waitArrowKeyPress(), kbdh::Left);
    EXPECT_EQ(controller.waitArrowKeyPress(), kbdh::Up);
}

INSTANTIATE_TEST_SUITE_P(Queries, ConsoleModuleHold, testing::Values(1, 2, 50, 100000));

// Left comes first in a pass, and while it is held only Left is asked for. Up is still down when
// Left is released, so the second call finds it without a new press.
TEST_F(ConsoleModule, LeftAndUpHeldTogetherGiveLeftThenUp) {
    keyboard.hold({kbdh::leftArrowKey, kbdh::upArrowKey}, 50);
    keyboard.hold({kbdh::upArrowKey}, 50);

    EXPECT_EQ(controller.waitArrowKeyPress(), kbdh::Left);
    EXPECT_EQ(controller.waitArrowKeyPress(), kbdh::Up);
}

// The first 40 queries are ten passes that find nothing, and the 4 after them make one whole pass,
// enough to reach Right.
TEST_F(ConsoleModule, OtherKeysAreNeverAskedFor) {
    keyboard.hold({Key::Space, Key::Enter}, 40);
    keyboard.hold({kbdh::rightArrowKey}, 4);

    EXPECT_EQ(controller.waitArrowKeyPress(), kbdh::Right);
    for (const Key key : keyboard.queried()) {
        // The arrow codes run without a gap from Left, 71, to Down, 74, so the range holds the
        // four arrows and nothing else.
        EXPECT_TRUE(key >= kbdh::leftArrowKey && key <= kbdh::downArrowKey)
            << "key " << static_cast<int>(key);
    }
}

class ConsoleModuleGame : public ConsoleModule, public testing::WithParamInterface<unsigned> {
protected:
    // Plays a whole game of random arrows; returns what was printed before the first key
    // query and after it.
    void playToTheEnd() {
        // The seed fixes where the new tiles go as well as which arrows are pressed, so a failing
        // game can be played again.
        std::srand(GetParam());
        keyboard.pressRandomArrowsAfterTheScript(GetParam());
        // The action runs inside the first query, when the opening output is complete and no key
        // has been answered. Taking the text there empties the capture, so what is left after
        // run() is the rest of the game.
        keyboard.onFirstQuery([this] { beforeFirstKey = output.take(); });
        controller.run();
        afterFirstKey = output.take();
    }

    std::string beforeFirstKey;
    std::string afterFirstKey;
};

TEST_P(ConsoleModuleGame, BannerAndABoardWithOneTwoComeBeforeAnyKey) {
    playToTheEnd();

    ASSERT_EQ(beforeFirstKey.substr(0, banner.size()), banner);
    const auto first = boards::parseBlocks(beforeFirstKey.substr(banner.size()));
    ASSERT_TRUE(first.has_value()) << beforeFirstKey;
    ASSERT_EQ(first->size(), 1U);
    EXPECT_EQ(tilesOn(first->front()), 1);
    EXPECT_EQ(countOf(2, first->front()), 1) << "the one tile is a 2";
}

TEST_P(ConsoleModuleGame, EveryKeyIsOneMoveAndTheFinalBoardIsPrintedTwice) {
    playToTheEnd();

    // Without the banner the two parts join into one list of boards, in which board n is the state
    // before move n, counted from 0, and board n + 1 the state after it.
    const auto all = boards::parseBlocks(beforeFirstKey.substr(banner.size()) + afterFirstKey);
    ASSERT_TRUE(all.has_value()) << afterFirstKey;
    const auto& presses = keyboard.randomPresses();
    // A game of 3 presses prints 5 boards: the first, one after each press and the last again. The
    // assertion also keeps the indices below in range.
    ASSERT_EQ(all->size(), presses.size() + 2) << "the first board, one a move, the last again";
    for (std::size_t move = 0; move < presses.size(); ++move) {
        const std::string why =
            boards::whyNotOneMove(all->at(move), directionOf(presses.at(move)), all->at(move + 1));
        ASSERT_EQ(why, "") << "move " << move + 1;
    }
    EXPECT_EQ(all->back(), all->at(all->size() - 2));
    EXPECT_TRUE(boards::gridFrom(all->back()).isOver());
    // The last two boards are both the final one and are left out: of 5 boards, 0 to 2 must still
    // have a move, so the game did not run on past its end.
    for (std::size_t board = 0; board + 2 < all->size(); ++board) {
        EXPECT_FALSE(boards::gridFrom(all->at(board)).isOver()) << "board " << board;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, ConsoleModuleGame, testing::Values(1U, 17U, 2026U));
