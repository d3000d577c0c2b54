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
