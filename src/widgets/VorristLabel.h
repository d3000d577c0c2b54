#pragma once

#include "WidgetBase.h"

// The "label" widget: its text on a rounded background of `colour`, in
// `fontColour` and `fontStyle`, placed by `align` ("centre", "left", "top",
// anything else right). A `fontSize` of 0 fits the text, on one line, to the
// label's height. Each accepted click flips a 0/1 state that lives only in
// the widget and writes the new state to the label's channel, so the first
// click writes 1; a right click or one with ctrl held is ignored. With
// `mouseInteraction(0)` clicks go to whatever lies behind the label.
// `fontSize`, `corners` and `mouseInteraction` are read once, when the label
// is built.
class VorristLabel : public juce::Component,
                                          public WidgetBase
{
public:
    VorristLabel (juce::ValueTree widgetTree, WidgetHost* editor);
    ~VorristLabel() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier) override;

    // The text position an `align` word selects (case-sensitive).
    static juce::Justification justificationFor (const juce::String& alignWord);

    int getClickState() const noexcept { return clickState; }
    const juce::Font& getFont() const noexcept { return font; }

private:
    void readStyle();

    juce::Font font;
    float cornerSize = 0.0f;
    int styleFlags = 0;
    int clickState = 0;
    juce::String text;
    juce::String colourText;
    juce::String fontColourText;
    juce::Justification justification { juce::Justification::centred };
    int fontSize = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorristLabel)
};
