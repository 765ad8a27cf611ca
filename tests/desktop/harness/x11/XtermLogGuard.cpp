// Loaded into xterm (LD_PRELOAD) by the tests that read what an xterm window showed from
// the log of its terminal that xterm writes (-l, -lf). After each read from its terminal,
// xterm 379 writes that log once more from where the text already logged ended, its length
// taken as that end minus the start of its emptied buffer: negative, that is a length of
// 2^N - n bytes for n bytes logged. A 64-bit xterm's write fails, and nothing is written;
// a 32-bit xterm's is carried out by the kernel up to the first page it cannot read, and
// megabytes of xterm's memory come into the log (strace shows write(5, ..., 4294967282)).
// Here a write longer than a write can be fails in every xterm, as it does on 64 bits, and
// the log holds every byte the window showed and no other.
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
    if (count > static_cast<size_t>(SSIZE_MAX)) {
        errno = EINVAL;
        return -1;
    }
    return static_cast<ssize_t>(syscall(SYS_write, fd, buffer, count));
}

namespace {

// The tests hand the guard to what starts xterm, such as the launcher; what xterm starts,
// the game among them, runs without it, as a game built with the address sanitizer must
// have that loaded first.
__attribute__((constructor)) void leaveOutOfWhatXtermStarts() {
    if (strcmp(program_invocation_short_name, "xterm") == 0) {
        unsetenv("LD_PRELOAD");
    }
}

}  // namespace
