/*
 * Copies pixels from the X screen and plays mouse and key input into it, so that tests can see and
 * drive real windows. Two tables of library functions, one for captures and one for input, are
 * filled anew in each public call, which also opens its own display connection and closes it
 * before returning. If a library, a function or the display is missing, captures return a null
 * image and input calls return false. Both captures read the root window, so they get what is on
 * the screen, including whatever covers the area.
 */
#include "ScreenCapture.h"
#include "TestSupport.h"

#include <dlfcn.h>

// X is loaded at run time, as the framework does: the test binary does not
// link it. Its headers come last, since their macros clash with other names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
// The few X calls the captures make, looked up in the library at run time.
struct X11
{
    using OpenDisplay = Display* (*) (const char*);
    using CloseDisplay = int (*) (Display*);
    using DefaultRoot = Window (*) (Display*);
    using GetImage = XImage* (*) (Display*, Drawable, int, int, unsigned int, unsigned int, unsigned long, int);
    using QueryTree = Status (*) (Display*, Window, Window*, Window*, Window**, unsigned int*);
    using GetWindowAttributes = Status (*) (Display*, Window, XWindowAttributes*);
    using Free = int (*) (void*);

    // A missing library or function leaves its pointer null and raises no error here; loaded()
    // reports it. The library stays open, so the pointers remain valid after the constructor.
    X11()
    {
        if (auto* library = ::dlopen ("libX11.so.6", RTLD_LAZY))
        {
            openDisplay = reinterpret_cast<OpenDisplay> (::dlsym (library, "XOpenDisplay"));
            closeDisplay = reinterpret_cast<CloseDisplay> (::dlsym (library, "XCloseDisplay"));
            defaultRoot = reinterpret_cast<DefaultRoot> (::dlsym (library, "XDefaultRootWindow"));
            getImage = reinterpret_cast<GetImage> (::dlsym (library, "XGetImage"));
            queryTree = reinterpret_cast<QueryTree> (::dlsym (library, "XQueryTree"));
            getWindowAttributes = reinterpret_cast<GetWindowAttributes> (::dlsym (library, "XGetWindowAttributes"));
            free = reinterpret_cast<Free> (::dlsym (library, "XFree"));
        }
    }

    // Has to be true before any of the pointers is called, since the calls themselves do not check
    // for null.
    bool loaded() const
    {
        return openDisplay != nullptr && closeDisplay != nullptr && defaultRoot != nullptr && getImage != nullptr
            && queryTree != nullptr && getWindowAttributes != nullptr && free != nullptr;
    }

    OpenDisplay openDisplay = nullptr;
    CloseDisplay closeDisplay = nullptr;
    DefaultRoot defaultRoot = nullptr;
    GetImage getImage = nullptr;
    QueryTree queryTree = nullptr;
    GetWindowAttributes getWindowAttributes = nullptr;
    Free free = nullptr;
};

// Whether a shown top-level window stacked above `own` overlaps the area.
bool coveredByAnotherWindow (const X11& x11, Display* display, Window own, juce::Rectangle<int> area)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;

    // Zero means the query failed, and the area then counts as uncovered. The root's children are
    // the top-level windows.
    if (x11.queryTree (display, x11.defaultRoot (display), &root, &parent, &children, &count) == 0)
        return false;

    // Windows listed before `own` lie beneath it and are ignored. With the children A, own, B,
    // only B is tested against the area.
    bool above = false, covered = false;

    // The children come bottom first.
    for (unsigned int i = 0; i < count && ! covered; ++i)
    {
        if (children[i] == own)
        {
            above = true;
            continue;
        }

        XWindowAttributes attributes {};

        // X gives the outer corner as the position but leaves the border out of the size, so it is
        // added on both sides: a width of 100 with a border of 2 covers 104 pixels. Unmapped
        // windows hide nothing and are passed over.
        if (above && x11.getWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
            covered = area.intersects (juce::Rectangle<int> (attributes.x, attributes.y,
                                                             attributes.width + 2 * attributes.border_width,
                                                             attributes.height + 2 * attributes.border_width));
    }

    // The list from XQueryTree belongs to the caller and has to go back through XFree; it is null
    // when there are no children.
    if (children != nullptr)
        x11.free (children);

    return covered;
}

