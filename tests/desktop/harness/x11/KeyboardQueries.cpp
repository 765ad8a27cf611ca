#include "KeyboardQueries.hpp"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>
#include <poll.h>

#include <algorithm>
#include <stdexcept>

#include "WaitUntil.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// A program that asks for the arrows one after the other, as the game does, has asked for
// each of them within four answers; one more covers an answer that ended its wait for the
// release of the key before.
constexpr int answersThatShowAKeyToAPoller = 5;

// A polling game asks many times a millisecond; a game that does not ask for this long is
// not polling, or is kept from running, as a loaded machine can keep it: only a caller that
// lets the game miss the press may take the silence for a game that does not poll.
constexpr std::chrono::milliseconds noPolling{500};

// The size of the answer to QueryKeymap: a reply header, then a bit for each key code.
constexpr unsigned long keymapAnswerBytes = 40;

// Far longer than the server takes to start or end a recording.
constexpr std::chrono::seconds recordingTimeout{10};

void takeRecorded(XPointer closure, XRecordInterceptData* recorded) {
    reinterpret_cast<KeyboardQueries*>(closure)->take(recorded->id_base, recorded->category,
                                                      recorded->data, recorded->data_len * 4);
    XRecordFreeData(recorded);
}

}  // namespace

KeyboardQueries::KeyboardQueries(const std::string& display)
    : control(XOpenDisplay(display.c_str())), data(XOpenDisplay(display.c_str())) {
    int major = 0;
    int minor = 0;
    if (control == nullptr || data == nullptr ||
        XRecordQueryVersion(control, &major, &minor) == 0) {
        if (control != nullptr) {
            XCloseDisplay(control);
        }
        if (data != nullptr) {
            XCloseDisplay(data);
        }
        throw std::runtime_error("cannot record on X display " + display);
    }
    XRecordRange* range = XRecordAllocRange();
    range->core_requests = {X_NoOperation, X_NoOperation};
    range->core_replies = {X_QueryKeymap, X_QueryKeymap};
    range->device_events = {KeyPress, KeyRelease};
    XRecordClientSpec clients = XRecordAllClients;
    context = XRecordCreateContext(control, 0, &clients, 1, &range, 1);
    XFree(range);
    XSync(control, False);
}

KeyboardQueries::~KeyboardQueries() {
    stopRecording();
    XRecordFreeContext(control, context);
    XSync(control, False);
    XCloseDisplay(data);
    XCloseDisplay(control);
}

void KeyboardQueries::watch(unsigned keycode, Press press) {
    startRecording();
    watched = keycode;
    pressToCome = press == Press::ToCome;
    pressTaken = false;
    answers.clear();
    answersUp.clear();
    // Whatever the server does after it has dispatched this comes after the call.
    XNoOp(control);
    XSync(control, False);
    ++marksSent;
}

void KeyboardQueries::readDuring(Duration time) {
    // Never done: reading until the time is up is the point.
    waitUntil(
        [&] {
            readFor(Duration(10));
            return false;
        },
        time, Duration::zero());
}

KeyboardQueries::Outcome KeyboardQueries::waitUntilSeenDown(Duration timeout) {
    const Outcome outcome = waitForTheAnswers(timeout, false);
    stopRecording();
    return outcome;
}

KeyboardQueries::Outcome KeyboardQueries::waitUntilSeenDownOrNotPolled(Duration timeout) {
    const Outcome outcome = waitForTheAnswers(timeout, true);
    stopRecording();
    return outcome;
}

KeyboardQueries::Outcome KeyboardQueries::waitUntilAPollerKnows(Duration timeout) {
    const auto answeredOften = [](const std::map<unsigned long, int>& byClient) {
        return std::any_of(byClient.begin(), byClient.end(), [](const auto& client) {
            return client.second >= answersThatShowAKeyToAPoller;
        });
    };
    Outcome outcome = Outcome::NotSeen;
    waitUntil(
        [&] {
            readFor(Duration(10));
            if (answeredOften(answers)) {
                outcome = Outcome::Seen;
            } else if (answeredOften(answersUp)) {
                outcome = Outcome::PressNotTaken;
            }
            return outcome != Outcome::NotSeen;
        },
        timeout, Duration::zero());
    stopRecording();
    return outcome;
}

