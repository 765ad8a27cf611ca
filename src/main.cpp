#include <cstdlib>
#include <cstring>
#include <ctime>

#include "CommandLine.hpp"
#include "ConsoleController.hpp"
#include "ConsoleOutput.hpp"
#include "DisplaySession.hpp"
#include "TerminalSession.hpp"

namespace {

// Nobody plays a board they cannot see: a failed write ends the game at once.
void leaveOnFailedWrite(int error) {
    leaveEarly(ConsoleOutput::failureLine(std::strerror(error)).c_str());
}

}  // namespace

int main(int argc, char* argv[]) {
    // First of all, so that a pipe whose reader has left ends the answer to an option, as
    // it ends the game, with one line and status 1 rather than by SIGPIPE.
    failWritesToBrokenPipes();
    // Answered before anything is opened: asking for help needs neither a display nor a
    // terminal, and leaves the typed keys alone.
    const CommandLine commandLine(argc, argv);
    if (commandLine.request() != CommandLine::Request::Play) {
        return commandLine.answer(TILESLIDE_VERSION);
    }

    if (!openStandardStreams()) {
        return EXIT_FAILURE;
    }
    ConsoleOutput output(leaveOnFailedWrite);
    DisplaySession display;

    std::srand(static_cast<unsigned>(std::time(nullptr)));
    ConsoleController controller;
    controller.run();

    discardTypedKeys();
    display.gameIsOver();
    return EXIT_SUCCESS;
}
