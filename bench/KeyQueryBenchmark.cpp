// The cost of one keyboard query under a private X server, with SFML's display
// connection held for the whole run (as the program does) and without.
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>

#include "SfmlNames.hpp"
#include "XvfbServer.hpp"

namespace {

void queryLeftArrow(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(sf::Keyboard::isKeyPressed(kbdh::leftArrowKey));
    }
}

void KeyQueryWithoutDisplayHeld(benchmark::State& state) {
    queryLeftArrow(state);
}

void KeyQueryWithDisplayHeld(benchmark::State& state) {
    const kbdh::DisplayConnectionHold displayConnectionHold;
    queryLeftArrow(state);
}

}  // namespace

BENCHMARK(KeyQueryWithoutDisplayHeld);
BENCHMARK(KeyQueryWithDisplayHeld);

int main(int argc, char** argv) {
    auto server = XvfbServer::start();
    if (!server) {
        std::cerr << "cannot run: " << XvfbServer::whyNotStarted() << '\n';
        return 1;
    }
    setenv("DISPLAY", server->display().c_str(), 1);
    // A connection of our own, not SFML's, keeps the server from resetting between the
    // queries that open and close a connection each.
    Display* serverKeptBusy = XOpenDisplay(server->display().c_str());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    XCloseDisplay(serverKeptBusy);
    return 0;
}