// Copies the area, in screen coordinates, from the root window. The area must not be empty, which
// both callers check first. A failed XGetImage yields a null image.
juce::Image grab (const X11& x11, Display* display, juce::Rectangle<int> area)
{
    const auto getImage = x11.getImage;
    const auto defaultRoot = x11.defaultRoot;

    juce::Image result;

    // The mask ~0UL asks for all planes, and ZPixmap stores whole pixel values, so each XGetPixel
    // below returns one complete colour.
    if (auto* pixels = getImage (display, defaultRoot (display), area.getX(), area.getY(),
                                 static_cast<unsigned int> (area.getWidth()), static_cast<unsigned int> (area.getHeight()),
                                 ~0UL, ZPixmap))
    {
        // The image is not cleared, because the loop writes every pixel. X values are read as
        // 0xRRGGBB and the top byte is forced to opaque: 0x00336699 becomes 0xff336699.
        result = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
        const juce::Image::BitmapData target (result, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                target.setPixelColour (x, y, juce::Colour (static_cast<juce::uint32> (XGetPixel (pixels, x, y)) | 0xff000000u));

        // XDestroyImage, like XGetPixel, is a macro that calls through a pointer inside the image,
        // so neither needs looking up in the library.
        XDestroyImage (pixels);
    }

    return result;
}
} // namespace

// Takes the area as it is at this moment, without raising a window or waiting for a repaint.
juce::Image ScreenCapture::grabArea (juce::Rectangle<int> area)
{
    const X11 x11;

    if (! x11.loaded() || area.isEmpty())
        return {};

    // A null name makes X use the DISPLAY environment variable.
    auto* display = x11.openDisplay (nullptr);

    if (display == nullptr)
        return {};

    auto result = grab (x11, display, area);
    x11.closeDisplay (display);
    return result;
}

// Raises the component's window and retries until nothing lies over it. After the timeout it takes
// the area as it stands, so an image alone does not prove that the window was uncovered. It runs
// the message loop while it waits, so other callbacks can run during the call.
juce::Image ScreenCapture::grabShown (juce::Component& component, int timeoutMilliseconds)
{
    const X11 x11;
    // Read once, before the waiting: a window that moves meanwhile is still captured at its old
    // place.
    const auto area = component.getScreenBounds();
    auto* peer = component.getPeer();

    if (! x11.loaded() || area.isEmpty() || peer == nullptr)
        return {};

    auto* display = x11.openDisplay (nullptr);

    if (display == nullptr)
        return {};

    // On Linux the JUCE handle is the X window id. Ids are valid across the whole server, so this
    // separate connection can use it.
    const auto own = static_cast<Window> (reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle()));
    const auto giveUp = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMilliseconds);
    juce::Image result;

    for (;;)
    {
        // Repeated on each turn, since another window may have come up since the last one. The
        // argument false leaves the keyboard focus alone.
        peer->toFront (false);
        const auto coveredBefore = coveredByAnotherWindow (x11, display, own, area);

        // Time to repaint what another window covered.
        TestSupport::runMessageLoop (50);

        // Taken between looks that find nothing over the window, before
        // and after its repaint.
        if (! coveredBefore && ! coveredByAnotherWindow (x11, display, own, area))
        {
            // This grab counts only if the look after it finds nothing either; a window that came
            // up during the copy sends the loop round again.
            result = grab (x11, display, area);

            if (! coveredByAnotherWindow (x11, display, own, area))
                break;
        }

        // Checked after an attempt, so even a timeout of 0 gets one full turn of about 50 ms.
        if (juce::Time::getMillisecondCounter() > giveUp)
        {
            result = grab (x11, display, area);
            break;
        }
    }

    x11.closeDisplay (display);
    return result;
}

namespace
{
// The test extension's calls on a display of their own; each input is
// flushed to the server at once.
struct FakeInput
{
    using OpenDisplay = Display* (*) (const char*);
    using CloseDisplay = int (*) (Display*);
    using Flush = int (*) (Display*);
    using KeysymToKeycode = KeyCode (*) (Display*, KeySym);
    using FakeMotion = int (*) (Display*, int, int, int, unsigned long);
    using FakeButton = int (*) (Display*, unsigned int, int, unsigned long);
    using FakeKey = int (*) (Display*, unsigned int, int, unsigned long);

