#pragma once

// The fixture of the Wayland desktop tests: a headless sway whose XWayland shows the
// keyboard state only to a focused X11 window, as most players' desktops do, or a
// headless KWin with a setting of its own for X11 programs, with arrows typed through the
// compositor and the boards read in the log of the xterm that the game runs in.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FollowedFile.hpp"
#include "PlayedGame.hpp"
#include "SessionKeyboard.hpp"
#include "SessionProgram.hpp"
#include "WaylandSession.hpp"

class WaylandDesktop : public PlayedGame {
protected:
    // A desktop of the compositor given, sway unless said.
    explicit WaylandDesktop(Compositor compositor = Compositor::sway());

    // Starts the compositor, or skips the test when it cannot (fails it in CI).
    void SetUp() override;

    // Shows what the session's programs said when the test failed.
    void TearDown() override;

    // Fatal: runs the launcher in the session, a command that opens the game in an xterm
    // window, such as the menu entry's, or xterm given a shell line that runs "$TILESLIDE",
    // the installed game's path. The variables given are added, and every xterm started
    // logs what it shows. Waits until the compositor shows the window, reads the game's
    // start in the log, and presses Left until the game moves: a window that has just
    // opened gets the keys only once the compositor has given it the focus. The launcher
    // is then in game. Under load sway at times never shows a window: the launcher is then
    // started again, and whenLaunched, if given, is run after each start.
    void startGame(const Environment& environment, const std::vector<std::string>& launcher,
                   const std::function<void()>& whenLaunched = {});

    // Reads the boards in the file from now on, for a game that startGame() did not start.
    void readTheBoardsIn(const std::string& file);

    GrowingText& shownText() override;

    void pressAndRelease(const Arrow& arrow) override;

    // Types the keys, named as xkb names them ("Return"), into whichever window has the
    // focus, of any kind: each pressed, held a short while, and released.
    void type(const std::vector<std::string>& keys);

    // Presses the key for whichever window has the focus, of any kind, as type() does, holds
    // it while whileHeld runs, and releases it.
    void holdWhile(const std::string& key, const std::function<void()>& whileHeld);

    // What the game, or any X11 program that polls the keyboard, sees of a key held through
    // holdWhile(): Seen once it has seen it down, PressNotTaken once it has been answered
    // with it up as often (the X server has not been given the press), NotSeen when nothing
    // polled; nothing when the keyboard did not answer.
    std::optional<KeyboardQueries::Outcome> whatTheGameSees(const std::string& key);

    // Fatal: closes the game's window as its title bar's button does: sway asks the window
    // to. The tests know no such way on KWin.
    void closeTheGamesWindow();

    // The path of an installed file, such as "bin/tileslide": the project is installed by
    // `cmake --install` into the session's folder, where the session's user can reach it,
    // when a path is first asked for.
    std::string installed(const std::string& file);

    // A path in the session's folder, which its programs can read and write.
    std::string inFolder(const std::string& name) const;

    const Compositor compositor;
    std::unique_ptr<WaylandSession> session;
    // The program that startGame() started: the launcher, such as the terminal that the
    // game runs in.
    std::optional<SessionProgram> game;

private:
    // Starts the launcher until the compositor shows its window, as startGame() does; the log of
    // the attempt that did is in log.
    SessionProgram startUntilShown(const Environment& environment,
                                   const std::vector<std::string>& launcher,
                                   const std::function<void()>& whenLaunched, std::string& log);

    // Presses and releases the arrow as pressAndRelease() does: whether the game saw it,
    // nothing when the keyboard did not answer.
    std::optional<KeyboardQueries::Outcome> typeSeen(const Arrow& arrow);

    // Releases the key pressed, once it has been held long enough, and pauses after.
    void releaseAfterTheHold(const std::string& key);

    // Fatal: presses Left until the game moves, as startGame() does.
    void expectTheGameToGetTheKeys();

    // The virtual keyboard, opened once first needed.
    SessionKeyboard& keyboard();

    std::optional<std::string> prefix;
    std::optional<SessionKeyboard> virtualKeyboard;
    std::optional<FollowedFile> shown;
};
