// The game and its launcher tileslide-xterm started where they can open no X display:
// DISPLAY unset, empty, naming no server or a screen that the server lacks, and for the
// launcher no xterm to open a window with, or no game to run in it. Each ends with status 1
// after one line on standard error that says why and what to do.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "CaseNames.hpp"
#include "DesktopGame.hpp"
#include "ErrorLines.hpp"
#include "Processes.hpp"
#include "ProgramUnderTest.hpp"
#include "PtyProgram.hpp"
#include "ReadmeQuotes.hpp"
#include "ScratchFolder.hpp"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// A search path like the test's own, with every program of it but the one left out, as
// on a system where that one is not installed.
std::string searchPathWithout(const std::string& program, const std::string& folder) {
    std::istringstream directories(processes::searchPath());
    for (std::string directory; std::getline(directories, directory, ':');) {
        std::error_code unreadable;
        for (const auto& entry : fs::directory_iterator(directory, unreadable)) {
            const fs::path link = fs::path(folder) / entry.path().filename();
            std::error_code taken;
            if (entry.path().filename() != program && !fs::exists(link, taken)) {
                fs::create_symlink(entry.path(), link, taken);
            }
        }
    }
    return folder;
}

// Checks that the message holds every one of the parts.
void expectEachIn(const std::string& message, const std::vector<std::string>& parts) {
    for (const std::string& part : parts) {
        EXPECT_NE(message.find(part), std::string::npos) << message;
    }
}

}  // namespace

// A program run with DISPLAY as the case gives it, which ends without opening a window.
template <typename Case>
class WithoutADisplay : public testing::TestWithParam<Case> {
protected:
    // Ends the program, should it still run, before the fixture's own folders go.
    void TearDown() override { program.reset(); }

    // Starts the program at the path with the options and DISPLAY as the case has it, and
    // waits for it to end: its exit status, or nothing if it still runs after 5 seconds.
    std::optional<int> runToItsEnd(const std::string& path, PtyProgram::Options options = {}) {
        options.display = this->GetParam().display;
        program.emplace(path, options);
        return program->waitForExit(5s);
    }

    std::optional<PtyProgram> program;
};

struct MissingDisplay {
    const char* name;
    std::optional<std::string> display;
    // What the message must say of this display, and what it must not claim.
    std::string says;
    std::string doesNotSay;
};

using cases::operator<<;

class ProgramWithoutDisplay : public WithoutADisplay<MissingDisplay> {};

TEST_P(ProgramWithoutDisplay, ExitsWithStatusOneAfterOneLineOnStandardErrorSayingWhyAndWhatToDo) {
    EXPECT_EQ(runToItsEnd(programUnderTest()), 1);
    EXPECT_EQ(program->output().rest(100ms), "") << "nothing on standard output";

    const std::string message = program->errorOutput();
    expectEachIn(message, {"cannot open the X display", "X11 desktop", "DISPLAY", GetParam().says});
    EXPECT_EQ(message.find(GetParam().doesNotSay), std::string::npos) << message;
    ASSERT_NO_FATAL_FAILURE(expectOneLine(message));
}

INSTANTIATE_TEST_SUITE_P(
    Displays, ProgramWithoutDisplay,
    testing::Values(MissingDisplay{"Unset", std::nullopt, "(DISPLAY is not set)", "XAUTHORITY"},
                    MissingDisplay{"Empty", std::string(), "(DISPLAY is empty)", "not set"},
                    MissingDisplay{"NoServerThere", std::string(":4096"), "\":4096\"",
                                   "DISPLAY is not set"},
                    // Shown escaped, so that it cannot break the line
                    // or drive the terminal.
                    MissingDisplay{"ControlCharacters", std::string(":1\n\x1b[2J\\\""),
                                   "\":1\\n\\x1b[2J\\\\\\\"\"", "\x1b"},
                    // C1 controls too, as bytes and in UTF-8: 0x9d starts an operating
                    // system command, such as one that sets the window's title.
                    MissingDisplay{"C1Controls",
                                   std::string(":1\x9d"
                                               "2;x\xc2\x9c"),
                                   "\":1\\x9d2;x\\xc2\\x9c\"", "\x9d"},
                    // A right-to-left override, which would turn the rest of the line
                    // around, and a zero-width space.
                    MissingDisplay{"DirectionOverride", std::string(":1\xe2\x80\xae:2\xe2\x80\x8b"),
                                   "\":1\\xe2\\x80\\xae:2\\xe2\\x80\\x8b\"", "\xe2\x80"},
                    // Cut, with its length said, rather than making a line of its own length.
                    MissingDisplay{"LongerThanALine", ":4096" + std::string(119995, 'x'),
                                   "\"... (120000 bytes in all)", std::string(100, 'x')}),
    cases::byName);

// What the launcher cannot find where it looks.
enum class Missing { Nothing, Xterm, Game };

struct UnopenableWindow {
    const char* name;
    std::optional<std::string> display;
    Missing missing;
    // What the launcher's line must say.
    std::string why;
    const char* wayOut;
};

