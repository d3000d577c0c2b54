#pragma once

#include "FlatButtonLookAndFeel.h"
#include "WidgetBase.h"

// The "optionbutton" widget: shows the `text` entry that its `value` names
// (truncated; past the last entry the first once more, then nothing). It
// never toggles: the editor listens to it, and a click moves the host
// parameter of its name on to the next entry, which comes back as `value`.
class VorristOptionButton : public juce::TextButton,
                                                        public WidgetBase
{
public:
    VorristOptionButton (juce::ValueTree widgetTree, WidgetHost* editor);
    ~VorristOptionButton() override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier) override;

    void setLookAndFeelColours (juce::ValueTree tree);

    FlatButtonLookAndFeel& getFlatLookAndFeel() noexcept { return flatLookAndFeel; }

private:
    juce::String tooltipText;
    FlatButtonLookAndFeel flatLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorristOptionButton)
};
