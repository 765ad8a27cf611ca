#include "KeyInjector.hpp"

#include <X11/extensions/XTest.h>

#include <chrono>
#include <stdexcept>

namespace {

// Far longer than a polling game, even on a loaded machine, takes to see a key.
constexpr std::chrono::seconds seenWithin{5};

}  // namespace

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

KeyInjector::Outcome KeyInjector::waitUntilSeenDown(unsigned long keysym) {
    queries.watch(XKeysymToKeycode(connection, keysym), KeyboardQueries::Press::AlreadyMade);
    return queries.waitUntilSeenDown(seenWithin);
}

bool KeyInjector::releaseUntilSeenUp(unsigned long keysym) {
    // Watched from before the release, which a polling game sees at once.
    queries.watch(XKeysymToKeycode(connection, keysym), KeyboardQueries::Press::AlreadyMade);
    release(keysym);
    return queries.waitUntilSeenUp(seenWithin);
}

KeyInjector::Outcome KeyInjector::pressAndRelease(unsigned long keysym,
                                                  std::chrono::milliseconds hold,
                                                  Patience patience) {
    // Watched from before the press: a game that saw the key down during the hold and was
    // then kept from running still acts on it, and must not be taken for one that missed it.
    queries.watch(XKeysymToKeycode(connection, keysym), KeyboardQueries::Press::ToCome);
    press(keysym);
    queries.readDuring(hold);
    const Outcome outcome = patience == Patience::UntilSeen
                                ? queries.waitUntilSeenDown(seenWithin)
                                : queries.waitUntilSeenDownOrNotPolled(seenWithin);
    release(keysym);
    return outcome;
}

void KeyInjector::send(unsigned long keysym, bool down) {
    const KeyCode code = XKeysymToKeycode(connection, keysym);
    XTestFakeKeyEvent(connection, code, down ? True : False, CurrentTime);
    XSync(connection, False);
}