    // The display is opened last, once both libraries and all seven functions are there. Callers
    // therefore need to test `display` alone.
    FakeInput()
    {
        auto* x11 = ::dlopen ("libX11.so.6", RTLD_LAZY);
        auto* xtest = ::dlopen ("libXtst.so.6", RTLD_LAZY);

        if (x11 == nullptr || xtest == nullptr)
            return;

        openDisplay = reinterpret_cast<OpenDisplay> (::dlsym (x11, "XOpenDisplay"));
        closeDisplay = reinterpret_cast<CloseDisplay> (::dlsym (x11, "XCloseDisplay"));
        flush = reinterpret_cast<Flush> (::dlsym (x11, "XFlush"));
        keysymToKeycode = reinterpret_cast<KeysymToKeycode> (::dlsym (x11, "XKeysymToKeycode"));
        motion = reinterpret_cast<FakeMotion> (::dlsym (xtest, "XTestFakeMotionEvent"));
        button = reinterpret_cast<FakeButton> (::dlsym (xtest, "XTestFakeButtonEvent"));
        key = reinterpret_cast<FakeKey> (::dlsym (xtest, "XTestFakeKeyEvent"));

        if (openDisplay != nullptr && closeDisplay != nullptr && flush != nullptr && keysymToKeycode != nullptr
            && motion != nullptr && button != nullptr && key != nullptr)
            display = openDisplay (nullptr);
    }

    // A display that is not null implies that closeDisplay was found, so one check is enough.
    ~FakeInput()
    {
        if (display != nullptr)
            closeDisplay (display);
    }

    OpenDisplay openDisplay = nullptr;
    CloseDisplay closeDisplay = nullptr;
    Flush flush = nullptr;
    KeysymToKeycode keysymToKeycode = nullptr;
    FakeMotion motion = nullptr;
    FakeButton button = nullptr;
    FakeKey key = nullptr;
    Display* display = nullptr;
};
} // namespace

// Clicks the left button at a screen position. True means the events were sent, not that a window
// has handled them; a window of this process needs its message loop run first.
bool ScreenCapture::click (juce::Point<int> screenPosition)
{
    FakeInput input;

    if (input.display == nullptr)
        return false;

    // The screen number -1 stands for the screen the pointer is on. The press comes 20 ms after
    // the move and the release 60 ms after the press.
    input.motion (input.display, -1, screenPosition.x, screenPosition.y, 0);
    input.button (input.display, 1, True, 20);
    input.button (input.display, 1, False, 60);
    input.flush (input.display);
    return true;
}

// Plays a left-button drag that takes about 90 ms plus 30 ms a step. With no steps the pointer
// stays at `from` and the button is pressed and released there.
bool ScreenCapture::drag (juce::Point<int> from, juce::Point<int> to, int steps)
{
    FakeInput input;

    if (input.display == nullptr)
        return false;

    // Each event waits that many milliseconds after the one before, as the
    // server replays them.
    input.motion (input.display, -1, from.x, from.y, 0);
    input.button (input.display, 1, True, 30);

    for (int step = 1; step <= steps; ++step)
    {
        // Multiplying before dividing keeps integer rounding small and ends exactly on `to`: from
        // 10 to 20 in 4 steps gives 12, 15, 17, 20.
        const auto at = from + (to - from) * step / steps;
        input.motion (input.display, -1, at.x, at.y, 30);
    }

    input.button (input.display, 1, False, 60);
    input.flush (input.display);
    return true;
}

// Presses and releases one key, which goes to whichever window has the keyboard focus. No modifier
// is sent with it.
bool ScreenCapture::pressKey (unsigned long keySymbol)
{
    FakeInput input;

    if (input.display == nullptr)
        return false;

    // Fake key events take the code of a physical key, which depends on the server's keyboard map,
    // so the symbol is translated on each call.
    const auto code = input.keysymToKeycode (input.display, keySymbol);
    input.key (input.display, code, True, 0);
    input.key (input.display, code, False, 20);
    input.flush (input.display);
    return true;
}
