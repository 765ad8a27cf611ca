// The cost of one keyboard query under a private X server, with SFML's display
// connection held for the whole run (as the program does) and without, beside the bare
// round trip that bounds it: XQueryKeymap on a connection of our own. Under Xvfb, or, with
// --wayland, under the XWayland of a headless sway, where every query is a round trip to
// XWayland.
//
//   tileslide_key_query_bench [--wayland] [--brief] [GOOGLE-BENCHMARK-OPTIONS]
//
// --brief runs each benchmark for a few iterations only, to show that it still runs.
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "DisplayConnectionHold.hpp"
#include "SfmlNames.hpp"
#include "WaylandSession.hpp"
#include "XvfbServer.hpp"

namespace {

constexpr benchmark::IterationCount briefIterations = 10;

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

// The physical limit of a query: one request and its reply on a connection that stays open.
void XQueryKeymapOnHeldConnection(benchmark::State& state, Display* display) {
    char keys[32];
    for (auto _ : state) {
        benchmark::DoNotOptimize(XQueryKeymap(display, keys));
    }
}

// Takes this program's own options out of the arguments, leaving Google Benchmark's.
struct Options {
    bool wayland = false;
    bool brief = false;

    Options(int& argc, char** argv) {
        std::vector<char*> kept{argv[0]};
        for (int i = 1; i < argc; ++i) {
            const std::string_view argument = argv[i];
            if (argument == "--wayland") {
                wayland = true;
            } else if (argument == "--brief") {
                brief = true;
            } else {
                kept.push_back(argv[i]);
            }
        }
        argc = static_cast<int>(kept.size());
        std::copy(kept.begin(), kept.end(), argv);
    }
};

}  // namespace

int main(int argc, char** argv) {
    const Options options(argc, argv);
    const bool wayland = options.wayland;
    std::optional<XvfbServer> xvfb;
    std::unique_ptr<WaylandSession> sway;
    if (wayland) {
        sway = WaylandSession::start(Compositor::sway());
        if (!sway || !sway->becomeOneOfItsPrograms()) {
            std::cerr << "cannot run: "
                      << (sway ? "cannot take on sway's user" : WaylandSession::whyNotStarted())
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
    // queries that open and close a connection each, and carries the bare round trips.
    Display* ownConnection = XOpenDisplay(nullptr);
    if (!ownConnection) {
        std::cerr << "cannot run: cannot open the X server's display\n";
        return 1;
    }
    for (auto* registered : {
             benchmark::RegisterBenchmark("XQueryKeymapOnHeldConnection",
                                          XQueryKeymapOnHeldConnection, ownConnection),
             benchmark::RegisterBenchmark("KeyQueryWithDisplayHeld", KeyQueryWithDisplayHeld),
             benchmark::RegisterBenchmark("KeyQueryWithoutDisplayHeld", KeyQueryWithoutDisplayHeld),
         }) {
        if (options.brief) {
            registered->Iterations(briefIterations);
        }
    }
    benchmark::AddCustomContext("X server", wayland ? "XWayland of a headless sway" : "Xvfb");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    XCloseDisplay(ownConnection);
    return 0;
}
