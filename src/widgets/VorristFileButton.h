#pragma once

#include "FlatButtonLookAndFeel.h"
#include "WidgetBase.h"

// The "filebutton" widget: a text button whose `mode`, fixed when it is
// built, decides what a click does:
// - "file", "save", "directory": a file dialog; the chosen path (backslashes
//   as "/") goes to the string channel and into `file` (a `file` the tree
//   gets from elsewhere is never sent: the channel has it), and its folder
//   becomes the editor's last-used folder ("save" then has the editor's file
//   and preset lists read again);
// - "snapshot", "preset": the widget values are stored as a new preset in
//   the preset file;
// - "named preset", "named snapshot": under a name the user types;
// - "remove preset": the current preset is removed once the user confirms.
// Presets that a preset list's `protectedItems` protects are neither
// overwritten nor removed. A store the preset file refuses is told to the
// user. Every click ends with the host hearing that the processor's display
// details changed, but for a naming dialog left without a name.
//
// Dialogs come from the editor's EditorDialogs and answer later; the rest
// of a click runs in the answer, which finds the button gone when the
// editor rebuilt its widgets meanwhile. Message thread only.
class VorristFileButton : public juce::TextButton,
                                                    public WidgetBase,
                          public juce::Button::Listener
{
public:
    VorristFileButton (juce::ValueTree widgetTree, WidgetHost* editor);
    ~VorristFileButton() override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier) override;
    void buttonClicked (juce::Button*) override;

    void setLookAndFeelColours (juce::ValueTree tree);

    // False for a name that a preset combo or list box protects: one of the
    // first `protectedItems` presets of its preset file (every name when the
    // file holds fewer, or cannot be read).
    bool allowPresetChanges (const juce::String& presetName) const;

    FlatButtonLookAndFeel& getFlatLookAndFeel() noexcept { return flatLookAndFeel; }

    // The folder a file dialog starts in and the preset file, as a click
    // works them out.
    juce::File getStartFolder() const;
    juce::File getPresetFile() const;

private:
    using SafeButton = juce::Component::SafePointer<VorristFileButton>;

    void chooseFile (const juce::String& title, int dialogFlags);
    // Stores the widget values as the preset name (a new name when empty);
    // when the file refuses, previousName stays the current preset.
    void storePreset (const juce::String& name, const juce::String& previousName);
    void removePreset();
    void askForName();

    // Has the editor read its file and preset lists again.
    void refreshLists();
    juce::String getCurrentPresetName() const;
    void tellHost();
    // Tells the user that the preset file refused a change.
    void tellRefusal (const juce::Result& result);
    void updateCaption();
    void sendString (const juce::String& channelText);

    juce::String mode;
    juce::String filePattern;
    juce::String tooltipText;
    FlatButtonLookAndFeel flatLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorristFileButton)
};
