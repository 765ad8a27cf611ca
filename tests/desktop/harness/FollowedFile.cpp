/*
 * Follows a growing file by polling it. Each read appends the new bytes to pending, strips
 * carriage returns and echoed arrows there, and the waiting functions then look at pending.
 * nextBlock() and expectText() take what they match off its front, while waitFor() and restAfter()
 * leave it in place, so the order of calls decides what a later one finds.
 */
#include "FollowedFile.hpp"

#include <fstream>
#include <iterator>
#include <thread>
#include <utility>

#include "BoardText.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// A terminal with echo on shows each arrow key typed as these, in caret notation.
constexpr const char* echoedArrows[] = {"^[[A", "^[[B", "^[[C", "^[[D"};

void leaveOut(std::string& text, const std::string& part) {
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at)) {
        // The search goes on from the same position, since the text after the erased part has
        // moved there.
        text.erase(at, part.size());
    }
}

// Waits until done() holds, reading what comes meanwhile; false on timeout.
template <typename Condition>
bool readUntil(Condition done, FollowedFile::Duration timeout) {
    const auto deadline = Clock::now() + timeout;
    // The condition is tested before the clock, so even a zero timeout gets one read.
    while (!done()) {
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace

FollowedFile::FollowedFile(std::string path) : path(std::move(path)) {}

void FollowedFile::readMore() {
    // Opened afresh on each read; while the file does not exist, nothing is added and offset stays
    // at 0.
    std::ifstream file(path, std::ios::binary);
    file.seekg(offset);
    const std::string added{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // Counts the bytes as they are in the file, before any are stripped, so that the next read
    // starts at the right place.
    offset += static_cast<std::streamoff>(added.size());
    pending += added;
    // Strips all of pending, not just what was added, so that an echo split over two reads, "^[["
    // and then "D", still goes.
    leaveOut(pending, "\r");
    for (const char* echoed : echoedArrows) {
        leaveOut(pending, echoed);
    }
}

std::optional<std::string> FollowedFile::nextBlock(Duration timeout) {
    std::optional<std::string> block;
    readUntil(
        [&] {
            readMore();
            block = boards::takeBlock(pending);
            return block.has_value();
        },
        timeout);
    return block;
}

bool FollowedFile::expectText(const std::string& text, Duration timeout) {
    readUntil(
        [&] {
            readMore();
            // Waits for enough text, not for the right text: a mismatch is reported as soon as the
            // length is there.
            return pending.size() >= text.size();
        },
        timeout);
    if (pending.compare(0, text.size(), text) != 0) {
        return false;
    }
    pending.erase(0, text.size());
    return true;
}

bool FollowedFile::waitFor(const std::string& part, Duration timeout) {
    return readUntil(
        [&] {
            readMore();
            return pending.find(part) != std::string::npos;
        },
        timeout);
}

bool FollowedFile::waitUntilMade(Duration timeout) {
    return readUntil([&] { return std::ifstream(path).is_open(); }, timeout);
}

std::string FollowedFile::restAfter(Duration time) {
    std::this_thread::sleep_for(time);
    readMore();
    return pending;
}
