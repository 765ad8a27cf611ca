#pragma once

#include <chrono>
#include <optional>
#include <string>

// A file that another program is writing, read as it grows, such as a terminal's log or a
// program's standard output sent to a file.
class FollowedFile {
public:
    using Duration = std::chrono::milliseconds;

    explicit FollowedFile(std::string path);

    // Waits for the next whole board block; nothing if none comes in time. Carriage returns
    // and what a terminal echoes of the arrow keys ("^[[D") are left out.
    std::optional<std::string> nextBlock(Duration timeout);

    // Waits until the text not yet taken starts with text, and takes it; false if it does
    // not come in time.
    bool expectText(const std::string& text, Duration timeout);

    // Waits until the text not yet taken holds part; false if it does not come in time.
    bool waitFor(const std::string& part, Duration timeout);

    // Waits until the file exists; false if it is not made in time.
    bool waitUntilMade(Duration timeout);

    // Everything not yet taken, as it stands after the given time.
    std::string restAfter(Duration time);

private:
    // Reads what was added to the file since the last read.
    void readMore();

    std::string path;
    std::streamoff offset = 0;
    std::string pending;
};
