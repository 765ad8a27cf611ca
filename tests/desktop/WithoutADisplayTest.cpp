// The game and its launcher tileslide-xterm started where they can open no X display:
// DISPLAY unset, empty or naming no server, and for the launcher no xterm to open a window
// with. Each ends with status 1 after one line on standard error that says why and what
// to do.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "ErrorLines.hpp"
#include "Processes.hpp"
#include "ProgramUnderTest.hpp"
#include "PtyProgram.hpp"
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

// A case's name, as the name of its test.
template <typename Case>
std::string nameOf(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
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
    const char* says;
    const char* doesNotSay;
};

void PrintTo(const MissingDisplay& missing, std::ostream* out) {
    *out << missing.name;
}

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
                                   "\":1\\x9d2;x\\xc2\\x9c\"", "\x9d"}),
    nameOf<MissingDisplay>);

struct UnopenableWindow {
    const char* name;
    std::optional<std::string> display;
    bool xtermInstalled;
    // What the launcher's line must say.
    const char* why;
    const char* wayOut;
};

void PrintTo(const UnopenableWindow& unopenable, std::ostream* out) {
    *out << unopenable.name;
}

class LauncherWithoutAWindow : public WithoutADisplay<UnopenableWindow> {
protected:
    std::optional<ScratchFolder> scratch;
};

TEST_P(LauncherWithoutAWindow, ExitsWithStatusOneAfterOneLineOfItsOwnSayingWhyAndWhatToDo) {
    PtyProgram::Options options;
    if (!GetParam().xtermInstalled) {
        scratch.emplace("tileslide-launcher");
        options.environment.emplace_back("PATH", searchPathWithout("xterm", scratch->path));
    }
    EXPECT_EQ(runToItsEnd(launcherUnderTest(), options), 1);

    const std::string message = program->errorOutput();
    EXPECT_EQ(message.rfind("tileslide-xterm: ", 0), 0) << message;
    expectEachIn(message, {GetParam().why, GetParam().wayOut});
    ASSERT_NO_FATAL_FAILURE(expectOneLine(message));
}

INSTANTIATE_TEST_SUITE_P(Causes, LauncherWithoutAWindow,
                         testing::Values(UnopenableWindow{"DisplayUnset", std::nullopt, true,
                                                          "DISPLAY is not set", "X11 or XWayland"},
                                         UnopenableWindow{"DisplayEmpty", std::string(), true,
                                                          "DISPLAY is empty", "X11 or XWayland"},
                                         UnopenableWindow{"XtermMissing", std::string(":4096"),
                                                          false, "xterm is not installed",
                                                          "package xterm"}),
                         nameOf<UnopenableWindow>);
