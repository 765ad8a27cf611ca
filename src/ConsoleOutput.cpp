/*
 * Collects what is printed to std::cout and writes it to standard output up to the last newline
 * held. No put area is set up, so characters arrive through overflow or xsputn, are appended to
 * held, and leave through writeOut. The first error is kept for good: from then on writeOut writes
 * nothing, drops what is held and returns false.
 */
#include "ConsoleOutput.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <utility>

ConsoleOutput::ConsoleOutput(FailureHandler onFailure)
    : onFailure(onFailure), previous(std::cout.rdbuf(this)) {}

ConsoleOutput::~ConsoleOutput() {
    // Text after the last newline is still held at this point. A failure here can still call the
    // handler.
    sync();
    std::cout.rdbuf(previous);
}

std::string ConsoleOutput::failure() const {
    return firstError == 0 ? std::string() : std::string(std::strerror(firstError));
}

std::string ConsoleOutput::failureLine(const std::string& cause) {
    return "tileslide: cannot write to standard output: " + cause;
}

ConsoleOutput::int_type ConsoleOutput::overflow(int_type ch) {
    // End-of-file carries no character and only asks for a flush; not_eof turns it into a value
    // that means success.
    if (traits_type::eq_int_type(ch, traits_type::eof())) {
        return sync() == 0 ? traits_type::not_eof(ch) : traits_type::eof();
    }
    held.push_back(traits_type::to_char_type(ch));
    return writeWholeLines() ? ch : traits_type::eof();
}

std::streamsize ConsoleOutput::xsputn(const char* text, std::streamsize count) {
    held.append(text, static_cast<std::size_t>(count));
    return writeWholeLines() ? count : 0;
}

int ConsoleOutput::sync() {
    return writeOut(held.size()) ? 0 : -1;
}

bool ConsoleOutput::writeWholeLines() {
    // With "ab\ncd" held, the newline is at 2, so 3 characters go out and "cd" waits for its own
    // newline or a flush.
    const std::size_t lastNewline = held.rfind('\n');
    return lastNewline == std::string::npos || writeOut(lastNewline + 1);
}

bool ConsoleOutput::writeOut(std::size_t count) {
    std::size_t written = 0;
    while (firstError == 0 && written < count) {
        // write may take only part of the text, so each turn resumes after what has been taken.
        const ssize_t result = write(STDOUT_FILENO, held.data() + written, count - written);
        if (result > 0) {
            written += static_cast<std::size_t>(result);
        } else if (result < 0 && errno == EINTR) {
            continue;
        } else if (result < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitUntilWritable()) {
                firstError = errno;
            }
        } else {
            // A result of 0 sets no errno, so EIO stands for it.
            firstError = result == 0 ? EIO : errno;
        }
    }
    // What cannot be written is dropped: the stream goes bad and reports the failure.
    held.erase(0, firstError == 0 ? count : held.size());
    // Reported once: the handler is forgotten before it is called.
    if (firstError != 0 && onFailure != nullptr) {
        std::exchange(onFailure, nullptr)(firstError);
    }
    return firstError == 0;
}

bool ConsoleOutput::waitUntilWritable() {
    pollfd writable{STDOUT_FILENO, POLLOUT, 0};
    int ready = 0;
    // Waits without a time limit, and again after a signal. An error condition also ends the wait,
    // and the next write then reports it.
    while ((ready = poll(&writable, 1, -1)) < 0 && errno == EINTR) {
    }
    return ready > 0;
}
