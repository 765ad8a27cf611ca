#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

// A private X server for one test: Xvfb on a display number of its own choosing, with its
// default reset behaviour (it resets whenever its last client disconnects) unless the
// arguments say otherwise.
class XvfbServer {
public:
    // Starts a server, with Xvfb's arguments such as "-terminate" added; nothing when Xvfb
    // is not installed or does not come up.
    static std::optional<XvfbServer> start(const std::vector<std::string>& arguments = {});

    XvfbServer(XvfbServer&& other) noexcept;
    XvfbServer& operator=(XvfbServer&& other) noexcept;
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    ~XvfbServer();

    // The name to put in DISPLAY, such as ":3".
    const std::string& display() const { return displayName; }

    // Why the last start() gave nothing.
    static const std::string& whyNotStarted();

    // Kills the server at once, as a crash or a closed session would end it.
    void kill();

    // Stops the server with SIGSTOP, as a frozen server is: the kernel still takes
    // connections to it, and nothing answers them. It runs again only to end.
    void freeze();

private:
    XvfbServer(pid_t pid, std::string displayName);

    pid_t pid;
    std::string displayName;
};
