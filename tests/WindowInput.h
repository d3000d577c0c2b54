#pragma once

// Mouse and keys delivered through a shown editor's own window, as the
// window system delivers them: the component under the pointer gets the
// mouse (and the keyboard focus when it wants it), the focused component
// the keys.

#include "EditorTestHelpers.h"

struct WindowInput
{
    explicit WindowInput (juce::Component& shown) : editor (shown)
    {
        TestSupport::ignoreXErrors();
        editor.addToDesktop (0);
        editor.setVisible (true);
        peer = editor.getPeer();
    }

    ~WindowInput() { editor.removeFromDesktop(); }

    // The centre of a part of the editor, in the window's coordinates.
    juce::Point<float> centreOf (juce::Component& part) const
    {
        return editor.getLocalArea (&part, part.getLocalBounds()).getCentre().toFloat();
    }

    void mouse (juce::Point<float> at, juce::ModifierKeys buttons)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, buttons,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
        time += 20;
    }

    // A single click: presses far enough apart never make a double click.
    void click (juce::Point<float> at)
    {
        mouse (at, {});
        mouse (at, juce::ModifierKeys::leftButtonModifier);
        mouse (at, {});
        time += 2000;
        EditorTest::dispatchPendingMessages();
    }

    void doubleClick (juce::Point<float> at)
    {
        mouse (at, juce::ModifierKeys::leftButtonModifier);
        mouse (at, {});
        mouse (at, juce::ModifierKeys::leftButtonModifier);
        mouse (at, {});
        time += 2000;
        EditorTest::dispatchPendingMessages();
    }

    // A press, a move of one pixel at a time, and the release.
    void drag (juce::Point<float> from, juce::Point<float> to)
    {
        mouse (from, {});
        mouse (from, juce::ModifierKeys::leftButtonModifier);
        const auto steps = juce::jmax (1, juce::roundToInt (from.getDistanceFrom (to)));

        for (int i = 1; i <= steps; ++i)
            mouse (from + (to - from) * (static_cast<float> (i) / static_cast<float> (steps)),
                   juce::ModifierKeys::leftButtonModifier);

        mouse (to, {});
        time += 2000;
        EditorTest::dispatchPendingMessages();
    }

    void wheel (juce::Point<float> at, float deltaY)
    {
        mouse (at, {});
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, at, time, details);
        time += 20;
        EditorTest::dispatchPendingMessages();
    }

    void key (const juce::KeyPress& key)
    {
        peer->handleKeyPress (key);
        EditorTest::dispatchPendingMessages();
    }

    void type (const juce::String& text)
    {
        for (const auto character : text)
            key (juce::KeyPress (static_cast<int> (character), 0, character));
    }

    juce::Component& editor;
    juce::ComponentPeer* peer = nullptr;
    juce::int64 time = juce::Time::currentTimeMillis();
};
