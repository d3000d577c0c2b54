#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The dialogs widgets put up: file choosers and alert windows, all
// asynchronous (modal loops are off). The editor owns one; tests install a
// scripted one in its place (VorristPluginEditor::setDialogs).
//
// Every call returns at once; the answer comes later, on the message
// thread, through the callback. The widget that asked may be gone by then
// (the editor closed while a dialog was open): callers hold it as a
// juce::Component::SafePointer in the callback and do nothing when it is
// null. Once the dialogs themselves are destroyed, the windows they put up
// close and no answer is delivered.
class EditorDialogs
{
public:
    EditorDialogs();
    virtual ~EditorDialogs();

    // A file chooser: its title, the folder it starts in, its wildcard
    // patterns ("*.wav;*.aif"; empty: every file) and juce::FileBrowserComponent
    // flags (5: open a file, 134: save a file with an overwrite warning,
    // 9: open a folder).
    struct FileRequest
    {
        juce::String title;
        juce::File startFolder;
        juce::String patterns;
        int flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    };

    // The full path of the chosen entry as the chooser gave it; empty when
    // the chooser was cancelled.
    using FileAnswer = std::function<void (const juce::String& chosenPath)>;
    virtual void chooseFile (const FileRequest& request, FileAnswer answer);

    // A message with one button (return); closed is called when it goes.
    virtual void tell (const juce::String& title, const juce::String& message, const juce::String& button,
                       std::function<void()> closed = {});

    // A question with a yes button (return) and a no button (escape).
    virtual void confirm (const juce::String& title, const juce::String& message, const juce::String& yesButton,
                          const juce::String& noButton, std::function<void (bool yes)> answer);

    // A question with a text field holding initialText, an OK button
    // (return) and a cancel button (escape): the text on OK, nothing on
    // cancel.
    virtual void askText (const juce::String& title, const juce::String& message, const juce::String& initialText,
                          const juce::String& okButton, const juce::String& cancelButton,
                          std::function<void (std::optional<juce::String> text)> answer);

    // The alert windows now open, oldest first (for tests).
    std::vector<juce::AlertWindow*> getOpenWindows() const;

private:
    // Shows the window and hands its result to done, unless the dialogs are
    // gone by then.
    void showWindow (std::unique_ptr<juce::AlertWindow> window, std::function<void (int, juce::AlertWindow&)> done);
    std::unique_ptr<juce::AlertWindow> makeWindow (const juce::String& title, const juce::String& message);

    juce::LookAndFeel_V4 windowLookAndFeel;
    std::vector<juce::Component::SafePointer<juce::AlertWindow>> windows;
    std::unique_ptr<juce::FileChooser> chooser;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE (EditorDialogs)
};
