#include <gtest/gtest.h>

#include <SFML/System/Err.hpp>
#include <optional>
#include <ostream>
#include <sstream>
#include <streambuf>

#include "RefusedConnectionGuard.hpp"

namespace {

// The line that SFML writes before its abort() when it cannot open its connection.
const char* const sfmlLine = "Failed to open X11 display\n";

}  // namespace

// SFML's error stream led into a buffer of the test's own, as it leads to standard error
// in the game, and led back there afterwards.
class RefusedConnectionGuardTest : public testing::Test {
protected:
    void SetUp() override { original = sf::err().rdbuf(&before); }
    void TearDown() override { sf::err().rdbuf(original); }

    std::stringbuf before;
    std::streambuf* original = nullptr;
};

TEST_F(RefusedConnectionGuardTest,
       WhileItLivesSfmlsLineEndsTheProgramWithStatusOneAndOurLineAfterIt) {
    EXPECT_EXIT(
        {
            RefusedConnectionGuard guard(":7\x1b");
            sf::err() << sfmlLine;
            sf::err().flush();
        },
        testing::ExitedWithCode(1),
        "^Failed to open X11 display\ntileslide: the X display \":7\\\\x1b\" took one connection "
        "but refused the next \\(.*\\)\\, so the arrow keys cannot be read\\.\n$");
}

TEST_F(RefusedConnectionGuardTest, OnceItGoesSfmlsErrorStreamLeadsWhereItLedBefore) {
    std::optional<RefusedConnectionGuard> guard;
    guard.emplace(":7");
    guard.reset();
    sf::err() << "a later warning" << std::flush;
    EXPECT_TRUE(sf::err().good());
    EXPECT_EQ(before.str(), "a later warning");
}
