// Window search on X11: the window manager's client list (or the root's children when no
// manager keeps one) and each window's _NET_WM_PID, through xcb.
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "shell/window_search.h"

namespace {

// Finds and moves other programs' windows by talking to the X server. Each public call opens its
// own connection, checks ok() before sending requests and closes it on return, so nothing is kept
// between calls. A search gathers candidates with TopLevelWindows and asks PidOf about each one.
// The helpers own the replies they request and free them, and treat a null reply as no data.
struct Connection {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    Connection() {
        int screen_number = 0;
        c = xcb_connect(nullptr, &screen_number);
        // Leaves root at 0, so ok() is false. The destructor still runs, as xcb requires a
        // disconnect even for a failed connection.
        if (xcb_connection_has_error(c)) return;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screen_number && it.rem; ++i) xcb_screen_next(&it);
        if (it.rem) root = it.data->root;
    }
    ~Connection() { xcb_disconnect(c); }
    bool ok() const { return root != 0 && !xcb_connection_has_error(c); }
    // A copy would disconnect the same connection twice.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
};

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    // The 1 asks only for an existing atom: a name that no client has registered gives
    // XCB_ATOM_NONE instead of being created.
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, std::strlen(name), name), nullptr);
    xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

std::vector<xcb_window_t> WindowList(Connection& x, xcb_window_t owner, xcb_atom_t property) {
    std::vector<xcb_window_t> windows;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        x.c, xcb_get_property(x.c, 0, owner, property, XCB_ATOM_WINDOW, 0, 4096), nullptr);
    // A missing property has format 0, which leaves the list empty.
    if (reply && reply->format == 32) {
        auto* data = static_cast<xcb_window_t*>(xcb_get_property_value(reply));
        // The length is in bytes and each id takes four, so 12 bytes give three windows.
        windows.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return windows;
}

std::vector<xcb_window_t> TopLevelWindows(Connection& x) {
    std::vector<xcb_window_t> windows = WindowList(x, x.root, Atom(x.c, "_NET_CLIENT_LIST"));
    // An empty list counts as no list, which leads to the root's direct children.
    if (!windows.empty()) return windows;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(x.c, xcb_query_tree(x.c, x.root), nullptr);
    if (tree) {
        xcb_window_t* children = xcb_query_tree_children(tree);
        windows.assign(children, children + xcb_query_tree_children_length(tree));
    }
    std::free(tree);
    return windows;
}

int64_t PidOf(Connection& x, xcb_window_t window) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        x.c, xcb_get_property(x.c, 0, window, Atom(x.c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1),
        nullptr);
    int64_t pid = 0;
    // Demands exactly one 32-bit value; anything else leaves the id at 0, meaning unknown.
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 4)
        pid = *static_cast<uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return pid;
}

}  // namespace

uint32_t FindProcessWindow(int64_t pid) {
    Connection x;
    // Rejecting 0 matters because PidOf returns 0 for windows without an owner id, and those would
    // match.
    if (!x.ok() || pid <= 0) return 0;
    for (xcb_window_t window : TopLevelWindows(x))
        if (PidOf(x, window) == pid) return window;
    return 0;
}

int64_t WindowProcessId(uint32_t window) {
    Connection x;
    return x.ok() ? PidOf(x, window) : 0;
}

void MoveWindow(uint32_t window, const QRect& place) {
    Connection x;
    if (!x.ok() || window == 0) return;
    // The values must follow the order of the mask bits: x, y, width, height. A negative position
    // keeps its bit pattern in the cast, and the server reads it as signed again.
    const uint32_t values[] = {static_cast<uint32_t>(place.x()), static_cast<uint32_t>(place.y()),
                               static_cast<uint32_t>(place.width()),
                               static_cast<uint32_t>(place.height())};
    xcb_configure_window(x.c, window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    // xcb only queues requests, so this sends the move before the connection closes.
    xcb_flush(x.c);
}
