// The cost of one keyboard query under a private X server, with SFML's display
// connection held for the whole run (as the program does) and without: under Xvfb, or,
// with --wayland, under the XWayland of a headless sway, where every query is a round trip
// to XWayland.
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>

#include "DisplayConnectionHold.hpp"
#include "SfmlNames.hpp"
#include "SwaySession.hpp"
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
    const bool wayland = argc > 1 && std::strcmp(argv[1], "--wayland") == 0;
    if (wayland) {
        argv[1] = argv[0];
        --argc;
        ++argv;
    }
    std::optional<XvfbServer> xvfb;
    std::unique_ptr<SwaySession> sway;
    if (wayland) {
        sway = SwaySession::start();
        if (!sway || !sway->becomeOneOfItsPrograms()) {
            std::cerr << "cannot run: "
                      << (sway ? "cannot take on sway's user" : SwaySession::whyNotStarted())
                      << '\n';
            return 1;
        }
    } else {
        xvfb = XvfbServer::start();
        if (!xvfb) {
            std::cerr << "cannot run: " << XvfbServer::whyNotStarted() << '\n';
            return 1;
        }
        setenv("DISPLAY", xvfb->display().c_str(), 1);
    }
    // A connection of our own, not SFML's, keeps the server from resetting between the
    // queries that open and close a connection each.
    Display* serverKeptBusy = XOpenDisplay(nullptr);
    benchmark::AddCustomContext("X server", wayland ? "XWayland of a headless sway" : "Xvfb");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    XCloseDisplay(serverKeptBusy);
    return 0;
}
