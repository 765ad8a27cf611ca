#include "SessionKeyboard.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <utility>

namespace {

// Far longer than a step takes: the keyboard gives up on a press after three seconds.
constexpr int answerTimeoutMs = 30000;

}  // namespace

SessionKeyboard::SessionKeyboard(SessionProgram program, int connection)
    : program(std::move(program)), connection(connection) {}

SessionKeyboard::SessionKeyboard(SessionKeyboard&& other) noexcept
    : program(std::move(other.program)),
      connection(std::exchange(other.connection, -1)),
      unread(std::move(other.unread)) {}

SessionKeyboard::~SessionKeyboard() {
    // The end of its input ends the keyboard.
    if (connection >= 0) {
        close(connection);
    }
}

std::optional<KeyboardQueries::Outcome> SessionKeyboard::pressUntilSeen(const std::string& key) {
    return outcomeOf(ask("-W " + key));
}

std::optional<KeyboardQueries::Outcome> SessionKeyboard::whatAPollerSees(const std::string& key) {
    return outcomeOf(ask("-A " + key));
}

std::optional<KeyboardQueries::Outcome> SessionKeyboard::outcomeOf(std::optional<int> status) {
    // The statuses that tileslide-virtual-keyboard gives a press it waits on.
    switch (status.value_or(1)) {
        case 0:
            return KeyboardQueries::Outcome::Seen;
        case 2:
            return KeyboardQueries::Outcome::PressNotTaken;
        case 3:
            return KeyboardQueries::Outcome::NotSeen;
        default:
            return std::nullopt;
    }
}

void SessionKeyboard::press(const std::string& key) {
    ask("-P " + key);
}

void SessionKeyboard::release(const std::string& key) {
    ask("-p " + key);
}

bool SessionKeyboard::waitUntilTakenUp() {
    // The program reads its first step after a round trip to the compositor with the
    // keyboard and its keymap made: a wait of no time is answered once they are taken up.
    return ask("-s 0").has_value();
}

std::optional<int> SessionKeyboard::ask(const std::string& step) {
    const std::string line = step + "\n";
    // A keyboard that has ended gives an error here, not SIGPIPE.
    if (send(connection, line.data(), line.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(line.size())) {
        return std::nullopt;
    }
    for (;;) {
        const auto end = unread.find('\n');
        if (end != std::string::npos) {
            const int status = std::atoi(unread.substr(0, end).c_str());
            unread.erase(0, end + 1);
            return status;
        }
        pollfd ready{connection, POLLIN, 0};
        char buffer[64];
        if (poll(&ready, 1, answerTimeoutMs) <= 0) {
            return std::nullopt;
        }
        const ssize_t got = read(connection, buffer, sizeof buffer);
        if (got <= 0) {
            return std::nullopt;
        }
        unread.append(buffer, static_cast<std::size_t>(got));
    }
}
