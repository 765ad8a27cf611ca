#pragma once

#include <filesystem>
#include <string>

// A new folder of the test's own in the temporary folder, removed with everything in it
// when the object goes.
class ScratchFolder {
public:
    // Makes the folder, named NAME followed by a unique suffix; a name with a space in it
    // tries the paths a player may have. Throws when it cannot be made.
    explicit ScratchFolder(const std::string& name);
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder();

    const std::filesystem::path path;
};
