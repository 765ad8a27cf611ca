#pragma once

#include <streambuf>
#include <string>

// Standard output for the whole run, written line by line wherever it goes: a terminal, a
// pipe or a file. Every board is out as soon as it is printed, so none is held back from a
// reader and none is lost when the program is interrupted. While it lives it is the buffer
// of std::cout.
//
// A write that fails is reported at once, to the handler given and by failure(): a board
// that cannot be shown should end the game rather than let it be played blind. A standard
// output left non-blocking is waited on, not taken for a failure.
//
// It derives from std::streambuf because that is how the standard library lets a program
// say where a stream's characters go.
class ConsoleOutput : public std::streambuf {
public:
    // Called with the errno of the first write that fails; it may end the program.
    using FailureHandler = void (*)(int error);

    // Takes over std::cout's buffer.
    explicit ConsoleOutput(FailureHandler onFailure = nullptr);
    ConsoleOutput(const ConsoleOutput&) = delete;
    ConsoleOutput& operator=(const ConsoleOutput&) = delete;
    // Writes what is left and gives std::cout its own buffer back.
    ~ConsoleOutput() override;

    // Why a write to standard output failed, such as "No space left on device"; empty while
    // every write has succeeded.
    std::string failure() const;

    // The one line, without its newline, that tells of a write that failed for the cause
    // given by failure(), such as "tileslide: cannot write to standard output: Broken pipe".
    static std::string failureLine(const std::string& cause);

protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    // Writes out every whole line held; false once a write has failed.
    bool writeWholeLines();
    bool writeOut(std::size_t count);
    // Waits until standard output can take more; false if it cannot be waited on.
    bool waitUntilWritable();

    std::string held;
    int firstError = 0;
    FailureHandler onFailure;
    std::streambuf* previous;
};
