#include <cstdlib>
#include <ctime>

#include "ConsoleController.hpp"

int main() {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    ConsoleController controller;
    controller.run();
    return 0;
}
