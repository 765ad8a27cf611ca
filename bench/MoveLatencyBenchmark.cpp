// The time from the release of an arrow key, injected into a private X server, to the
// new board read on the game's terminal, over many moves of real games.
//
//   tileslide_move_latency_bench [MOVES | --brief]
//
// MOVES is 200 unless given; --brief plays a few moves only, to show that it still runs.
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "BoardText.hpp"
#include "KeyInjector.hpp"
#include "PtyProgram.hpp"
#include "XvfbServer.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto boardTimeout = 5s;
constexpr int briefMoves = 5;
const unsigned long arrowKeys[] = {XK_Left, XK_Right, XK_Up, XK_Down};

// Sorts its own copy, so the caller's samples stay in the order measured. The index is rounded
// down: with 200 values, a share of 0.95 gives 0.95 * 199 = 189.05, hence element 189. The values
// must not be empty, or size() - 1 would wrap around.
double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1));
    return values.at(index);
}

// What the game shows on its terminal: the one place that names how the tests' harness
// reads it.
GrowingText& shownText(PtyProgram& game) {
    return game.output();
}

// One game's board after the banner, or nothing when the game did not start.
std::optional<boards::Cells> startGame(std::optional<PtyProgram>& game,
                                       const std::string& display) {
    game.reset();
    PtyProgram::Options options;
    options.display = display;
    game.emplace(TILESLIDE_PROGRAM, options);
    if (!shownText(*game).expectText(boards::bannerLine, boardTimeout)) {
        return std::nullopt;
    }
    const auto block = shownText(*game).nextBlock(boardTimeout);
    return block ? boards::parseBlock(*block) : std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view argument = argc > 1 ? argv[1] : "";
    const int moves = argument == "--brief" ? briefMoves
                      : argc > 1            ? std::max(1, std::atoi(argv[1]))
                                            : 200;
    auto server = XvfbServer::start();
    if (!server) {
        std::cerr << "cannot run: " << XvfbServer::whyNotStarted() << '\n';
        return 1;
    }
    std::optional<PtyProgram> game;
    auto board = startGame(game, server->display());
    KeyInjector keys(server->display());
    std::mt19937 random(1);
    std::vector<double> microseconds;
    int games = 1;
    while (board && static_cast<int>(microseconds.size()) < moves) {
        const unsigned long key = arrowKeys[std::uniform_int_distribution<int>(0, 3)(random)];
        keys.press(key);
        std::this_thread::sleep_for(20ms);
        keys.release(key);
        const auto released = Clock::now();
        const auto block = shownText(*game).nextBlock(boardTimeout);
        const auto shown = Clock::now();
        if (!block) {
            std::cerr << "no board after a key release\n";
            return 1;
        }
        microseconds.push_back(std::chrono::duration<double, std::micro>(shown - released).count());
        board = boards::parseBlock(*block);
        if (board && boards::gridFrom(*board).isOver()) {
            board = startGame(game, server->display());
            ++games;
        }
    }
    if (!board) {
        std::cerr << "the game did not print a board in time\n";
        return 1;
    }
    std::cout << "key release to new board on the terminal, " << microseconds.size() << " moves in "
              << games << " games:\n"
              << "  median " << percentile(microseconds, 0.5) << " us\n"
              << "  95th percentile " << percentile(microseconds, 0.95) << " us\n"
              << "  fastest " << percentile(microseconds, 0.0) << " us, slowest "
              << percentile(microseconds, 1.0) << " us\n";
    return 0;
}
