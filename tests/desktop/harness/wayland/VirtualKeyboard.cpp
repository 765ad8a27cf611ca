// tileslide-virtual-keyboard: types keys on a Wayland desktop through the compositor's own
// virtual keyboard, as wtype does, but with the standard keymap and its key codes. An X
// server under the compositor, such as XWayland, then reads the same keys whichever
// keymap it holds, its own or the one given here; wtype numbers its keys from 9 up in a
// keymap of its own, which some XWayland versions never take on, and there 9 is Escape.
// KWin offers no virtual keyboard: there the keys go through its fake input, as evdev
// codes of the compositor's own keymap, whose codes the standard keymap's are too.
//
//   tileslide-virtual-keyboard [-s MS | -P KEY | -p KEY | -W KEY | -A KEY]...
//   tileslide-virtual-keyboard -
//
// -s waits MS milliseconds, -P presses KEY and -p releases it, in the order given; keys are
// named as xkb names their key symbols ("Left", "Return"). -W presses KEY and waits until
// an X11 program polling the keyboard of the X display in DISPLAY, as the game does, has
// seen it down; if the X server takes no press (no X11 window has the focus), or nothing
// polls, it releases KEY and ends there, with status 2 or 3. -A, for KEY pressed already,
// waits until such a program has been answered with it down (status 0) or up (status 2),
// and ends with 3 when neither comes.
//
// Given -, it reads the same steps from standard input instead, one "OPTION VALUE" a line,
// until the end of its input, and answers each on standard output once it is done: with
// the status that -W would end with, 0 for the others. A step that fails does not end it
// then, so that a test can type key after key on one keyboard, as a player does.
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "KeyboardQueries.hpp"
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#ifdef TILESLIDE_FAKE_INPUT
#include "fake-input-client-protocol.h"
#endif

namespace {

struct Globals {
    wl_seat* seat = nullptr;
    zwp_virtual_keyboard_manager_v1* manager = nullptr;
#ifdef TILESLIDE_FAKE_INPUT
    org_kde_kwin_fake_input* fakeInput = nullptr;
#endif
};

#ifdef TILESLIDE_FAKE_INPUT
// The first version of KWin's fake input with keys; kwin 5.27 and 6 offer it.
constexpr std::uint32_t fakeInputWithKeys = 4;
#endif

void announce(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version) {
    auto* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && globals->seat == nullptr) {
        globals->seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
        globals->manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    }
#ifdef TILESLIDE_FAKE_INPUT
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 &&
        version >= fakeInputWithKeys) {
        globals->fakeInput = static_cast<org_kde_kwin_fake_input*>(wl_registry_bind(
            registry, name, &org_kde_kwin_fake_input_interface, fakeInputWithKeys));
    }
#else
    static_cast<void>(version);
#endif
}

void withdraw(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener registryListener = {announce, withdraw};

// The evdev code of the key that gives the key symbol at its first level, as the protocol
// takes it: the X key code less 8.
std::optional<std::uint32_t> keyCodeOf(xkb_keymap* keymap, const std::string& name) {
    const xkb_keysym_t wanted = xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_NO_FLAGS);
    for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap);
         code <= xkb_keymap_max_keycode(keymap); ++code) {
        const xkb_keysym_t* symbols = nullptr;
        const int count = xkb_keymap_key_get_syms_by_level(keymap, code, 0, 0, &symbols);
        if (wanted != XKB_KEY_NoSymbol && count > 0 && symbols[0] == wanted) {
            return code - 8;
        }
    }
    return std::nullopt;
}

int fail(const std::string& why) {
    std::cerr << "tileslide-virtual-keyboard: " << why << '\n';
    return 1;
}

// Long enough for the compositor to pass a key on to the X server on a loaded machine;
// a key that the server has not taken by then went to a window of another kind.
constexpr std::chrono::seconds pressTakenWithin{3};

int statusOf(KeyboardQueries::Outcome outcome) {
    switch (outcome) {
        case KeyboardQueries::Outcome::Seen:
            return 0;
        case KeyboardQueries::Outcome::PressNotTaken:
            return 2;
        case KeyboardQueries::Outcome::NotSeen:
            return 3;
    }
    return 1;
}

// The connection to the compositor, and what the keys are typed through there: its
// virtual keyboard, or KWin's fake input.
struct Connection {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    Globals globals;
    zwp_virtual_keyboard_v1* keyboard = nullptr;
    bool fakeInput = false;
};

// Connects to the compositor and takes what the keys can be typed through: false when there
// is nothing, with why in the message.
bool connect(Connection& connection, std::string& why) {
    connection.display = wl_display_connect(nullptr);
    if (connection.display == nullptr) {
        why = "cannot connect to the Wayland display";
        return false;
    }
    Globals& globals = connection.globals;
    connection.registry = wl_display_get_registry(connection.display);
    wl_registry_add_listener(connection.registry, &registryListener, &globals);
    wl_display_roundtrip(connection.display);
#ifdef TILESLIDE_FAKE_INPUT
    connection.fakeInput = globals.manager == nullptr && globals.fakeInput != nullptr;
    if (connection.fakeInput) {
        org_kde_kwin_fake_input_authenticate(globals.fakeInput, "tileslide-virtual-keyboard",
                                             "types the keys of tileslide's tests");
    }
#endif
    if (!connection.fakeInput && (globals.seat == nullptr || globals.manager == nullptr)) {
        why = "the compositor offers no seat and virtual keyboard, nor fake input";
        return false;
    }
    if (!connection.fakeInput) {
        connection.keyboard =
            zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(globals.manager, globals.seat);
    }
    return true;
}

