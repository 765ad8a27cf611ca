/*
 * Sends key events through XTest on its own connection, while queries watches the server's answers
 * to clients that poll the keyboard. A wait belongs between press and release, since only answers
 * that show the key down count.
 */
#include "KeyInjector.hpp"

#include <X11/extensions/XTest.h>

#include <chrono>
#include <stdexcept>

KeyInjector::KeyInjector(const std::string& display)
    : connection(XOpenDisplay(display.c_str())), queries(display) {
    if (connection == nullptr) {
        throw std::runtime_error("cannot open X display " + display);
    }
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (XTestQueryExtension(connection, &eventBase, &errorBase, &major, &minor) == 0) {
        // The destructor does not run when a constructor throws, so the connection is closed here.
        XCloseDisplay(connection);
        throw std::runtime_error("X display " + display + " has no XTest extension");
    }
}

KeyInjector::~KeyInjector() {
    XCloseDisplay(connection);
}

void KeyInjector::press(unsigned long keysym) {
    send(keysym, true);
}

void KeyInjector::release(unsigned long keysym) {
    send(keysym, false);
}

bool KeyInjector::waitUntilSeenDown(unsigned long keysym) {
    // The false says that the press has already been sent, so answers count without a press event
    // being recorded first.
    queries.watch(XKeysymToKeycode(connection, keysym), false);
    return queries.waitUntilSeenDown(std::chrono::seconds(5), false) ==
           KeyboardQueries::Outcome::Seen;
}

bool KeyInjector::waitUntilSeenDownOrNotPolled(unsigned long keysym) {
    queries.watch(XKeysymToKeycode(connection, keysym), false);
    return queries.waitUntilSeenDown(std::chrono::seconds(5)) == KeyboardQueries::Outcome::Seen;
}

void KeyInjector::send(unsigned long keysym, bool down) {
    const KeyCode code = XKeysymToKeycode(connection, keysym);
    XTestFakeKeyEvent(connection, code, down ? True : False, CurrentTime);
    // The round trip makes sure the server has handled the event before the caller goes on.
    XSync(connection, False);
}
