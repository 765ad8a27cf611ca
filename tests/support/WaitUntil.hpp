#pragma once

#include <chrono>
#include <thread>

// Checks done() until it holds, pausing after each check that fails; false if it still
// does not hold once the timeout has passed. A done() that waits itself, such as one that
// reads what comes within a few milliseconds, is given no pause.
template <typename Condition>
bool waitUntil(Condition done, std::chrono::milliseconds timeout,
               std::chrono::milliseconds pause = std::chrono::milliseconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(pause);
    }
    return true;
}
