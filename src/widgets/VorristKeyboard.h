#pragma once

#include "WidgetBase.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <vector>

// The "keyboard" widget: the playable on-screen MIDI keyboard, the
// framework keyboard bound to the processor's keyboard state. Mouse presses,
// drags and the computer keys (while it has the focus) play notes on MIDI
// channel 1 into that state, which block processing hands to the orchestra;
// notes from the host show as pressed. MIDI is its only output: no host
// parameter, no channel. `value` only chooses the visible keys: with scroll
// buttons it is the first key shown whole, right of the scroll-down arrow.
// A key under the mouse shows `mouseOverKeyColour`, also while the mouse
// holds it down; keys held otherwise (the host's notes, the computer keys)
// show `keyDownColour`.
//
// `kind`, `keyWidth` and the colours follow every tree change (after the
// first change the keys are `keyWidth` wide, also when `keyWidthScale` sized
// them at first); the other settings are read once. Pressed keys get a
// rounded 2 px outline in `mouseDownKeyOutlineColour` while
// `outlineThickness` is above 0. The editor builds one keyboard at most.
class VorristKeyboard : public juce::MidiKeyboardComponent,
                                                public WidgetBase
{
public:
    VorristKeyboard (juce::ValueTree widgetTree, WidgetHost* editor, juce::MidiKeyboardState& keyboardState);
    ~VorristKeyboard() override;

    void drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour noteFillColour) override;
    bool mouseDraggedToKey (int midiNoteNumber, const juce::MouseEvent& e) override;
    void mouseUpOnKey (int midiNoteNumber, const juce::MouseEvent& e) override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier) override;

    void updateColours (juce::ValueTree& tree);

    // Strokes the outline of a pressed key, 2 px wide, in the colour set on g.
    void drawNoteOutline (juce::Graphics& g, int midiNoteNumber, juce::Rectangle<float> area);

    // The outline that drawNoteOutline strokes for a key drawn in area.
    juce::Path getNoteOutline (int midiNoteNumber, juce::Rectangle<float> area) const;

    // The area a pressed black key's outline takes: centred on the left
    // edge of the next key, `blackNoteWidth` key widths wide.
    juce::Rectangle<float> getBlackNoteOutlineArea (int midiNoteNumber, juce::Rectangle<float> keyArea) const;

    // One corner of an outline: a point and the radius that rounds it.
    struct OutlinePoint
    {
        float x = 0.0f;
        float y = 0.0f;
        float radius = 0.0f;
    };

    // The corners of a pressed key's outline in its area: a white key steps
    // in by halfBlackWidth under each neighbouring black key down to
    // notchDepth; a black key is its box with rounded bottom corners.
    static std::vector<OutlinePoint> outlinePoints (int midiNoteNumber, juce::Rectangle<float> area,
                                                    float halfBlackWidth, float notchDepth);

    // The open path through the corners: straight runs, and at each turn a
    // curve of the corner's radius.
    static juce::Path outlinePath (const std::vector<OutlinePoint>& points);

    juce::Colour getOutlineColour() const noexcept { return outlineColour; }

private:
    void applyOrientation();
    void showFromKey (int key);
    float outlineBlackWidth() const noexcept;
    float outlineBlackLength() const noexcept;

    int scrollbars = 0;
    float keyWidth = 0.0f;
    float outlineThickness = 0.0f;
    float lineThickness = 0.0f;
    juce::Colour outlineColour;
    float blackNoteLength = 0.0f;
    float blackNoteWidth = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorristKeyboard)
};
