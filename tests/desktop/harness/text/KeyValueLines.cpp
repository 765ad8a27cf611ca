/*
 * Looks up one key in a file of KEY=VALUE lines.
 */
#include "KeyValueLines.hpp"

#include <fstream>

std::string valueOfKeyIn(const std::string& file, const std::string& key) {
    std::ifstream lines(file);
    // With the "=" included, key "A" does not match "AB=1".
    const std::string start = key + "=";
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(start, 0) == 0) {
            return line.substr(start.size());
        }
    }
    return {};
}
