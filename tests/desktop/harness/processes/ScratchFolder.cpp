/*
 * Makes a uniquely named directory when the object is built and deletes the whole tree when the
 * object is destroyed.
 */
#include "ScratchFolder.hpp"

#include <stdlib.h>

#include <cerrno>
#include <system_error>

namespace {

std::filesystem::path madeFolder(const std::string& name) {
    std::string pattern = (std::filesystem::temp_directory_path() / (name + ".XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    }
    return pattern;
}

}  // namespace

ScratchFolder::ScratchFolder(const std::string& name) : path(madeFolder(name)) {}

ScratchFolder::~ScratchFolder() {
    // Takes the error of a failed removal, which would otherwise be thrown out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}
