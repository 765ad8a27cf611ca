#pragma once

#include <SFML/Window/Keyboard.hpp>
#include <functional>
#include <random>
#include <set>
#include <vector>

// A stand-in for the window system's keyboard. Time is counted in key queries: the
// script says which keys are held for how many queries. When the script has run out,
// the keyboard either holds nothing or, once random presses are asked for, keeps
// pressing and releasing random arrows.
class ScriptedKeyboard {
public:
    using Keys = std::set<sf::Keyboard::Key>;

    // Holds the keys (none for a pause) for the given number of queries.
    void hold(Keys keys, int queries);

    // After the script, presses a random arrow for a few queries, releases it for one,
    // and so on without end.
    void pressRandomArrowsAfterTheScript(unsigned seed);

    // Runs once, at the first query.
    void onFirstQuery(std::function<void()> action);

    // Answers one query.
    bool isPressed(sf::Keyboard::Key key);

    // The keys queried, in order (the first ones only, to keep long games cheap).
    const std::vector<sf::Keyboard::Key>& queried() const { return queriedKeys; }

    // The arrows that random presses chose, in order.
    const std::vector<sf::Keyboard::Key>& randomPresses() const { return randomKeys; }

private:
    struct Segment {
        Keys keys;
        int queries;
    };

    void extendWithRandomPress();

    std::vector<Segment> script;
    std::size_t segment = 0;
    int queriesIntoSegment = 0;
    bool randomAfterScript = false;
    std::mt19937 generator;
    std::function<void()> firstQueryAction;
    std::vector<sf::Keyboard::Key> queriedKeys;
    std::vector<sf::Keyboard::Key> randomKeys;
};

// The keyboard that sf::Keyboard::isKeyPressed answers from, for the test that links
// the console object module against this stand-in.
ScriptedKeyboard& scriptedKeyboard();
void resetScriptedKeyboard();
