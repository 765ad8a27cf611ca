/*
 * Defines sf::Keyboard::isKeyPressed() so that it answers from one global script. Each query uses
 * up one step of the current segment, whichever key it asks about. When the segments run out, the
 * answer is either false or comes from a random press and release appended to the script. Tests
 * share that keyboard, so they must reset it first.
 */
#include "ScriptedKeyboard.hpp"

#include <utility>

#include "SfmlNames.hpp"

namespace {

constexpr std::size_t queriesRecorded = 10000;

}  // namespace

void ScriptedKeyboard::hold(Keys keys, int queries) {
    script.push_back(Segment{std::move(keys), queries});
}

void ScriptedKeyboard::pressRandomArrowsAfterTheScript(unsigned seed) {
    randomAfterScript = true;
    generator.seed(seed);
}

void ScriptedKeyboard::onFirstQuery(std::function<void()> action) {
    firstQueryAction = std::move(action);
}

bool ScriptedKeyboard::isPressed(sf::Keyboard::Key key) {
    if (firstQueryAction) {
        // The action is taken out before it runs, so a query made from inside it cannot start it
        // again.
        auto action = std::exchange(firstQueryAction, nullptr);
        action();
    }
    if (queriedKeys.size() < queriesRecorded) {
        queriedKeys.push_back(key);
    }
    // A segment of 2 answers two queries, and the third moves on. The loop also passes over
    // segments of no queries at all.
    while (segment < script.size() && queriesIntoSegment >= script.at(segment).queries) {
        ++segment;
        queriesIntoSegment = 0;
    }
    if (segment == script.size()) {
        if (!randomAfterScript) {
            return false;
        }
        extendWithRandomPress();
    }
    ++queriesIntoSegment;
    return script.at(segment).keys.count(key) > 0;
}

void ScriptedKeyboard::extendWithRandomPress() {
    static constexpr sf::Keyboard::Key arrows[] = {kbdh::leftArrowKey, kbdh::rightArrowKey,
                                                   kbdh::upArrowKey, kbdh::downArrowKey};
    const auto arrow = arrows[std::uniform_int_distribution<int>(0, 3)(generator)];
    randomKeys.push_back(arrow);
    // Long enough that the polling loop sees the arrow whichever key it asks first.
    script.push_back(Segment{{arrow}, 4 + std::uniform_int_distribution<int>(0, 20)(generator)});
    script.push_back(Segment{{}, 1});
}

ScriptedKeyboard& scriptedKeyboard() {
    static ScriptedKeyboard keyboard;
    return keyboard;
}

void resetScriptedKeyboard() {
    // Assigning to the object keeps its address, so references obtained earlier remain valid.
    scriptedKeyboard() = ScriptedKeyboard();
}

bool sf::Keyboard::isKeyPressed(sf::Keyboard::Key key) {
    return scriptedKeyboard().isPressed(key);
}
