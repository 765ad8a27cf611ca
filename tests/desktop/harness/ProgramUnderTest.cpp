/*
 * Gives the path of the program to test, with an empty environment variable counting as unset, and
 * its launcher's.
 */
#include "ProgramUnderTest.hpp"

#include <cstdlib>
#include <filesystem>

std::string programUnderTest() {
    const char* named = std::getenv("TILESLIDE_PROGRAM");
    return named != nullptr && *named != '\0' ? named : TILESLIDE_PROGRAM;
}

std::string launcherUnderTest() {
    return (std::filesystem::path(programUnderTest()).parent_path() / "tileslide-xterm").string();
}
