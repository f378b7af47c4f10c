// Sends the window manager's ping (_NET_WM_PING) to a window every INTERVAL milliseconds, as a
// window manager does on clicks, until it is ended.
//   pinger WINDOW-ID [INTERVAL]
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: pinger WINDOW-ID [INTERVAL]\n");
        return 2;
    }
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "pinger: no display\n");
        return 1;
    }
    const Window w = (Window)strtoul(argv[1], NULL, 0);
    const long intervalMs = argc == 3 ? atol(argv[2]) : 200;
    const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(d, "_NET_WM_PING", False);
    for (;;) {
        XEvent e = {0};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = protocols;
        e.xclient.format = 32;
        e.xclient.data.l[0] = (long)ping;
        e.xclient.data.l[1] = CurrentTime;
        e.xclient.data.l[2] = (long)w;
        XSendEvent(d, w, False, NoEventMask, &e);
        XFlush(d);
        usleep((useconds_t)(intervalMs * 1000));
    }
}
