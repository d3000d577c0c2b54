#pragma once

// Real mouse and keyboard input through the X server's test extension, as a
// user gives it: the server sends each event to whichever window it goes to
// (a hosted plug-in's window too), and the window manager sees it first.
// X and its test extension are loaded at run time; no framework is used, so
// hosts of any kind can share it.

#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace RealInput
{
struct Display;

class Server
{
public:
    Server()
    {
        auto* x11 = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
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
        defaultRoot = reinterpret_cast<DefaultRoot> (::dlsym (x11, "XDefaultRootWindow"));
        getImage = reinterpret_cast<GetImage> (::dlsym (x11, "XGetImage"));
        getPixel = reinterpret_cast<GetPixel> (::dlsym (x11, "XGetPixel"));
        destroyImage = reinterpret_cast<DestroyImage> (::dlsym (x11, "XDestroyImage"));

        if (openDisplay != nullptr && closeDisplay != nullptr && flush != nullptr && keysymToKeycode != nullptr
            && motion != nullptr && button != nullptr && key != nullptr && defaultRoot != nullptr && getImage != nullptr
            && getPixel != nullptr && destroyImage != nullptr)
            display = openDisplay (nullptr);
    }

    ~Server()
    {
        if (display != nullptr)
            closeDisplay (display);
    }

    Server (const Server&) = delete;
    Server& operator= (const Server&) = delete;

    bool isOpen() const noexcept { return display != nullptr; }

    // The pointer moved to a point of the screen.
    void moveTo (int x, int y)
    {
        motion (display, -1, x, y, 0);
        flush (display);
    }

    // A left click at a point of the screen.
    void click (int x, int y)
    {
        motion (display, -1, x, y, 0);
        button (display, 1, 1, 30);
        button (display, 1, 0, 60);
        flush (display);
    }

    // A press of the left button, a move a few pixels at a time and the
    // release at the end point.
    void drag (int fromX, int fromY, int toX, int toY)
    {
        motion (display, -1, fromX, fromY, 0);
        button (display, 1, 1, 30);
        const auto steps = static_cast<int> (std::ceil (std::hypot (toX - fromX, toY - fromY) / 3.0));

        for (int i = 1; i <= steps; ++i)
            motion (display, -1, fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps, 15);

        button (display, 1, 0, 40);
        flush (display);
    }

    // The colour of a pixel of the screen, as the server holds it.
    unsigned long pixelAt (int x, int y)
    {
        auto* image = getImage (display, defaultRoot (display), x, y, 1, 1, ~0UL, 2 /* ZPixmap */);

        if (image == nullptr)
            return 0;

        const auto pixel = getPixel (image, 0, 0);
        destroyImage (image);
        return pixel;
    }

    // A key pressed and released, by its X key symbol (0xff0d for Return).
    void pressKey (unsigned long symbol)
    {
        const auto code = keysymToKeycode (display, symbol);
        key (display, code, 1, 0);
        key (display, code, 0, 20);
        flush (display);
    }

    // The keys of a text of ASCII letters and digits; capitals with Shift.
    void type (const std::string& text)
    {
        const auto shift = keysymToKeycode (display, 0xffe1);

        for (const auto character : text)
        {
            const auto upper = character >= 'A' && character <= 'Z';
            const auto code = keysymToKeycode (display, static_cast<unsigned long> (upper ? character - 'A' + 'a' : character));

            if (upper)
                key (display, shift, 1, 0);

            key (display, code, 1, 10);
            key (display, code, 0, 20);

            if (upper)
                key (display, shift, 0, 10);
        }

        flush (display);
    }

private:
    using OpenDisplay = Display* (*) (const char*);
    using CloseDisplay = int (*) (Display*);
    using Flush = int (*) (Display*);
    using KeysymToKeycode = unsigned char (*) (Display*, unsigned long);
    using FakeMotion = int (*) (Display*, int, int, int, unsigned long);
    using FakeButton = int (*) (Display*, unsigned int, int, unsigned long);
    using FakeKey = int (*) (Display*, unsigned int, int, unsigned long);
    struct Image;
    using DefaultRoot = unsigned long (*) (Display*);
    using GetImage = Image* (*) (Display*, unsigned long, int, int, unsigned int, unsigned int, unsigned long, int);
    using GetPixel = unsigned long (*) (Image*, int, int);
    using DestroyImage = int (*) (Image*);

    OpenDisplay openDisplay = nullptr;
    CloseDisplay closeDisplay = nullptr;
    Flush flush = nullptr;
    KeysymToKeycode keysymToKeycode = nullptr;
    FakeMotion motion = nullptr;
    FakeButton button = nullptr;
    FakeKey key = nullptr;
    DefaultRoot defaultRoot = nullptr;
    GetImage getImage = nullptr;
    GetPixel getPixel = nullptr;
    DestroyImage destroyImage = nullptr;
    Display* display = nullptr;
};
} // namespace RealInput
