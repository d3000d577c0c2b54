#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VorristPluginProcessor;

// The alert that tells the user a plant script failed: title "Vorrist
// Message", a warning icon and one button "Ok" (result 1, no shortcut keys).
// It never runs a modal loop, so nobody waits for the user.
class ScriptErrorAlert
{
public:
    ScriptErrorAlert() = delete;

    static inline const juce::String title { "Vorrist Message" };
    static inline const juce::String buttonText { "Ok" };

    // Makes the processor post the alert for every plant script that fails,
    // drawn with the active editor's look-and-feel when the script fails on
    // the message thread while one is open.
    static void installFor (VorristPluginProcessor& processor);

    // Posts the alert to the message thread and returns at once; callable
    // from any thread. The look-and-feel of lookAndFeelSource draws it; the
    // component is only taken when the caller is on the message thread, and
    // is dropped if it goes before the alert opens.
    static void post (const juce::String& message, juce::Component* lookAndFeelSource);

    // Opens the alert now, on the message thread: modal without a loop, and
    // deleted when dismissed. Returns it, or nullptr when there is no screen
    // to show it on.
    static juce::AlertWindow* open (const juce::String& message, juce::Component* lookAndFeelSource);
};
