#pragma once

#include "MidiKeyboardDisplay.h"
#include "WidgetBase.h"

// The "keyboarddisplay" widget: a piano keyboard on which the orchestra
// lights notes by setting `keyPressed` (a note or a list of notes), drawn in
// `mouseOverKeyColour`. A display only: no parameter, no channel, no MIDI;
// the user can only scroll it. `value` (the first key shown whole, beside
// the scroll-down button), `keyWidth`,
// `scrollbars` and `middleC` are read when it is built; every later change
// of the tree re-applies `kind`, the colours and the lit notes, repainting
// only the keys whose lit state changed.
class VorristKeyboardDisplay : public MidiKeyboardDisplay,
                                                              public WidgetBase
{
public:
    VorristKeyboardDisplay (juce::ValueTree widgetTree, WidgetHost* editor);
    ~VorristKeyboardDisplay() override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier) override;

    void updateColours (juce::ValueTree& tree);
    void colourPressedNotes (juce::ValueTree tree);

    const juce::Array<int>& getLitNotes() const noexcept { return litNotes; }

private:
    void applyOrientation();

    int scrollbars = 0;
    float keyWidth = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorristKeyboardDisplay)
};
