#pragma once

#include "FlatButtonLookAndFeel.h"
#include "MainLookAndFeel.h"
#include "WidgetBase.h"

// What the text-button family (button, option button, information button)
// and the check box share.
namespace ButtonFamily
{
// The entry of the text list at index, or the empty text out of range.
juce::String textAt (const juce::StringArray& textList, int index);

// `fontColour`, `colour`, `onFontColour`, `onColour` to the button's text
// and background colours off and on.
void applyColours (juce::Component& button, const juce::ValueTree& tree);

// "outlinecolour", "outlinethickness" and "corners" for the look-and-feels.
void applyOutline (juce::Component& button, const juce::ValueTree& tree);

// `style` "flat" with no image name (whether or not the files exist).
bool isFlatCase (const juce::ValueTree& tree);

// The radio group id of the tree's `radioGroup` in the editor's table; 0
// without a name or an editor.
int radioGroupIdFor (WidgetHost* editor, const juce::ValueTree& tree);

// The editor's font with the tree's `fontStyle` flags, for a flat
// look-and-feel. The editor's own font is left as it is, so later widgets
// never take this widget's style.
juce::Font styledEditorFont (WidgetHost* editor, const juce::ValueTree& tree);

// Sets the toggle state a `value` from the tree gives without telling any
// listener (the value came from the orchestra or the host). Members of the
// radio group that this switches off take 0 in their channels through their
// host parameters, without the host being told.
void showValueState (juce::Button& button, WidgetHost* editor, bool on);
} // namespace ButtonFamily

// The "button" widget: a text button showing `text` entry 0 while off and
// entry 1 while on, toggled by clicks. The editor listens to it and sets the
// host parameter of its name. It may share a `radioGroup` with other buttons
// and check boxes, and is drawn flat (`style("flat")` without images), by
// its own main look-and-feel (images, or no flat style) or, with the form
// style "legacy", by the editor's.
class VorristButton : public juce::TextButton,
                                            public WidgetBase
{
public:
    VorristButton (juce::ValueTree widgetTree, WidgetHost* editor);
    ~VorristButton() override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier) override;

    void setLookAndFeelColours (juce::ValueTree tree);

    FlatButtonLookAndFeel& getFlatLookAndFeel() noexcept { return flatLookAndFeel; }

private:
    juce::String tooltipText;
    MainLookAndFeel mainLookAndFeel;
    FlatButtonLookAndFeel flatLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorristButton)
};
