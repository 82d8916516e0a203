/*
 * Draws the request into a picture first, then shows it in a fixed-size window over an X
 * connection opened for this one call, and runs its own event loop until an answer is chosen. Zero
 * means "no answer yet" inside the loop and "not shown" to the caller, so a button's answer has to
 * be nonzero to close the box. Window, image and connection are released before returning. Without
 * X11 in the build the function is a stub that returns 0.
 */
#include "platform/host/x_message_box.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host/message_box.h"
#include "platform/host/message_box_picture.h"

#ifdef TRAVONEL_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#endif

namespace plat::host {

#ifndef TRAVONEL_HAVE_X11

int XMessageBox(const MessageBoxRequest&)
{
    return 0;
}

#else

namespace {

// An unset, empty or "0" TRAVONEL_HEADLESS leaves X allowed; other values, even "false", turn it
// off.
bool XDisplayWanted()
{
    const char* headless = std::getenv("TRAVONEL_HEADLESS");
    if (headless != nullptr && headless[0] != '\0' && std::strcmp(headless, "0") != 0)
        return false;
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && display[0] != '\0';
}

// An 8-bit channel placed under a TrueColor mask.
unsigned long Channel(uint32_t value, unsigned long mask)
{
    // The loop below looks for the lowest set bit and would not end on an empty mask.
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    int bits = 0;
    while (((mask >> (shift + bits)) & 1) != 0)
        ++bits;
    // For a 5-bit red mask 0xF800, shift is 11 and bits is 5, so 0xFF becomes 0x1F and lands as
    // 0xF800. A 10-bit mask widens instead: 0xFF becomes 0x3FC.
    const unsigned long v = bits >= 8 ? value << (bits - 8) : value >> (8 - bits);
    return (v << shift) & mask;
}

// A focus request that comes too early or late fails harmlessly; Xlib's
// own handler would end the program for it.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// Right and bottom edges are exclusive, so touching buttons do not share a pixel; 0 means the
// point is on no button.
int ButtonAt(const MessageBoxPicture& picture, int x, int y)
{
    for (const MessageBoxHit& b : picture.buttons) {
        if (x >= b.left && x < b.right && y >= b.top && y < b.bottom)
            return b.answer;
    }
    return 0;
}

}  // namespace

int XMessageBox(const MessageBoxRequest& request)
{
    if (!XDisplayWanted())
        return 0;
    MessageBoxPicture picture;
    if (!DrawMessageBoxPicture(request, picture))
        return 0;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 0;
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    const int depth = DefaultDepth(display, screen);
    // Channel builds pixels from the visual's colour masks, which only works when pixels hold the
    // colours directly.
    if (visual->c_class != TrueColor || depth < 15) {
        XCloseDisplay(display);
        return 0;
    }
    const unsigned width = static_cast<unsigned>(picture.width);
    const unsigned height = static_cast<unsigned>(picture.height);
    const int x = (DisplayWidth(display, screen) - picture.width) / 2;
    const int y = (DisplayHeight(display, screen) - picture.height) / 2;
    const Window window =
        XCreateSimpleWindow(display, RootWindow(display, screen), x, y, width, height, 0, 0, 0);

    XStoreName(display, window, request.caption.c_str());
    const std::string title = MessageBoxHostText(request.caption);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    XSizeHints* hints = XAllocSizeHints();
    if (hints != nullptr) {
        // Equal minimum and maximum ask the window manager for a fixed size; the event loop does
        // not handle a resize.
        hints->flags = PPosition | USPosition | PMinSize | PMaxSize;
        hints->x = x;
        hints->y = y;
        hints->min_width = hints->max_width = picture.width;
        hints->min_height = hints->max_height = picture.height;
        XSetWMNormalHints(display, window, hints);
        XFree(hints);
    }
    // With this protocol set, closing the window arrives as a ClientMessage instead of the window
    // manager cutting the connection.
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &deleteWindow, 1);
    XSelectInput(display, window, ExposureMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask | StructureNotifyMask);

    // Created without pixels so that Xlib works out bytes_per_line, which then sizes the buffer.
    XImage* image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr, width, height,
                                 32, 0);
    if (image == nullptr) {
        XDestroyWindow(display, window);
        XCloseDisplay(display);
        return 0;
    }
    image->data = static_cast<char*>(std::calloc(static_cast<size_t>(image->bytes_per_line), height));
    for (int row = 0; row < picture.height; ++row) {
        for (int column = 0; column < picture.width; ++column) {
            const uint32_t c = picture.At(column, row);
            XPutPixel(image, column, row,
                      Channel(c >> 16 & 0xFF, visual->red_mask) | Channel(c >> 8 & 0xFF, visual->green_mask) |
                          Channel(c & 0xFF, visual->blue_mask));
        }
    }
    // The handler is process-wide and X errors arrive late, so it stays in place until
    // XCloseDisplay has done its final sync.
    XErrorHandler previousHandler = XSetErrorHandler(&IgnoreXError);
    GC gc = XCreateGC(display, window, 0, nullptr);
    XMapRaised(display, window);

    int answer = 0;
    int pressed = 0;
    while (answer == 0) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
        case Expose:
            // A nonzero count means more exposures follow; the whole picture is drawn once, at the
            // last.
            if (event.xexpose.count == 0)
                XPutImage(display, window, gc, image, 0, 0, 0, 0, width, height);
            break;
        case MapNotify:
            // The server refuses focus to a window that is not viewable, so the request waits for
            // the mapping.
            XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
            break;
        case ButtonPress:
            if (event.xbutton.button == Button1)
                pressed = ButtonAt(picture, event.xbutton.x, event.xbutton.y);
            break;
        case ButtonRelease:
            // The release must fall on the button that was pressed; dragging off it before letting
            // go cancels the click.
            if (event.xbutton.button == Button1 && pressed != 0 &&
                ButtonAt(picture, event.xbutton.x, event.xbutton.y) == pressed)
                answer = pressed;
            pressed = 0;
            break;
        case KeyPress: {
            // Index 0 is the unshifted keysym, so held modifiers make no difference.
            const KeySym key = XLookupKeysym(&event.xkey, 0);
            if (key == XK_Return || key == XK_KP_Enter)
                answer = MessageBoxButtons(request.style).front().answer;
            else if (key == XK_Escape)
                answer = MessageBoxEscapeAnswer(request.style);
            break;
        }
        case ClientMessage:
            if (static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow)
                answer = MessageBoxEscapeAnswer(request.style);
            break;
        default:
            break;
        }
    }
    // This also frees the pixel buffer, which is why that came from calloc.
    XDestroyImage(image);
    XFreeGC(display, gc);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    XSetErrorHandler(previousHandler);
    return answer;
}

#endif  // TRAVONEL_HAVE_X11

}  // namespace plat::host
