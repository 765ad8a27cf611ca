#include "Compositor.hpp"

#include <filesystem>
#include <fstream>

Compositor Compositor::sway() {
    Compositor sway(Kind::Sway);
    sway.shownName = "sway";
    sway.needed = {"sway"};
    sway.neededPackages = "sway, xwayland and x11-utils";
    sway.ownVariables = {
        {"WLR_BACKENDS", "headless"}, {"WLR_RENDERER", "pixman"}, {"WLR_LIBINPUT_NO_DEVICES", "1"}};
    sway.programVariables = {"SWAYSOCK"};
    sway.x11WindowShown = "swaymsg -t get_tree -r | grep -q '\"shell\": \"xwayland\"'";
    sway.closeCommand = {"swaymsg", "[instance=tileslide] kill"};
    return sway;
}

Compositor Compositor::kwin(const std::string& eavesdrops) {
    Compositor kwin(Kind::Kwin);
    kwin.shownName = "KWin";
    kwin.needed = {"kwin_wayland"};
    kwin.neededPackages = "kwin-wayland, xwayland and x11-utils";
    kwin.eavesdrops = eavesdrops;
    // Its fake input, which the tests type through, is otherwise offered only to programs
    // that a desktop entry allows it. The software renderer spares a loaded machine the
    // emulated OpenGL that nothing on a virtual screen needs.
    kwin.ownVariables = {{"KWIN_WAYLAND_NO_PERMISSION_CHECKS", "1"}, {"KWIN_COMPOSE", "Q"}};
    // KWin lists the X11 windows that it manages on XWayland's root window.
    kwin.x11WindowShown = "xprop -root _NET_CLIENT_LIST | grep -q 'window id'";
    return kwin;
}

std::vector<std::string> Compositor::startIn(const std::string& home,
                                             const std::string& environmentFile) const {
    if (kind == Kind::Sway) {
        std::ofstream(home + "/config") << "xwayland force\n"
                                        << "output HEADLESS-1 resolution 1024x768\n"
                                        << "exec env > " << environmentFile << "\n";
        return {"sway", "--config", home + "/config"};
    }
    // Read as KWin starts, from the settings folder under HOME.
    std::filesystem::create_directories(home + "/.config");
    std::ofstream(home + "/.config/kwinrc")
        << "[Xwayland]\nXwaylandEavesdrops=" << eavesdrops << "\n";
    // KWin starts the programs it is given once XWayland is up, with its DISPLAY; each
    // argument is a command line of its own, split as a shell splits it.
    return {"kwin_wayland", "--virtual",         "--xwayland",
            "--socket",     "wayland-tileslide", "sh -c 'env > " + environmentFile + "'"};
}
