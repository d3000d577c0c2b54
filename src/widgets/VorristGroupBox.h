#pragma once

#include "MainLookAndFeel.h"
#include "WidgetBase.h"

// The "groupbox" widget: a titled frame that holds nested widgets. Its own
// look-and-feel draws a filled rounded rectangle of `colour` outlined in
// `outlineColour` `outlineThickness` wide, a separator under the title when
// `lineThickness` is above 0, or the `imggroupbox` picture in their place;
// the title `text` in `fontColour`, placed by `align` and cut to the box's
// width. It has no value. Inside a popup window (`popup(1)`) its `visible`
// shows and hides that window. `imggroupbox` is read once, when the box is
// built.
class VorristGroupBox : public juce::GroupComponent,
                                                public WidgetBase,
                        public juce::ChangeListener
{
public:
    VorristGroupBox (juce::ValueTree widgetTree, WidgetHost* editor);
    ~VorristGroupBox() override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    void applySettings();

    MainLookAndFeel lookAndFeel;
    bool listensToEditor = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorristGroupBox)
};
