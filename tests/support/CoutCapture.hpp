#pragma once

#include <iostream>
#include <sstream>
#include <string>

// Collects what is written to std::cout while it lives.
class CoutCapture {
public:
    CoutCapture() : previous(std::cout.rdbuf(captured.rdbuf())) {}
    ~CoutCapture() { std::cout.rdbuf(previous); }
    CoutCapture(const CoutCapture&) = delete;
    CoutCapture& operator=(const CoutCapture&) = delete;

    // Everything written so far.
    std::string text() const { return captured.str(); }

    // Everything written since the last call, which is then forgotten.
    std::string take() {
        std::string written = captured.str();
        captured.str("");
        return written;
    }

private:
    std::ostringstream captured;
    std::streambuf* previous;
};