bool KeyboardQueries::waitUntilSeenUp(Duration timeout) {
    // The release clears the answers counted before it.
    const bool seen = waitUntil(
        [&] {
            readFor(Duration(10));
            return !answersUp.empty();
        },
        timeout, Duration::zero());
    stopRecording();
    return seen;
}

KeyboardQueries::Outcome KeyboardQueries::waitForTheAnswers(Duration timeout,
                                                            bool endsOnceNotPolled) {
    Outcome outcome = Outcome::PressNotTaken;
    bool down = false;
    const auto decided = [&] {
        down = marksSeen == marksSent && (pressTaken || !pressToCome);
        const bool seen = std::any_of(answers.begin(), answers.end(), [](const auto& client) {
            return client.second >= answersThatShowAKeyToAPoller;
        });
        outcome = seen ? Outcome::Seen : Outcome::NotSeen;
        // A client answered with the key down may have begun to wait for its release, and
        // acts on the press once it runs again: only one that never saw it has missed it.
        return seen || (endsOnceNotPolled && down && answers.empty() &&
                        Clock::now() - lastAnswer >= noPolling);
    };
    // Reading is what waits: for the server's answers, at most a few milliseconds at a time.
    if (waitUntil(
            [&] {
                if (decided()) {
                    return true;
                }
                readFor(Duration(10));
                return decided();
            },
            timeout, Duration::zero())) {
        return outcome;
    }
    return down ? Outcome::NotSeen : Outcome::PressNotTaken;
}

void KeyboardQueries::startRecording() {
    if (recording) {
        return;
    }
    XRecordEnableContextAsync(data, context, takeRecorded, reinterpret_cast<XPointer>(this));
    XFlush(data);
    // The server starts the stream with a first reply of its own: from then on, it records
    // every request that it has yet to dispatch, the watch's mark among them.
    waitUntil(
        [&] {
            readFor(Duration(10));
            return recording;
        },
        recordingTimeout, Duration::zero());
}

void KeyboardQueries::stopRecording() {
    if (!recording) {
        return;
    }
    XRecordDisableContext(control, context);
    XSync(control, False);
    // The stream ends with a last reply; until it has come, the context cannot be enabled
    // again.
    waitUntil(
        [&] {
            readFor(Duration(10));
            return !recording;
        },
        recordingTimeout, Duration::zero());
}

void KeyboardQueries::readFor(Duration time) {
    pollfd ready{ConnectionNumber(data), POLLIN, 0};
    poll(&ready, 1, static_cast<int>(time.count()));
    XRecordProcessReplies(data);
}

void KeyboardQueries::take(unsigned long client, int category, const unsigned char* recorded,
                           unsigned long length) {
    if (category == XRecordStartOfData || category == XRecordEndOfData) {
        recording = category == XRecordStartOfData;
        return;
    }
    if (category == XRecordFromClient && length > 0 && recorded[0] == X_NoOperation) {
        ++marksSeen;
        lastAnswer = Clock::now();
        return;
    }
    if (category != XRecordFromServer || length < 2 || marksSeen != marksSent) {
        return;
    }
    const unsigned code = recorded[1];
    if ((recorded[0] == KeyPress || recorded[0] == KeyRelease) && code == watched) {
        // Only answers from the press on show it to a poller.
        pressTaken = recorded[0] == KeyPress;
        answers.clear();
        answersUp.clear();
        lastAnswer = Clock::now();
    } else if (recorded[0] == X_Reply && length >= keymapAnswerBytes) {
        const unsigned char* keys = recorded + 8;
        const bool watchedDown = (keys[watched / 8] & (1U << (watched % 8))) != 0;
        if (watchedDown && (pressTaken || !pressToCome)) {
            ++answers[client];
        } else if (!watchedDown) {
            ++answersUp[client];
        }
        lastAnswer = Clock::now();
    }
}

const char* whyNotSeen(KeyboardQueries::Outcome outcome) {
    switch (outcome) {
        case KeyboardQueries::Outcome::Seen:
            return "it was seen";
        case KeyboardQueries::Outcome::PressNotTaken:
            return "the X server took no press of the key";
        case KeyboardQueries::Outcome::NotSeen:
            return "the key was down, but nothing polled the keyboard for it";
    }
    return "";
}
