// The game on a KDE Plasma desktop: a headless KWin, whose Legacy X11 App Support says
// whether the keys typed into a Wayland window reach X11 programs too, with keys typed
// through KWin's fake input. Plasma 5.27 leaves it at None, where the game sees the arrows
// only while an X11 window has focus, as on sway; Plasma 6 passes the arrows on by default,
// as All does on both. The Wayland-native terminal is Konsole: foot 1.13 (Debian 12's)
// divides by the screen's size in inches, which KWin's virtual screen gives as none.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "CaseNames.hpp"
#include "FollowedFile.hpp"
#include "Processes.hpp"
#include "ReadmeQuotes.hpp"
#include "RequiredTests.hpp"
#include "WaylandDesktop.hpp"

using namespace std::chrono_literals;

struct LegacyX11AppSupport {
    // The setting's value, kwinrc's [Xwayland] XwaylandEavesdrops.
    const char* name;
    // Whether the arrows typed into a Wayland window reach the game.
    bool passesTheArrowsOn;
};

namespace {

// A shell line for Konsole: cat reads what Konsole passes on, key by key, and keeps it
// in "$TYPED".
const std::string catTheKeys = "stty -icanon -echo; exec cat > \"$TYPED\"";

}  // namespace

using cases::operator<<;

class KdeDesktop : public WaylandDesktop, public testing::WithParamInterface<LegacyX11AppSupport> {
protected:
    KdeDesktop() : WaylandDesktop(Compositor::kwin(GetParam().name)) {}

    void SetUp() override {
        if (!TILESLIDE_TYPES_THROUGH_FAKE_INPUT) {
            return skipOrFailWithout(
                "tileslide-virtual-keyboard was built without KWin's fake input protocol "
                "(Debian package plasma-wayland-protocols)");
        }
        if (!processes::findOnPath("konsole")) {
            return skipOrFailWithout(
                "konsole is not installed (Debian packages konsole, and qtwayland5 or "
                "qt6-wayland for the Qt it is built with)");
        }
        WaylandDesktop::SetUp();
    }

    // Fatal: opens Konsole, a Wayland-native terminal, running the shell line, which ends
    // with catTheKeys, and waits until it has the focus: Enter, typed again until cat has it.
    void openKonsole(const std::string& shellLine, const Environment& environment) {
        Environment variables = environment;
        variables.emplace_back("TYPED", inFolder("typed"));
        // Qt 5 opens its windows on X11 unless told.
        variables.emplace_back("QT_QPA_PLATFORM", "wayland");
        konsole.emplace(session->run({"konsole", "-e", "sh", "-c", shellLine}, variables));
        typed.emplace(inFolder("typed"));
        bool focused = false;
        for (int attempt = 0; attempt < 10 && !focused; ++attempt) {
            type({"Return"});
            focused = typed->text().upTo("\n", 2s).has_value();
        }
        ASSERT_TRUE(focused) << "Konsole never got the keys: " << typed->text().rest();
    }

    // Fatal: types the arrow into Konsole, which has the focus: Konsole always gets it, and
    // the game moves where the setting passes the arrows on. Elsewhere, while Konsole has
    // the arrow down, the X server answers the game's queries with it up.
    void typeIntoKonsole(const Arrow& arrow) {
        if (GetParam().passesTheArrowsOn) {
            pressAndRelease(arrow);
            ASSERT_NO_FATAL_FAILURE(expectMove(arrow));
        } else {
            holdWhile(arrow.keyName, [&] {
                EXPECT_TRUE(typed->text().waitFor(arrow.terminalSequence, boardTimeout))
                    << "Konsole did not get " << arrow.keyName;
                const auto seen = whatTheGameSees(arrow.keyName);
                EXPECT_EQ(seen, KeyboardQueries::Outcome::PressNotTaken)
                    << "the game's queries were not answered with " << arrow.keyName
                    << " up: " << (seen ? whyNotSeen(*seen) : "the keyboard did not answer");
            });
            EXPECT_EQ(shownText().rest(), "") << "the game moved";
        }
        EXPECT_TRUE(typed->text().upTo(arrow.terminalSequence, boardTimeout).has_value())
            << "Konsole did not get " << arrow.keyName << ": " << typed->text().rest();
    }

    std::optional<SessionProgram> konsole;
    // What Konsole passed on to cat.
    std::optional<FollowedFile> typed;
};

TEST_P(KdeDesktop, TheLaunchersWindowGetsTheArrows) {
    ASSERT_NO_FATAL_FAILURE(startGame({}, {installed("bin/tileslide-xterm")}));
    for (const Arrow& arrow : {arrows::up, arrows::right}) {
        pressAndRelease(arrow);
        ASSERT_NO_FATAL_FAILURE(expectMove(arrow));
    }
}

TEST_P(KdeDesktop, AGameInAWaylandNativeTerminalMovesOnlyWhereTheArrowsArePassedOn) {
    ASSERT_NO_FATAL_FAILURE(openKonsole("\"$TILESLIDE\" > \"$OUT\" 2> \"$ERR\" & " + catTheKeys,
                                        {{"TILESLIDE", installed("bin/tileslide")},
                                         {"OUT", inFolder("out")},
                                         {"ERR", inFolder("err")}}));
    readTheBoardsIn(inFolder("out"));
    ASSERT_NO_FATAL_FAILURE(expectTheStart(10s));
    for (const Arrow& arrow : {arrows::up, arrows::left}) {
        ASSERT_NO_FATAL_FAILURE(typeIntoKonsole(arrow));
    }

    // The one line that the player's page gives for a terminal that is not an X11 window,
    // which holds under either setting.
    const std::string errors = FollowedFile(inFolder("err")).text().rest();
    EXPECT_EQ(errors, lineTheReadmeQuotes("tileslide: this terminal is not an X11 window") + "\n");
}

TEST_P(KdeDesktop, ArrowsTypedIntoAnotherWindowMoveTheLaunchersGameOnlyWhereTheyArePassedOn) {
    ASSERT_NO_FATAL_FAILURE(startGame({}, {installed("bin/tileslide-xterm")}));
    ASSERT_NO_FATAL_FAILURE(openKonsole(catTheKeys, {}));
    for (const Arrow& arrow : {arrows::right, arrows::down}) {
        ASSERT_NO_FATAL_FAILURE(typeIntoKonsole(arrow));
    }
}

INSTANTIATE_TEST_SUITE_P(LegacyX11AppSupport, KdeDesktop,
                         testing::Values(LegacyX11AppSupport{"None", false},
                                         LegacyX11AppSupport{"All", true}),
                         cases::byName);
