// The dialogs the editor puts up for its widgets: its own by default, a
// scripted set in tests, real alert windows that answer through their
// callbacks, and nothing answered once the editor has closed.

#include "EditorTestHelpers.h"
#include "ScriptedDialogs.h"

namespace
{
using EditorTest::LoadedDocument;

// One label is enough: the last test needs a widget for its callback to refer to.
const juce::String document { "form size(200, 100)\nlabel bounds(0, 0, 100, 20) text(\"here\")" };

juce::Button* findButton (juce::Component& window, const juce::String& text)
{
    // Looks at direct children, where an alert window keeps its buttons, and wants the exact text.
    // Returns null when there is no such button.
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            return button;

    return nullptr;
}

// The only alert window the dialogs show.
juce::AlertWindow& onlyWindow (EditorDialogs& dialogs)
{
    // Uses EXPECT because the function returns a reference, and gtest's fatal assertions work only
    // in functions returning void.
    const auto open = dialogs.getOpenWindows();
    EXPECT_EQ (open.size(), 1u);
    return *open.front();
}

void press (juce::AlertWindow& window, const juce::String& text)
{
    // The assertion leaves press but not the test that called it, which goes on with the window
    // still open.
    auto* button = findButton (window, text);
    ASSERT_NE (button, nullptr) << text;
    // The click is posted. The dispatch delivers it, closes the window and lets the answer reach
    // its callback, so callers can check the answer straight away.
    button->triggerClick();
    EditorTest::dispatchPendingMessages();
}
} // namespace

TEST (EditorDialogs, TheEditorOwnsItsDialogsAndTestsReplaceThem)
{
    const LoadedDocument loaded (document);
    auto editor = loaded.openStandardEditor();
    EXPECT_EQ (dynamic_cast<ScriptedDialogs*> (&editor->getDialogs()), nullptr);

    auto scripted = std::make_unique<ScriptedDialogs>();
    // Kept because the set is about to be moved into the editor. The pointer is not used after
    // setDialogs (nullptr) below.
    auto* fake = scripted.get();
    editor->setDialogs (std::move (scripted));
    ASSERT_EQ (&editor->getDialogs(), fake);

    // Scripted answers are given at once, in order; the calls are recorded.
    fake->answers = { ScriptedDialogs::choose ("C:\\x\\y.wav"), ScriptedDialogs::no(), ScriptedDialogs::type ("B") };
    juce::StringArray heard;
    editor->getDialogs().chooseFile ({ "Choose File", {}, "*.wav;*.aif", 5 },
                                     [&heard] (const juce::String& path) { heard.add (path); });
    editor->getDialogs().confirm ("Preset", "Sure?", "Yes", "No",
                                  [&heard] (bool yes) { heard.add (yes ? "yes" : "no"); });
    editor->getDialogs().askText ("Preset", "Name", "enter preset name", "OK", "Cancel",
                                  [&heard] (std::optional<juce::String> text) { heard.add (text.value_or ("<none>")); });
    // Scripted answers arrive before each call returns, so nothing has to be dispatched first.
    // They are used up in order: the path, then no, then "B".
    EXPECT_EQ (heard, (juce::StringArray { "C:\\x\\y.wav", "no", "B" }));
    ASSERT_EQ (fake->calls.size(), 3u);
    EXPECT_EQ (fake->calls[0].request.patterns, "*.wav;*.aif");
    EXPECT_EQ (fake->calls[0].request.flags, 5);
    EXPECT_EQ (fake->calls[2].initialText, "enter preset name");

    // With no answer scripted the call waits, as for a user.
    editor->getDialogs().tell ("Preset", "This preset cannot be removed", "Ok", [&heard] { heard.add ("told"); });
    EXPECT_EQ (fake->waiting(), 1u);
    // An empty answer is enough here, since tell passes nothing to its callback.
    EXPECT_TRUE (fake->answerNext ({}));
    EXPECT_EQ (heard[3], "told");

    // Null puts the editor's own back.
    editor->setDialogs (nullptr);
    EXPECT_EQ (dynamic_cast<ScriptedDialogs*> (&editor->getDialogs()), nullptr);
}