// Hands the keymap over to the virtual keyboard, in a file of its text; false if it cannot.
bool handOverKeymap(zwp_virtual_keyboard_v1* keyboard, xkb_keymap* keymap) {
    char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    const std::size_t size = std::strlen(text) + 1;
    const int keymapFile = memfd_create("keymap", MFD_CLOEXEC);
    const bool written =
        keymapFile >= 0 && write(keymapFile, text, size) == static_cast<ssize_t>(size);
    std::free(text);
    if (written) {
        zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, keymapFile,
                                       static_cast<std::uint32_t>(size));
    }
    return written;
}

// Ends the connection, freeing all it holds, so that under the leak checker the status is
// still the typing's own.
void disconnect(Connection& connection) {
    wl_display_roundtrip(connection.display);
    if (connection.keyboard != nullptr) {
        zwp_virtual_keyboard_v1_destroy(connection.keyboard);
    }
    wl_display_roundtrip(connection.display);
    Globals& globals = connection.globals;
    if (globals.manager != nullptr) {
        zwp_virtual_keyboard_manager_v1_destroy(globals.manager);
    }
#ifdef TILESLIDE_FAKE_INPUT
    if (globals.fakeInput != nullptr) {
        // The proxy alone: version 4, which is bound, has no request that destroys it.
        wl_proxy_destroy(reinterpret_cast<wl_proxy*>(globals.fakeInput));
    }
#endif
    if (globals.seat != nullptr) {
        wl_seat_destroy(globals.seat);
    }
    wl_registry_destroy(connection.registry);
    wl_display_disconnect(connection.display);
}

// The steps typed on one connection with one keymap, each done before the next.
class Typist {
public:
    Typist(const Connection& connection, xkb_keymap* keymap)
        : connection(connection), keymap(keymap) {}

    // Does one step; its status as -W gives it, or nothing when the step cannot be done.
    std::optional<int> perform(const std::string& option, const std::string& value) {
        if (option == "-s") {
            wl_display_flush(connection.display);
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(value.c_str())));
            return 0;
        }
        const auto code = keyCodeOf(keymap, value);
        if ((option != "-P" && option != "-p" && option != "-W" && option != "-A") || !code) {
            fail("cannot type " + option + " " + value);
            return std::nullopt;
        }
        if (option == "-P" || option == "-p") {
            send(*code, option == "-P");
            return 0;
        }
        if (!openQueries()) {
            return std::nullopt;
        }
        // The X server numbers its keys 8 above the compositor's.
        if (option == "-A") {
            queries->watch(*code + 8, KeyboardQueries::Press::AlreadyMade);
            return statusOf(queries->waitUntilAPollerKnows(pressTakenWithin));
        }
        queries->watch(*code + 8, KeyboardQueries::Press::ToCome);
        send(*code, true);
        const int status = statusOf(queries->waitUntilSeenDownOrNotPolled(pressTakenWithin));
        if (status != 0) {
            send(*code, false);
        }
        return status;
    }

    // Does the steps read from standard input, answering each, until its end: 0.
    int performTheStepsRead() {
        std::string option;
        std::string value;
        while (std::cin >> option >> value) {
            const auto done = perform(option, value);
            std::cout << done.value_or(1) << std::endl;
        }
        return 0;
    }

    // Does the steps given as arguments, up to the first that fails: the status of the last.
    int performTheStepsGiven(int argc, char** argv) {
        int status = 0;
        for (int index = 1; index + 1 < argc && status == 0; index += 2) {
            const auto done = perform(argv[index], argv[index + 1]);
            if (!done) {
                return 1;
            }
            status = *done;
        }
        return status;
    }

private:
    void send(std::uint32_t code, bool pressed) {
        const std::uint32_t state =
            pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED;
#ifdef TILESLIDE_FAKE_INPUT
        if (connection.fakeInput) {
            org_kde_kwin_fake_input_keyboard_key(connection.globals.fakeInput, code, state);
        }
#endif
        if (connection.keyboard != nullptr) {
            const auto time = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start);
            zwp_virtual_keyboard_v1_key(connection.keyboard,
                                        static_cast<std::uint32_t>(time.count()), code, state);
        }
        wl_display_flush(connection.display);
    }

    // The X display's answers to keyboard queries, watched from the first wait on a press.
    bool openQueries() {
        try {
            if (!queries) {
                const char* x = std::getenv("DISPLAY");
                queries = std::make_unique<KeyboardQueries>(x != nullptr ? x : "");
            }
        } catch (const std::exception& error) {
            fail(error.what());
            return false;
        }
        return true;
    }

    const Connection& connection;
    xkb_keymap* keymap;
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::unique_ptr<KeyboardQueries> queries;
};

}  // namespace

int main(int argc, char** argv) {
    Connection connection;
    std::string why;
    if (!connect(connection, why)) {
        return fail(why);
    }
    // The keymap that xkb's default names give: the one X servers start with too.
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (keymap == nullptr) {
        return fail("cannot make the default keymap (is xkb-data installed?)");
    }
    if (connection.keyboard != nullptr && !handOverKeymap(connection.keyboard, keymap)) {
        return fail("cannot hand the keymap over");
    }
    wl_display_roundtrip(connection.display);

    Typist typist(connection, keymap);
    const int status = argc == 2 && std::string(argv[1]) == "-"
                           ? typist.performTheStepsRead()
                           : typist.performTheStepsGiven(argc, argv);
    disconnect(connection);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    return status;
}
