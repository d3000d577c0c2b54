/*
 * Puts up a file chooser and alert windows whose answers arrive later through callbacks. The three
 * alert methods build a window with makeWindow, add their buttons and pass it to showWindow, which
 * starts its modal state and lists it in windows. The callbacks hold a weak reference to alive, so
 * an answer that comes after destruction is dropped. A button's number is the result its callback
 * receives: 1 accepts, 0 declines.
 */
#include "EditorDialogs.h"

#include <algorithm>

EditorDialogs::EditorDialogs() = default;

// The windows draw with windowLookAndFeel, so they must go before that member does. Entries whose
// window has already closed are null, and deleting null does nothing. The weak references in the
// callbacks expire once the alive member is destroyed, after this body.
EditorDialogs::~EditorDialogs()
{
    *alive = false;

    // A window deleted here ends its modal state without its answer.
    for (auto& window : windows)
        delete window.getComponent();

    chooser.reset();
}

std::vector<juce::AlertWindow*> EditorDialogs::getOpenWindows() const
{
    std::vector<juce::AlertWindow*> open;

    // A closed window leaves a null entry until the next showWindow, so nulls are skipped here.
    for (const auto& window : windows)
        if (window != nullptr)
            open.push_back (window.getComponent());

    return open;
}

void EditorDialogs::chooseFile (const FileRequest& request, FileAnswer answer)
{
    // One chooser at a time: a new one replaces (and closes) the last.
    chooser = std::make_unique<juce::FileChooser> (request.title, request.startFolder, request.patterns);
    // Weak on purpose: a shared copy in the callback would keep the token from ever expiring while
    // the callback exists.
    const std::weak_ptr<bool> token = alive;

    chooser->launchAsync (request.flags,
                          [token, answer = std::move (answer)] (const juce::FileChooser& done)
                          {
                              if (token.expired() || answer == nullptr)
                                  return;

                              const auto result = done.getResult();
                              answer (result == juce::File() ? juce::String() : result.getFullPathName());
                          });
}

std::unique_ptr<juce::AlertWindow> EditorDialogs::makeWindow (const juce::String& title, const juce::String& message)
{
    auto window = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::NoIcon);
    window->setLookAndFeel (&windowLookAndFeel);
    // A starting size: AlertWindow lays itself out again when the callers add buttons or a text
    // field.
    window->setBounds (window->getX(), window->getY(), 200, 100);
    return window;
}

void EditorDialogs::showWindow (std::unique_ptr<juce::AlertWindow> window,
                                 std::function<void (int, juce::AlertWindow&)> done)
{
    // Windows that have closed since are dropped from the list.
    windows.erase (std::remove_if (windows.begin(), windows.end(), [] (const auto& w) { return w == nullptr; }),
                   windows.end());

    // Ownership passes to the modal state: the last argument of enterModalState has JUCE delete
    // the window once it is dismissed. The list only watches it through a SafePointer.
    auto* shown = window.release();
    windows.emplace_back (shown);
    const std::weak_ptr<bool> token = alive;
    const juce::Component::SafePointer<juce::AlertWindow> safeWindow (shown);

    shown->enterModalState (true,
                            juce::ModalCallbackFunction::create (
                                [token, safeWindow, done = std::move (done)] (int result)
                                {
                                    if (token.expired() || safeWindow == nullptr || done == nullptr)
                                        return;

                                    // JUCE deletes the window after its callbacks have run, so
                                    // done can still read from it, as askText does with its text
                                    // field.
                                    done (result, *safeWindow.getComponent());
                                }),
                            true);
}

void EditorDialogs::tell (const juce::String& title, const juce::String& message, const juce::String& button,
                           std::function<void()> closed)
{
    auto window = makeWindow (title, message);
    window->addButton (button, 1, juce::KeyPress (juce::KeyPress::returnKey));
    showWindow (std::move (window), [closed = std::move (closed)] (int, juce::AlertWindow&)
                {
                    // The result is not looked at, so closed also runs when the window is
                    // dismissed without the button.
                    if (closed != nullptr)
                        closed();
                });
}

void EditorDialogs::confirm (const juce::String& title, const juce::String& message, const juce::String& yesButton,
                              const juce::String& noButton, std::function<void (bool)> answer)
{
    auto window = makeWindow (title, message);
    window->addButton (yesButton, 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton (noButton, 0, juce::KeyPress (juce::KeyPress::escapeKey));
    showWindow (std::move (window), [answer = std::move (answer)] (int result, juce::AlertWindow&)
                {
                    // Only 1 counts as yes; every other way of ending the modal state answers
                    // false.
                    if (answer != nullptr)
                        answer (result == 1);
                });
}

void EditorDialogs::askText (const juce::String& title, const juce::String& message, const juce::String& initialText,
                              const juce::String& okButton, const juce::String& cancelButton,
                              std::function<void (std::optional<juce::String>)> answer)
{
    auto window = makeWindow (title, message);
    // The field is read back by this name in the callback, so the two strings must match.
    window->addTextEditor ("text", initialText);
    window->addButton (okButton, 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton (cancelButton, 0, juce::KeyPress (juce::KeyPress::escapeKey));
    showWindow (std::move (window), [answer = std::move (answer)] (int result, juce::AlertWindow& shown)
                {
                    if (answer == nullptr)
                        return;

                    // OK on an empty field gives an empty string, which callers can tell apart
                    // from the nullopt of a cancel.
                    if (result == 1)
                        answer (shown.getTextEditorContents ("text"));
                    else
                        answer (std::nullopt);
                });
}
