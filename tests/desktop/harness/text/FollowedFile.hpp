#pragma once

#include <chrono>
#include <ios>
#include <string>

#include "GrowingText.hpp"

// A file that another program is writing, read as it grows, such as a terminal's log or a
// program's standard output sent to a file. Carriage returns and what a terminal echoes of
// the arrow keys ("^[[D") are left out of its text.
class FollowedFile {
public:
    using Duration = std::chrono::milliseconds;

    explicit FollowedFile(std::string path);
    FollowedFile(const FollowedFile&) = delete;
    FollowedFile& operator=(const FollowedFile&) = delete;

    // The file's text, read as it grows.
    GrowingText& text() { return followed; }

    // Waits until the file exists; false if it is not made in time.
    bool waitUntilMade(Duration timeout);

private:
    // Adds to text what was added to the file since the last read, waiting at most the
    // given time when nothing was; a file never ends.
    bool readMore(std::string& text, Duration wait);

    std::string path;
    std::streamoff offset = 0;
    GrowingText followed{[this](std::string& text, Duration wait) { return readMore(text, wait); }};
};
