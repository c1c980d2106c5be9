// Test helper: asks the top-level X window of the given name to close, as a window manager's
// close box does (WM_DELETE_WINDOW). Exit status 0 when the request was sent.
//   fechajanela "<window name>"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <cstdio>
#include <cstring>

namespace {

Window procura(Display* d, Window w, const char* name) {
    char* own = nullptr;
    if (XFetchName(d, w, &own) && own) {
        const bool same = std::strcmp(own, name) == 0;
        XFree(own);
        XWindowAttributes a;
        if (same && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) return w;
    }
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < n && !found; ++i) found = procura(d, children[i], name);
    if (children) XFree(children);
    return found;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    const Window w = procura(d, DefaultRootWindow(d), argv[1]);
    if (!w) {
        std::fprintf(stderr, "fechajanela: no window \"%s\"\n", argv[1]);
        XCloseDisplay(d);
        return 1;
    }
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    XSync(d, False);
    XCloseDisplay(d);
    return 0;
}
