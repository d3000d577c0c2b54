#include "ScreenCapture.h"

#include <dlfcn.h>

// X is loaded at run time, as the framework does: the test binary does not
// link it. Its headers come last, since their macros clash with other names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

juce::Image ScreenCapture::grabArea (juce::Rectangle<int> area)
{
    using OpenDisplay = Display* (*) (const char*);
    using CloseDisplay = int (*) (Display*);
    using DefaultRoot = Window (*) (Display*);
    using GetImage = XImage* (*) (Display*, Drawable, int, int, unsigned int, unsigned int, unsigned long, int);

    auto* x11 = ::dlopen ("libX11.so.6", RTLD_LAZY);

    if (x11 == nullptr || area.isEmpty())
        return {};

    const auto openDisplay = reinterpret_cast<OpenDisplay> (::dlsym (x11, "XOpenDisplay"));
    const auto closeDisplay = reinterpret_cast<CloseDisplay> (::dlsym (x11, "XCloseDisplay"));
    const auto defaultRoot = reinterpret_cast<DefaultRoot> (::dlsym (x11, "XDefaultRootWindow"));
    const auto getImage = reinterpret_cast<GetImage> (::dlsym (x11, "XGetImage"));

    if (openDisplay == nullptr || closeDisplay == nullptr || defaultRoot == nullptr || getImage == nullptr)
        return {};

    auto* display = openDisplay (nullptr);

    if (display == nullptr)
        return {};

    juce::Image result;

    if (auto* pixels = getImage (display, defaultRoot (display), area.getX(), area.getY(),
                                 static_cast<unsigned int> (area.getWidth()), static_cast<unsigned int> (area.getHeight()),
                                 ~0UL, ZPixmap))
    {
        result = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
        const juce::Image::BitmapData target (result, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                target.setPixelColour (x, y, juce::Colour (static_cast<juce::uint32> (XGetPixel (pixels, x, y)) | 0xff000000u));

        XDestroyImage (pixels);
    }

    closeDisplay (display);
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

bool ScreenCapture::click (juce::Point<int> screenPosition)
{
    FakeInput input;

    if (input.display == nullptr)
        return false;

    input.motion (input.display, -1, screenPosition.x, screenPosition.y, 0);
    input.button (input.display, 1, True, 20);
    input.button (input.display, 1, False, 60);
    input.flush (input.display);
    return true;
}

bool ScreenCapture::pressKey (unsigned long keySymbol)
{
    FakeInput input;

    if (input.display == nullptr)
        return false;

    const auto code = input.keysymToKeycode (input.display, keySymbol);
    input.key (input.display, code, True, 0);
    input.key (input.display, code, False, 20);
    input.flush (input.display);
    return true;
}
