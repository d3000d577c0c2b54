#pragma once

// What the X server shows: for tests of windows whose pixels the test binary
// does not draw itself, such as a hosted plug-in's editor.

#include <juce_gui_basics/juce_gui_basics.h>

namespace ScreenCapture
{
// The pixels of an area of the default screen, opaque; a null image when
// there is no display or X cannot be loaded.
juce::Image grabArea (juce::Rectangle<int> area);

// Real input, as the X server gives it to whichever window it goes to (a
// hosted plug-in's editor too): a left click at a point of the screen, a
// key (an X key symbol, such as 0xff54 for Down and 0xff0d for Return)
// pressed and released, a drag. False when X or its test extension cannot
// be loaded.
bool click (juce::Point<int> screenPosition);
bool pressKey (unsigned long keySymbol);

// A left-button drag from one point of the screen to another, the pointer
// moving there in that many steps while the button is held.
bool drag (juce::Point<int> from, juce::Point<int> to, int steps = 8);

// The pixels of a component as its window shows them on the default screen,
// opaque; a null image when there is no display, X cannot be loaded or the
// component is not on the desktop. Other tests share the
// X server and put windows of their own on it: the component's window is
// raised, and the area is taken once no other window lies over it (given up
// after the timeout, when the area is taken as it is).
juce::Image grabShown (juce::Component& component, int timeoutMilliseconds = 10000);
} // namespace ScreenCapture
