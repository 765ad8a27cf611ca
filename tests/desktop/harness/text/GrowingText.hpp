#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

// Text that another program writes, read as it grows: a program's terminal or pipe, or a
// file such as a terminal's log. What has been read and not yet taken waits for the next
// call; each call waits at most its own time.
class GrowingText {
public:
    using Duration = std::chrono::milliseconds;
    // Adds to the text what has come, waiting at most the given time for something; false
    // once nothing more can come, such as at the end of a pipe. It may also leave out what
    // the reader must not see, anywhere in the text not yet taken.
    using Source = std::function<bool(std::string& text, Duration wait)>;

    explicit GrowingText(Source source);

    // Waits for the next whole board block and takes it; nothing if none comes in time.
    std::optional<std::string> nextBlock(Duration timeout);

    // Waits until the text not yet taken starts with text, and takes it; false if it does
    // not come in time.
    bool expectText(const std::string& text, Duration timeout);

    // Waits until text comes, and takes and returns everything up to and including it, such
    // as what a shell writes before a command's output; nothing if it does not come in time.
    std::optional<std::string> upTo(const std::string& text, Duration timeout);

    // Waits until the text not yet taken holds part, taking nothing; false if it does not
    // come in time.
    bool waitFor(const std::string& part, Duration timeout);

    // Reads what comes for the given time, taking nothing, so that a writer is never held
    // up by a full pipe.
    void readFor(Duration time);

    // Everything not yet taken, as it stands after reading for the given time; it stays
    // there for the next call.
    std::string rest(Duration after = {});

    // Takes everything up to the end of the text, which comes once every writer has closed
    // it, waiting at most the timeout for it.
    std::string restToTheEnd(Duration timeout);

private:
    // Reads until found() holds; false if it does not within the timeout.
    template <typename Found>
    bool readUntil(Found found, Duration timeout);

    Source source;
    std::string pending;
};
