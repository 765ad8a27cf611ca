/*
 * An empty variable counts as unset, leaving the compiled-in path.
 */
#include "ProgramUnderTest.hpp"

#include <cstdlib>

std::string programUnderTest() {
    const char* named = std::getenv("TILESLIDE_PROGRAM");
    return named != nullptr && *named != '\0' ? named : TILESLIDE_PROGRAM;
}
