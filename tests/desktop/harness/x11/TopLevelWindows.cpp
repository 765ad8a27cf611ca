/*
 * Finds programs' top-level windows on an X server, reads their state and sends them focus and
 * close requests, all over one connection held for the object's life. A caller usually gets a
 * window number from the wait and passes it to the other methods. Since the window belongs to
 * another program and may vanish at any time, the requests about a given window go through
 * askIgnoringErrors, and a window that is gone reads as not shown, unnamed, untitled or of height
 * 0.
 */
#include "TopLevelWindows.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <optional>
#include <stdexcept>
#include <thread>

#include "WaitUntil.hpp"

namespace {

// A window may go away between two questions about it; that is an answer, not a reason to
// end the test, as Xlib's own handler would.
int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

// Runs the questions with X errors ignored, and waits for their answers before the handler
// is put back.
template <typename Questions>
void askIgnoringErrors(Display* connection, Questions questions) {
    // The error handler belongs to the whole process, and errors arrive some time after the
    // request that caused them. The XSync makes the server answer everything sent so far, so that
    // a late error still meets ignoreXError and not the previous handler, which may end the
    // process.
    const auto previous = XSetErrorHandler(ignoreXError);
    questions();
    XSync(connection, False);
    XSetErrorHandler(previous);
}

// The window's attributes; nothing for a window that is gone.
std::optional<XWindowAttributes> attributesOf(Display* connection, Window window) {
    // The zeroed status stays 0 when the request fails, so the attributes are used only if the
    // server filled them in.
    XWindowAttributes attributes{};
    Status known = 0;
    askIgnoringErrors(connection,
                      [&] { known = XGetWindowAttributes(connection, window, &attributes); });
    return known != 0 ? std::optional<XWindowAttributes>(attributes) : std::nullopt;
}

// Copies the property's bytes and frees Xlib's buffer, which this function takes over; a null
// buffer gives an empty string.
std::string textOf(unsigned char* data, unsigned long length) {
    std::string text = data != nullptr ? std::string(reinterpret_cast<char*>(data), length) : "";
    if (data != nullptr) {
        XFree(data);
    }
    return text;
}

}  // namespace

TopLevelWindows::TopLevelWindows(const std::string& display)
    : connection(XOpenDisplay(display.c_str())) {
    if (connection == nullptr) {
        throw std::runtime_error("cannot open X display " + display);
    }
}

TopLevelWindows::~TopLevelWindows() {
    XCloseDisplay(connection);
}

std::optional<unsigned long> TopLevelWindows::waitForNamedWindow(
    std::chrono::milliseconds timeout) {
    std::optional<unsigned long> found;
    waitUntil(
        [&] {
            // Each try asks for the root's children afresh, so windows made since the last try are
            // found. If the query fails, count stays 0 and children null, and the next try
            // follows.
            Window root = 0;
            Window parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            XQueryTree(connection, DefaultRootWindow(connection), &root, &parent, &children,
                       &count);
            // The children come in stacking order, lowest first, so with several matches the
            // lowest window is taken. A window that goes away between the query and these checks
            // fails them and is passed over.
            for (unsigned int child = 0; child < count && !found; ++child) {
                if (isShown(children[child]) && !classOf(children[child]).className.empty()) {
                    found = children[child];
                }
            }
            if (children != nullptr) {
                XFree(children);
            }
            return found.has_value();
        },
        timeout, std::chrono::milliseconds(20));
    return found;
}

bool TopLevelWindows::isShown(unsigned long window) {
    const auto attributes = attributesOf(connection, window);
    return attributes && attributes->map_state == IsViewable;
}

TopLevelWindows::ClassHint TopLevelWindows::classOf(unsigned long window) {
    XClassHint hint{};
    Status found = 0;
    askIgnoringErrors(connection, [&] { found = XGetClassHint(connection, window, &hint); });
    ClassHint names;
    if (found != 0) {
        names = {hint.res_name != nullptr ? hint.res_name : "",
                 hint.res_class != nullptr ? hint.res_class : ""};
    }
    // The strings were copied into names above, so Xlib's own can go now; both are null when the
    // window has no class hint.
    for (char* name : {hint.res_name, hint.res_class}) {
        if (name != nullptr) {
            XFree(name);
        }
    }
    return names;
}

std::string TopLevelWindows::titleOf(unsigned long window) {
    // The order matters: the first title that is not empty wins, so WM_NAME is read only when
    // _NET_WM_NAME is missing or empty.
    const Atom atoms[] = {XInternAtom(connection, "_NET_WM_NAME", False), XA_WM_NAME};
    for (const Atom name : atoms) {
        Atom type = None;
        int format = 0;
        unsigned long length = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        askIgnoringErrors(connection, [&] {
            // The length limit counts units of four bytes, so at most 4096 bytes of a title are
            // read. AnyPropertyType accepts the text whatever encoding its type names.
            XGetWindowProperty(connection, window, name, 0, 1024, False, AnyPropertyType, &type,
                               &format, &length, &after, &data);
        });
        const std::string title = textOf(data, length);
        if (!title.empty()) {
            return title;
        }
    }
    return "";
}

void TopLevelWindows::focus(unsigned long window) {
    // The server refuses focus to a window that is not viewable; that error is ignored here too,
    // so the caller is not told.
    askIgnoringErrors(connection,
                      [&] { XSetInputFocus(connection, window, RevertToParent, CurrentTime); });
}

bool TopLevelWindows::askToClose(unsigned long window) {
    const Atom protocols = XInternAtom(connection, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(connection, "WM_DELETE_WINDOW", False);
    Atom* taken = nullptr;
    int count = 0;
    askIgnoringErrors(connection, [&] { XGetWMProtocols(connection, window, &taken, &count); });
    bool takesIt = false;
    // When the window lists no protocols, count is still 0, the loop does not run and nothing is
    // sent.
    for (int protocol = 0; protocol < count; ++protocol) {
        takesIt = takesIt || taken[protocol] == deleteWindow;
    }
    if (taken != nullptr) {
        XFree(taken);
    }
    if (!takesIt) {
        return false;
    }
    // The message as the ICCCM has a window manager send it: to the client's top-level
    // window alone, with no event mask, the protocol's atom and a timestamp in its data.
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = protocols;
    request.xclient.format = 32;
    request.xclient.data.l[0] = static_cast<long>(deleteWindow);
    request.xclient.data.l[1] = CurrentTime;
    askIgnoringErrors(connection,
                      [&] { XSendEvent(connection, window, False, NoEventMask, &request); });
    // True means that the request was sent to a window that accepts it, not that the window has
    // closed: the program may still take its time or ask its user.
    return true;
}

unsigned TopLevelWindows::heightOf(unsigned long window) {
    const auto attributes = attributesOf(connection, window);
    // X reports the height without the border, which lies on both edges: 300 pixels with a border
    // of 2 gives 304.
    return attributes ? static_cast<unsigned>(attributes->height + 2 * attributes->border_width)
                      : 0;
}
