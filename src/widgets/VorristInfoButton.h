#pragma once

#include "FlatButtonLookAndFeel.h"
#include "VorristLauncher.h"
#include "WidgetBase.h"

// The "infobutton" widget: a click opens its `file` (read when it is built),
// a help file in the document's folder or an http:// or https:// address,
// with the desktop's default application. It listens to itself; no host
// parameter or channel takes part. Its `value` changes nothing.
class VorristInfoButton : public juce::TextButton,
                                                    public WidgetBase,
                          public juce::Button::Listener
{
public:
    VorristInfoButton (juce::ValueTree widgetTree, WidgetHost* editor, juce::String formStyle);
    ~VorristInfoButton() override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier) override;
    void buttonClicked (juce::Button*) override;

    void setLookAndFeelColours (juce::ValueTree tree);

    // What a click opens through (tests give it another start function).
    VorristLauncher& getLauncher() noexcept { return launcher; }
    FlatButtonLookAndFeel& getFlatLookAndFeel() noexcept { return flatLookAndFeel; }

private:
    void showText (const juce::ValueTree& tree);

    juce::String fileName;
    FlatButtonLookAndFeel flatLookAndFeel;
    VorristLauncher launcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorristInfoButton)
};