TEST (EditorDialogs, AlertWindowsAnswerThroughTheirCallbacks)
{
    const LoadedDocument loaded (document);
    auto editor = loaded.openStandardEditor();
    auto& dialogs = editor->getDialogs();
    juce::StringArray heard;

    dialogs.tell ("Preset", "This preset cannot be removed", "Ok", [&heard] { heard.add ("closed"); });
    {
        // The reference is kept to this block, as pressing the button closes the window.
        auto& window = onlyWindow (dialogs);
        EXPECT_EQ (window.getName(), "Preset");
        // The window is modal but the call that opened it has already returned; the answer comes
        // later through the callback.
        EXPECT_TRUE (window.isCurrentlyModal());
        EXPECT_TRUE (heard.isEmpty()) << "nothing before an answer";
        press (window, "Ok");
    }
    EXPECT_EQ (heard, juce::StringArray { "closed" });
    EXPECT_TRUE (dialogs.getOpenWindows().empty());

    struct Case
    {
        const char* button;
        const char* heard;
    };

    for (const auto& c : { Case { "Yes", "yes" }, Case { "No", "no" } })
    {
        heard.clear();
        dialogs.confirm ("Preset", "Are you sure you wish to remove this preset?", "Yes", "No",
                         [&heard] (bool yes) { heard.add (yes ? "yes" : "no"); });
        press (onlyWindow (dialogs), c.button);
        EXPECT_EQ (heard, juce::StringArray { c.heard });
    }

    for (const auto& c : { Case { "OK", "typed" }, Case { "Cancel", "<none>" } })
    {
        heard.clear();
        dialogs.askText ("Preset", "(will overwrite previous preset of same name)", "enter preset name", "OK", "Cancel",
                         [&heard] (std::optional<juce::String> text) { heard.add (text.value_or ("<none>")); });
        auto& window = onlyWindow (dialogs);
        ASSERT_NE (window.getTextEditor ("text"), nullptr);
        EXPECT_EQ (window.getTextEditorContents ("text"), "enter preset name");
        window.getTextEditor ("text")->setText ("typed");
        press (window, c.button);
        EXPECT_EQ (heard, juce::StringArray { c.heard });
    }
}

TEST (EditorDialogs, AnswersAfterTheEditorClosedAreDropped)
{
    const LoadedDocument loaded (document);
    int answers = 0;

    // Closed with the window still open, and closed between a click and its
    // delivery.
    for (const auto clickFirst : { false, true })
    {
        // Each pass closes its editor, so each opens a new one on the same document.
        auto editor = loaded.openStandardEditor();
        // A SafePointer turns null when its component is deleted, so the callback can check the
        // widget before touching it, even if it ran too late.
        juce::Component::SafePointer<juce::Component> widget (editor->getWidgets().getFirst());
        editor->getDialogs().confirm ("Preset", "Sure?", "Yes", "No",
                                      [&answers, widget] (bool)
                                      {
                                          ++answers;

                                          if (widget != nullptr)
                                              widget->repaint();
                                      });

        if (clickFirst)
            findButton (onlyWindow (editor->getDialogs()), "Yes")->triggerClick();

        editor.reset();
        // Whatever was still queued, the click or the window's own end, is delivered now, with the
        // editor gone. None of it may reach the callback.
        EditorTest::dispatchPendingMessages();
        EXPECT_TRUE (juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0) << clickFirst;
    }

    // A file chooser still open when the editor closes.
    {
        auto editor = loaded.openStandardEditor();
        editor->getDialogs().chooseFile ({ "Choose File", loaded.folder.folder, "*.wav", 5 },
                                         [&answers] (const juce::String&) { ++answers; });
        // Lets the chooser open before the editor is closed.
        EditorTest::dispatchPendingMessages();
        editor.reset();
        EditorTest::dispatchPendingMessages();
    }

    // One counter covers all three closings, so a single late answer from any of them fails the
    // test.
    EXPECT_EQ (answers, 0);
}
