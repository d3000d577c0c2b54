#pragma once

#include "WidgetBase.h"

// The "textbox" widget: the contents of the text file `file` in a multi-line
// field that scrolls instead of wrapping, in `fontColour` on `colour`. The
// file resolves and is read through WidgetFiles; a missing or refused file
// shows "Could not open file: " and the name as written. The text is read
// once, when the box is built: property changes only recolour it. What the
// user types stays in the box; it has no channel and sends nothing.
class VorristTextBox : public juce::TextEditor,
                                              public WidgetBase
{
public:
    VorristTextBox (juce::ValueTree widgetTree, WidgetHost* editor);
    ~VorristTextBox() override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier) override;

private:
    void applyColours();

    juce::String fileName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorristTextBox)
};
