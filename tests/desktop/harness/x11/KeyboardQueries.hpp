#pragma once

#include <chrono>
#include <map>
#include <string>

struct _XDisplay;

// What an X server answers its clients when they ask for the keyboard state, as the game
// does to poll the arrow keys, watched through the server's RECORD extension. A key held
// down can then be released once the game has seen it, rather than after a time that a
// loaded machine may not give the game to run in.
class KeyboardQueries {
public:
    using Duration = std::chrono::milliseconds;

    enum class Outcome {
        Seen,
        // The server took no press of the key: on a Wayland desktop, no X11 window had the
        // focus.
        PressNotTaken,
        // The key was down, but no client polled the keyboard enough meanwhile, such as a
        // game waiting for room to write its board.
        NotSeen,
    };

    // Whether the press that a watch is for is made before the watch or after it.
    enum class Press { AlreadyMade, ToCome };

    // Connects to the display and starts watching; throws std::runtime_error when it cannot
    // connect, or when the server lacks RECORD.
    explicit KeyboardQueries(const std::string& display);
    KeyboardQueries(const KeyboardQueries&) = delete;
    KeyboardQueries& operator=(const KeyboardQueries&) = delete;
    ~KeyboardQueries();

    // Watches the key (an X key code) from now on: the waits below count only answers that
    // the server gives after this call and, for a press to come, after it takes the key's
    // next press, which the caller makes after this call.
    void watch(unsigned keycode, Press press);

    // Takes in the server's answers for the given time, as while a watched key is held, so
    // that they do not pile up in the server.
    void readDuring(Duration time);

    // Waits until one client has been answered with the watched key down so many times
    // that it has asked for that key, whichever key it was waiting on; gives up after the
    // timeout.
    Outcome waitUntilSeenDown(Duration timeout);

    // The same, but gives up too once the key is down and no client has asked for a while
    // without having been answered with it down: such a client never saw the press.
    Outcome waitUntilSeenDownOrNotPolled(Duration timeout);

    // For a key pressed already, which another window may have been given: waits until one
    // client has been answered with the watched key down so many times that it has asked
    // for that key (Seen), or with it up as many times (PressNotTaken: the server has not
    // taken the press); NotSeen if neither comes within the timeout.
    Outcome waitUntilAPollerKnows(Duration timeout);

    // For a key released after this watch: waits until a client has been answered with it
    // up since the release, as a game waiting for the release is; false if none has been
    // within the timeout.
    bool waitUntilSeenUp(Duration timeout);

    // Takes in one thing the server recorded: the RECORD extension's callback.
    void take(unsigned long client, int category, const unsigned char* data, unsigned long length);

private:
    // The server records only while a key is watched. A game polls the keyboard many
    // times a millisecond, and a recording left unread between two presses grows in the
    // server without bound: Xvfb 21.1.7 then spent all its time trying to write it out,
    // answering no one, and a test waited on it until its time limit.
    void startRecording();
    void stopRecording();

    // Waits for the answers as waitUntilSeenDown() does, while the server records.
    Outcome waitForTheAnswers(Duration timeout, bool endsOnceNotPolled);

    // Takes in what has come from the server, waiting at most the given time for it.
    void readFor(Duration time);

    _XDisplay* control;
    _XDisplay* data;
    unsigned long context = 0;
    // Whether the server is recording: between the stream's first reply and its last.
    bool recording = false;

    // Marks sent, and marks seen come back: a mark is a request that only this watch makes.
    unsigned long marksSent = 0;
    unsigned long marksSeen = 0;
    unsigned watched = 0;
    bool pressToCome = false;
    bool pressTaken = false;
    // The answers with the watched key down, by client, counted since the watch began.
    std::map<unsigned long, int> answers;
    // The same, with the watched key up.
    std::map<unsigned long, int> answersUp;
    std::chrono::steady_clock::time_point lastAnswer;
};

// Why a press was not seen, for a test's failure: what the server or its clients did.
const char* whyNotSeen(KeyboardQueries::Outcome outcome);
