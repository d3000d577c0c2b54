#pragma once

#include "MainLookAndFeel.h"
#include "WidgetBase.h"

// The "checkbox" widget: a toggle button drawn by its own main look-and-feel
// as a shaded circle or, with `shape("square")`, a rounded square (or two
// images), with its first `text` beside it. The editor listens to it and
// sets the host parameter of its name. Starts on only for a `value` of
// exactly 1; may share a `radioGroup` with buttons.
class VorristCheckbox : public juce::ToggleButton,
                                                public WidgetBase
{
public:
    VorristCheckbox (juce::ValueTree widgetTree, WidgetHost* editor);
    ~VorristCheckbox() override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier) override;
    juce::String getTooltip() override { return tooltipText; }

    MainLookAndFeel& getMainLookAndFeel() noexcept { return mainLookAndFeel; }

private:
    void applyColoursAndShape (const juce::ValueTree& tree);

    juce::String tooltipText;
    juce::String buttonText;
    MainLookAndFeel mainLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorristCheckbox)
};
