// ConsoleOutput with write(2) under the test's control: this test is linked with
// -Wl,--wrap=write, so that every write that ConsoleOutput makes comes here first.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <iostream>
#include <string>
#include <vector>

#include "CaseNames.hpp"
#include "ConsoleOutput.hpp"

// The linker's wrap option binds this name to the C library's own write.
extern "C" ssize_t __real_write(int fd, const void* data, std::size_t count);

namespace {

// What one call of write on standard output does: take at most `accepted` bytes, or fail
// with `error` when it is set.
struct WriteStep {
    // May exceed what a call offers; the excess is ignored.
    std::size_t accepted;
    int error;
};

constexpr WriteStep takes(std::size_t bytes) {
    return {bytes, 0};
}

constexpr WriteStep failsWith(int error) {
    return {0, error};
}

// Standard output as the test scripts it: each call takes the next step, and once the steps
// run out every call takes all it is given. What was taken is kept.
struct ScriptedOutput {
    bool active = false;
    std::deque<WriteStep> steps;
    std::string taken;
};

// Global because __wrap_write has the fixed signature of write and can be handed no state.
ScriptedOutput scripted;

}  // namespace

// Other descriptors, and standard output while no test is active, go to the real write, so that
// GoogleTest can still print its results.
extern "C" ssize_t __wrap_write(int fd, const void* data, std::size_t count) {
    if (!scripted.active || fd != STDOUT_FILENO) {
        return __real_write(fd, data, count);
    }
    // Copied, since pop_front() below destroys the step in the queue.
    const WriteStep step = scripted.steps.empty() ? takes(count) : scripted.steps.front();
    if (!scripted.steps.empty()) {
        scripted.steps.pop_front();
    }
    // Fails as write(2) does, with errno and -1. The step is already used up, so a retry meets the
    // next one.
    if (step.error != 0) {
        errno = step.error;
        return -1;
    }
    const std::size_t accepted = std::min(step.accepted, count);
    scripted.taken.append(static_cast<const char*>(data), accepted);
    return static_cast<ssize_t>(accepted);
}

namespace {

std::vector<int> reportedErrors;

void recordFailure(int error) {
    reportedErrors.push_back(error);
}

class ConsoleOutputWrites : public testing::Test {
protected:
    // Assigning a fresh ScriptedOutput also clears `active`, so it has to be switched on last.
    void SetUp() override {
        scripted = ScriptedOutput{};
        reportedErrors.clear();
        scripted.active = true;
    }
    // GoogleTest reports the result after this, and that text must reach the real standard output.
    void TearDown() override { scripted.active = false; }
};

using cases::operator<<;

struct WriteCase {
    const char* name;
    std::vector<WriteStep> steps;
    std::string out;
    int reported;  // 0 for none
};

class ConsoleOutputWriteCases : public ConsoleOutputWrites,
                                public testing::WithParamInterface<WriteCase> {};

const std::string twoLines = "first line\nsecond line\n";

}  // namespace

// The inner scope ends the ConsoleOutput before the reports are compared, so a failure reported a
// second time by its destructor would be noticed too.
TEST_P(ConsoleOutputWriteCases, WritesEveryByteItCanAndReportsOnlyARealFailure) {
    scripted.steps.assign(GetParam().steps.begin(), GetParam().steps.end());
    {
        ConsoleOutput output(recordFailure);
        std::cout << twoLines;
        // Compared without a flush: the text ends in a newline, and whole lines are due at once.
        EXPECT_EQ(scripted.taken, GetParam().out);
        if (GetParam().reported == 0) {
            EXPECT_EQ(output.failure(), "");
            EXPECT_TRUE(std::cout.good());
        } else {
            EXPECT_EQ(output.failure(), std::strerror(GetParam().reported));
            EXPECT_TRUE(std::cout.bad());
        }
        // After a failure this must not come out, which the last check verifies. In the other rows
        // it is simply written, after the comparison with `out` has been made.
        std::cout << "after the failure\n";
    }
    // The error state belongs to the one std::cout of the process, so a failing row must not pass
    // it on to the next test.
    std::cout.clear();
    const std::vector<int> reported =
        GetParam().reported == 0 ? std::vector<int>{} : std::vector<int>{GetParam().reported};
    EXPECT_EQ(reportedErrors, reported) << "reported once, and only a failure";
    if (GetParam().reported != 0) {
        EXPECT_EQ(scripted.taken, GetParam().out) << "nothing written after a failure";
    }
}

// The text is 23 bytes, 11 for the first line and 12 for the second. ShortWrites takes 3, 1 and 9
// of them and the unscripted calls take the last 10. EINTR and EAGAIN count as a reason to try
// again, not as failures, while a write that takes 0 bytes must be reported as EIO instead of
// being retried for ever.
INSTANTIATE_TEST_SUITE_P(
    Writes, ConsoleOutputWriteCases,
    testing::Values(
        WriteCase{"ShortWrites", {takes(3), takes(1), takes(9)}, twoLines, 0},
        WriteCase{"Interrupted", {failsWith(EINTR), takes(4), failsWith(EINTR)}, twoLines, 0},
        WriteCase{"WouldBlock", {failsWith(EAGAIN), takes(5), failsWith(EAGAIN)}, twoLines, 0},
        WriteCase{"NothingTaken", {takes(6), takes(0)}, "first ", EIO},
        WriteCase{"DiskFull", {takes(4), failsWith(ENOSPC)}, "firs", ENOSPC},
        WriteCase{"ReaderGone", {failsWith(EPIPE)}, "", EPIPE},
        WriteCase{"HungUp", {takes(11), failsWith(EIO)}, "first line\n", EIO}),
    cases::byName);

// A part of a line stays in the buffer, even over several insertions, until a newline or the
// destructor sends it.
TEST_F(ConsoleOutputWrites, WritesEachWholeLineAtOnceAndTheRestWhenItEnds) {
    {
        ConsoleOutput output;
        std::cout << "a line\nand a part";
        EXPECT_EQ(scripted.taken, "a line\n");
        std::cout << " of one";
        EXPECT_EQ(scripted.taken, "a line\n");
    }
    EXPECT_EQ(scripted.taken, "a line\nand a part of one");
}

TEST_F(ConsoleOutputWrites, GivesStdCoutItsOwnBufferBack) {
    std::streambuf* const own = std::cout.rdbuf();
    {
        ConsoleOutput output;
        EXPECT_EQ(std::cout.rdbuf(), &output);
    }
    EXPECT_EQ(std::cout.rdbuf(), own);
}
