#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "ConsoleController.hpp"
#include "ConsoleOutput.hpp"
#include "DisplaySession.hpp"
#include "TerminalSession.hpp"

namespace {

// Nobody plays a board they cannot see: a failed write ends the game at once.
void leaveOnFailedWrite(int error) {
    const std::string line =
        std::string("tileslide: cannot write to standard output: ") + std::strerror(error);
    leaveEarly(line.c_str());
}

}  // namespace

int main() {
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
