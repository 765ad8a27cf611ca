#include "FollowedFile.hpp"

#include <fstream>
#include <iterator>
#include <thread>
#include <utility>

#include "WaitUntil.hpp"

namespace {

// A terminal with echo on shows each arrow key typed as these, in caret notation.
constexpr const char* echoedArrows[] = {"^[[A", "^[[B", "^[[C", "^[[D"};

void leaveOut(std::string& text, const std::string& part) {
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at)) {
        text.erase(at, part.size());
    }
}

}  // namespace

FollowedFile::FollowedFile(std::string path) : path(std::move(path)) {}

bool FollowedFile::readMore(std::string& text, Duration wait) {
    std::ifstream file(path, std::ios::binary);
    file.seekg(offset);
    const std::string added{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    offset += static_cast<std::streamoff>(added.size());
    text += added;
    // Over all the text not yet taken: an echoed key may be split between two reads.
    leaveOut(text, "\r");
    for (const char* echoed : echoedArrows) {
        leaveOut(text, echoed);
    }
    if (added.empty()) {
        std::this_thread::sleep_for(wait);
    }
    return true;
}

bool FollowedFile::waitUntilMade(Duration timeout) {
    return waitUntil([&] { return std::ifstream(path).is_open(); }, timeout, Duration(5));
}