class LauncherWithoutAWindow : public WithoutADisplay<UnopenableWindow> {
protected:
    std::optional<ScratchFolder> scratch;
};

TEST_P(LauncherWithoutAWindow, ExitsWithStatusOneAfterOneLineOfItsOwnSayingWhyAndWhatToDo) {
    PtyProgram::Options options;
    std::string launcher = launcherUnderTest();
    if (GetParam().missing != Missing::Nothing) {
        scratch.emplace("tileslide-launcher");
        const bool gameMissing = GetParam().missing == Missing::Game;
        const fs::path bin = scratch->path / "bin";
        fs::create_directories(bin);
        options.environment.emplace_back(
            "PATH", searchPathWithout(gameMissing ? "tileslide" : "xterm", bin.string()));
        if (gameMissing) {
            // A copy, with no game beside it.
            launcher = (scratch->path / "tileslide-xterm").string();
            fs::copy_file(launcherUnderTest(), launcher);
        }
    }
    EXPECT_EQ(runToItsEnd(launcher, options), 1);

    const std::string message = program->errorOutput();
    EXPECT_EQ(message.rfind("tileslide-xterm: ", 0), 0) << message;
    expectEachIn(message, {GetParam().why, GetParam().wayOut});
    ASSERT_NO_FATAL_FAILURE(expectOneLine(message));
    // Nothing that could drive the terminal: no control character, no direction control.
    for (const std::string raw : {"\x1b", "\x07", "\x9d", "\xe2\x80\xae"}) {
        EXPECT_EQ(message.find(raw), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Causes, LauncherWithoutAWindow,
    testing::Values(
        UnopenableWindow{"DisplayUnset", std::nullopt, Missing::Nothing, "DISPLAY is not set",
                         "X11 or XWayland"},
        UnopenableWindow{"DisplayEmpty", std::string(), Missing::Nothing, "DISPLAY is empty",
                         "X11 or XWayland"},
        UnopenableWindow{"NoServerThere", std::string(":4096"), Missing::Nothing,
                         "cannot open the X display \":4096\": either no X server is there",
                         "X11 or XWayland"},
        // Escaped as the game escapes it: an operating system command that sets the title,
        // and a right-to-left override.
        UnopenableWindow{"ControlCharactersInItsName", std::string("\x1b]2;pwned\a:0"),
                         Missing::Nothing, "\"\\x1b]2;pwned\\x07:0\"", "X11 or XWayland"},
        UnopenableWindow{"DirectionOverrideInItsName", std::string(":0\xe2\x80\xae"),
                         Missing::Nothing, "\":0\\xe2\\x80\\xae\"", "X11 or XWayland"},
        UnopenableWindow{"XtermMissing", std::string(":4096"), Missing::Xterm,
                         "xterm is not installed", "package xterm"},
        UnopenableWindow{"GameMissing", std::string(":4096"), Missing::Game,
                         "tileslide is not installed", "nor on PATH"}),
    cases::byName);

// The game or its launcher, and how its own lines begin.
struct StartedProgram {
    const char* name;
    std::string (*path)();
    const char* linePrefix;
};

// A display whose X server is there, but whose name asks for a screen that the server
// lacks: Xvfb has one screen, numbered 0. It does not reset when its last client leaves, as
// a desktop's server, which always has clients, never does: the connection that Xlib makes
// before it finds no such screen would be the last.
class OnAScreenTheServerLacks : public DesktopGame,
                                public testing::WithParamInterface<StartedProgram> {
protected:
    OnAScreenTheServerLacks() : DesktopGame({"-noreset"}) {}
};

TEST_P(OnAScreenTheServerLacks,
       ExitsWithStatusOneAfterOneLineSayingTheServerIsThereButNotTheScreen) {
    PtyProgram::Options options;
    options.display = server->display() + ".5";
    game.emplace(GetParam().path(), options);
    EXPECT_EQ(game->waitForExit(5s), 1);

    const std::string message = game->errorOutput();
    EXPECT_EQ(message.rfind(GetParam().linePrefix, 0), 0) << message;
    expectEachIn(message, {"\"" + *options.display + "\"",
                           "the X server is there, but it has no such screen (it has 1 screen"});
    EXPECT_EQ(message.find("no X server is there"), std::string::npos) << message;
    ASSERT_NO_FATAL_FAILURE(expectOneLine(message));
}

INSTANTIATE_TEST_SUITE_P(Programs, OnAScreenTheServerLacks,
                         testing::Values(StartedProgram{"Game", programUnderTest, "tileslide: "},
                                         StartedProgram{"Launcher", launcherUnderTest,
                                                        "tileslide-xterm: "}),
                         cases::byName);

// The line that the player's page quotes for a game started with no display is the game's.
TEST(ProgramWithDisplayUnset, SaysTheLineThatTheReadmeQuotes) {
    PtyProgram program(programUnderTest(), PtyProgram::Options{});
    EXPECT_EQ(program.waitForExit(5s), 1);
    EXPECT_EQ(program.errorOutput(),
              lineTheReadmeQuotes("tileslide: cannot open the X display") + "\n");
}
