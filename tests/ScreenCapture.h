#pragma once

// What the X server shows: for tests of windows whose pixels the test binary
// does not draw itself, such as a hosted plug-in's editor.

#include <juce_graphics/juce_graphics.h>

namespace ScreenCapture
{
// The pixels of an area of the default screen, opaque; a null image when
// there is no display or X cannot be loaded.
juce::Image grabArea (juce::Rectangle<int> area);
} // namespace ScreenCapture
