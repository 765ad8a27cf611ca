/*
 * Turns a source that delivers text in pieces into calls that wait for something in it. Text flows
 * from the source into pending, and readUntil() tests a condition on it around each short read.
 * What a call does not take stays in pending for the next one.
 */
#include "GrowingText.hpp"

#include <utility>

#include "BoardText.hpp"
#include "WaitUntil.hpp"

namespace {

// Short enough to answer a writer at once: a source returns as soon as something comes.
constexpr GrowingText::Duration readingSlice{5};

}  // namespace

GrowingText::GrowingText(Source source) : source(std::move(source)) {}

template <typename Found>
bool GrowingText::readUntil(Found found, Duration timeout) {
    return waitUntil(
        [&] {
            // Tested before reading, since text already pending may be enough and a read could
            // wait for nothing.
            if (found()) {
                return true;
            }
            source(pending, readingSlice);
            return found();
        },
        timeout, Duration::zero());
}

std::optional<std::string> GrowingText::nextBlock(Duration timeout) {
    std::optional<std::string> block;
    readUntil(
        [&] {
            // This condition changes pending as it tests, so readUntil() must not call it again
            // after it succeeds: block would be overwritten.
            block = boards::takeBlock(pending);
            return block.has_value();
        },
        timeout);
    return block;
}

bool GrowingText::expectText(const std::string& text, Duration timeout) {
    // Waits for the length alone, so a wrong text that is long enough fails without using up the
    // timeout.
    readUntil([&] { return pending.size() >= text.size(); }, timeout);
    if (pending.compare(0, text.size(), text) != 0) {
        return false;
    }
    pending.erase(0, text.size());
    return true;
}

std::optional<std::string> GrowingText::upTo(const std::string& text, Duration timeout) {
    if (!readUntil([&] { return pending.find(text) != std::string::npos; }, timeout)) {
        return std::nullopt;
    }
    std::string taken = pending.substr(0, pending.find(text) + text.size());
    pending.erase(0, taken.size());
    return taken;
}

bool GrowingText::waitFor(const std::string& part, Duration timeout) {
    return readUntil([&] { return pending.find(part) != std::string::npos; }, timeout);
}

void GrowingText::readFor(Duration time) {
    readUntil([] { return false; }, time);
}

std::string GrowingText::rest(Duration after) {
    readFor(after);
    return pending;
}

std::string GrowingText::restToTheEnd(Duration timeout) {
    // Here the source's false, the end of the text, ends the wait; after a timeout, what has come
    // so far is returned.
    waitUntil([&] { return !source(pending, readingSlice); }, timeout, Duration::zero());
    return std::exchange(pending, std::string());
}
