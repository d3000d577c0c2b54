// The file button: its file dialogs and what a choice sends, the preset
// modes with their windows, protected presets, refused stores, the host's
// notice after a click, and answers that come after the button is gone.
// The dialogs are scripted (ScriptedDialogs) but for the closing editor.

#include "DrawingTestHelpers.h"
#include "EditorTestHelpers.h"
#include "ScriptedDialogs.h"
#include "VorristFileButton.h"
#include "VorristListBox.h"

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;
using EditorTest::LoadedDocument;
using Scripted = ScriptedDialogs;

// Counts the processor's notices to the host that its details changed.
struct HostDisplay : juce::AudioProcessorListener
{
    // Registration lasts exactly as long as this object. The processor is kept by reference, so it
    // has to outlive the counter; the tests declare the counter after the document for that
    // reason.
    explicit HostDisplay (juce::AudioProcessor& watched) : processor (watched) { processor.addListener (this); }
    ~HostDisplay() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // A notice counts only when all three flags are set together, so one that reports, say,
        // just a latency change leaves the count as it was.
        if (details.latencyChanged && details.parameterInfoChanged && details.programChanged)
            ++updates;
    }

    juce::AudioProcessor& processor;
    int updates = 0;
};

// An editor with scripted dialogs.
struct ScriptedEditor
{
    // The document must outlive this object, which keeps a reference to it and opens the editor
    // from its processor.
    explicit ScriptedEditor (const LoadedDocument& document) : loaded (document), editor (document.openStandardEditor())
    {
        // The raw pointer is taken before the move, because the unique_ptr is empty afterwards.
        // The editor then owns the dialogs, and the pointer serves to script and inspect them
        // while the editor lives.
        auto owned = std::make_unique<Scripted>();
        dialogs = owned.get();
        editor->setDialogs (std::move (owned));
    }

    // The button is looked up by name at each call and not kept, so no pointer goes stale when the
    // editor rebuilds its widgets.
    VorristFileButton& button (const juce::String& name) const
    {
        auto* found = EditorTest::findWidgetOf<VorristFileButton> (*editor, name);
        EXPECT_NE (found, nullptr) << name;
        return *found;
    }

    // A click on the button, and what it set off.
    void click (const juce::String& name) const
    {
        // JUCE's triggerClick only posts the click as a message. Without the dispatch that
        // follows, the expectations after a click would run before the button had reacted.
        button (name).triggerClick();
        EditorTest::dispatchPendingMessages();
    }

    const LoadedDocument& loaded;
    std::unique_ptr<VorristPluginEditor> editor;
    Scripted* dialogs = nullptr;
};

// The file order B, A, C differs from the sorted order A, B, C, so a test can tell which of the
// two was used. The knob values differ too, and none is the slider's initial 0.5, so a recalled
// value names its preset.
const juce::String presetsBAC { R"({"B": {"knob": 0.2}, "A": {"knob": 0.4}, "C": {"knob": 0.6}})" };
// The line ends in a newline so that further widget lines can be appended directly.
const juce::String knob { "rslider bounds(200, 10, 40, 40) channel(\"knob\") range(0, 1, 0.5)\n" };
} // namespace

TEST (FileButtonWidget, FileDialogsByMode)
{
    // The flags are sums of juce::FileBrowserComponent values: 5 is open (1) plus files (4), 134
    // is save (2) plus files (4) plus the overwrite warning (128), and 9 is open (1) plus
    // directories (8).
    const struct
    {
        const char* mode;
        const char* title;
        int flags;
    } cases[] { { "file", "Choose File", 5 }, { "save", "Choose File", 134 }, { "directory", "Open Directory", 9 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        const LoadedDocument loaded ("filebutton bounds(0, 0, 80, 30) channel(\"f\") mode(\"" + juce::String (c.mode)
                                     + "\") fileType(\"*.wav *.aif\") currentDir(\"s\")");
        // The relative currentDir is resolved against the document's folder, so the folder is made
        // there before the click asks for it.
        loaded.folder.folder.getChildFile ("s").createDirectory();
        const ScriptedEditor scripted (loaded);
        const HostDisplay host (*loaded.processor);

        // An answer queued before the click is used as soon as the dialog is asked for. With an
        // empty queue the request would stay waiting until answerNext.
        scripted.dialogs->answers = { Scripted::choose ("C:\\x\\y.wav") };
        scripted.click ("f");
        // This has to stop the test on failure, since the next line reads the first call.
        ASSERT_EQ (scripted.dialogs->calls.size(), 1u);
        const auto& request = scripted.dialogs->calls[0].request;
        EXPECT_EQ (request.title, c.title);
        EXPECT_EQ (request.flags, c.flags);
        // The blank between the two file types has become the semicolon that JUCE's file filters
        // use.
        EXPECT_EQ (request.patterns, "*.wav;*.aif");
        EXPECT_EQ (request.startFolder, loaded.folder.folder.getChildFile ("s"));

        // Backslashes as "/", on the channel and in `file`.
        EXPECT_EQ (loaded.getString ("f"), "C:/x/y.wav");
        EXPECT_EQ (W::getStringProp (loaded.findWidget ("f"), ids::file), "C:/x/y.wav");
        // The parent of the chosen path is remembered, C:/x for C:/x/y.wav. That holds in
        // directory mode as well, where the choice stands for a folder.
        EXPECT_EQ (scripted.editor->lastOpenedDirectory, "C:/x");
        EXPECT_EQ (host.updates, 1);
    }
}

TEST (FileButtonWidget, StartFolderAndTheLastOpenedOne)
{
    // The three buttons differ in where they start: f in its own folder, g in the document's
    // folder whatever was opened last, and h in the user's home folder.
    const LoadedDocument loaded ("filebutton bounds(0, 0, 80, 30) channel(\"f\") currentDir(\"s\")\n"
                                 "filebutton bounds(0, 40, 80, 30) channel(\"g\") populate(\"*\", \"\", 1)\n"
                                 "filebutton bounds(0, 80, 80, 30) channel(\"h\") currentDir(\"#USER_HOME_DIRECTORY\")");
    const auto s = loaded.folder.folder.getChildFile ("s");
    const auto elsewhere = loaded.folder.folder.getChildFile ("elsewhere");
    s.createDirectory();
    elsewhere.createDirectory();
    const ScriptedEditor scripted (loaded);
    // The last call is read anew each time the lambda runs, so it has to be used after the click
    // in question.
    const auto startOfLastCall = [&scripted] { return scripted.dialogs->calls.back().request.startFolder; };

    scripted.dialogs->answers = { Scripted::choose (elsewhere.getChildFile ("a.wav").getFullPathName()) };
    scripted.click ("f");
    // Nothing has been opened yet, so currentDir decides. The choice then lies in another folder,
    // which makes the two distinguishable from here on.
    EXPECT_EQ (startOfLastCall(), s);
    EXPECT_EQ (scripted.editor->lastOpenedDirectory, elsewhere.getFullPathName());
    EXPECT_EQ (loaded.getString ("f"), elsewhere.getChildFile ("a.wav").getFullPathName());

    // Every button starts where the last dialog was, unless it ignores it.
    scripted.dialogs->answers = { Scripted::cancel() };
    // The last folder is still "elsewhere" at this point, so a start in the document's folder
    // shows that g passed it over.
    scripted.click ("g");
    EXPECT_EQ (startOfLastCall().getFullPathName(), loaded.folder.folder.getFullPathName());

    // The cancel forgot the last folder, and sent nothing.
    EXPECT_TRUE (scripted.editor->lastOpenedDirectory.isEmpty());
    scripted.dialogs->answers = { Scripted::cancel() };
    scripted.click ("f");
    // Button f does follow the last folder, so its return to s shows that the folder was really
    // forgotten. Its channel keeps the path from the first choice.
    EXPECT_EQ (startOfLastCall(), s);
    EXPECT_EQ (loaded.getString ("f"), elsewhere.getChildFile ("a.wav").getFullPathName());

    scripted.dialogs->answers = { Scripted::cancel() };
    // The cancel just before left no last folder, so the start comes from the keyword in
    // currentDir alone.
    scripted.click ("h");
    EXPECT_EQ (startOfLastCall(), juce::File::getSpecialLocation (juce::File::userHomeDirectory));
}

// Only a choice in the dialog is sent: a `file` from the tree (a restore,
// the orchestra) and other changes leave the channel as it is.
TEST (FileButtonWidget, AFileFromTheTreeIsNeverSent)
{
    const LoadedDocument loaded ("filebutton bounds(0, 0, 80, 30) channel(\"f\") file(\"here.txt\")\n"
                                 "filebutton bounds(0, 40, 80, 30) channel(\"e\")\n"
                                 "filebutton bounds(0, 80, 80, 30) channel(\"n\")\n"
                                 "filebutton bounds(0, 120, 80, 30) channel(\"s\") mode(\"snapshot\") file(\"here.txt\")");
    // The file appears between the load and the opening of the editor, so the name could now be
    // resolved to a full path. The channel has to keep the bare name all the same.
    loaded.folder.write ("here.txt", "x");
    const ScriptedEditor scripted (loaded);

    // The load announced the name as it stood (no such file yet), and
    // opening the editor sends nothing.
    EXPECT_EQ (loaded.getString ("f"), "here.txt");
    // This is another spelling of the same file, so the property really changes and its listeners
    // are told, yet the channel must not follow.
    loaded.setWidgetProperty ("f", ids::file, "./here.txt");
    EXPECT_EQ (loaded.getString ("f"), "here.txt");
    loaded.setWidgetProperty ("n", ids::file, "sub\\none.txt");
    // The property receives a backslash and an n, not a line break; the button turns the pair into
    // one when it shows the text. The change also comes after a new file name, which it must not
    // send along.
    loaded.setWidgetProperty ("n", ids::text, "Two\\nlines");
    EXPECT_EQ (loaded.getString ("n"), "");
    // The load announced the file of f but not that of s, whose mode is a preset mode.
    EXPECT_EQ (loaded.getString ("s"), "");
    EXPECT_EQ (scripted.button ("n").getButtonText(), "Two\nlines");

    // A path the orchestra wrote stays through other changes of the tree.
    ASSERT_TRUE (loaded.processor->writeWidgetStringChannel ("e", "orchestra"));
    // The colour comes first and the file second, so neither an unrelated change nor a new file
    // name may overwrite what the orchestra wrote.
    loaded.setWidgetProperty ("e", ids::colour, "ff00ff00");
    loaded.setWidgetProperty ("e", ids::file, "elsewhere.txt");
    EXPECT_EQ (loaded.getString ("e"), "orchestra");
}

TEST (FileButtonWidget, PresetModesStoreAndTellTheHost)
{
    const LoadedDocument loaded (knob
                                 + "filebutton bounds(0, 0, 80, 30) channel(\"s\") mode(\"snapshot\") fileType(\"*\")\n"
                                   "filebutton bounds(0, 40, 80, 30) channel(\"n\") mode(\"named preset\")\n"
                                   "filebutton bounds(0, 80, 80, 30) channel(\"x\") mode(\"nothing\")\n"
                                   "listbox bounds(100, 0, 80, 100) channel(\"l\") fileType(\"*.snaps\")");
    const ScriptedEditor scripted (loaded);
    const HostDisplay host (*loaded.processor);
    // Both preset buttons store here, although s gives "*" as its file type and n gives none.
    const auto presetFile = loaded.folder.folder.getChildFile ("Test.snaps");
    auto* list = EditorTest::findWidgetOf<VorristListBox> (*scripted.editor, "l");
    ASSERT_NE (list, nullptr);

    // A snapshot asks for no name: the first one in an empty folder becomes "Preset 1". The list
    // box must show it without the editor being reopened.
    scripted.click ("s");
    EXPECT_EQ (VorristPluginProcessor::getPresetNames (presetFile), juce::StringArray { "Preset 1" });
    EXPECT_EQ (list->getItems(), juce::StringArray { "Preset 1" });
    EXPECT_EQ (host.updates, 1);

    // Named: cancelled or emptied saves nothing and tells the host nothing.
    for (const auto& answer : { Scripted::cancel(), Scripted::type ("") })
    {
        // A typed empty text is an accepted dialog without a name, which has to end like a cancel.
        scripted.dialogs->answers = { answer };
        scripted.click ("n");
        EXPECT_EQ (VorristPluginProcessor::getPresetNames (presetFile), juce::StringArray { "Preset 1" });
        EXPECT_EQ (host.updates, 1);
    }

    const auto asked = scripted.dialogs->calls.back();
    EXPECT_EQ (asked.kind, "askText");
    EXPECT_EQ (asked.title, "Preset");
    EXPECT_EQ (asked.message, "(will overwrite previous preset of same name)");
    EXPECT_EQ (asked.initialText, "enter preset name");
    EXPECT_EQ (asked.buttons, (juce::StringArray { "OK", "Cancel" }));

    scripted.dialogs->answers = { Scripted::type ("Warm") };
    scripted.click ("n");
    EXPECT_EQ (VorristPluginProcessor::getPresetNames (presetFile), (juce::StringArray { "Preset 1", "Warm" }));
    // Storing also makes the new preset the current one and sends its name on the button's
    // channel.
    EXPECT_EQ (loaded.processor->inspect().currentPresetName(), "Warm");
    EXPECT_EQ (loaded.getString ("n"), "Warm");
    EXPECT_EQ (list->getItems(), (juce::StringArray { "Preset 1", "Warm" }));
    EXPECT_EQ (host.updates, 2);

    // Any other mode only tells the host.
    scripted.click ("x");
    EXPECT_EQ (host.updates, 3);
    // The three dialogs are the cancelled, the emptied and the accepted name. The snapshot and the
    // unknown mode opened none.
    EXPECT_EQ (scripted.dialogs->calls.size(), 3u);
}

TEST (FileButtonWidget, RefusedStoresAreToldAndChangeNothing)
{
    // The cases refuse in different ways: a file that is not JSON, a path into a folder that does
    // not exist, and valid JSON that is an array where presets need an object. A null fileText
    // leaves the file unwritten.
    const struct
    {
        const char* line;
        const char* fileText; // Test.snaps, when set
    } cases[] {
        { "mode(\"snapshot\") fileType(\"*.snaps\")", "{not json" },
        { "mode(\"snapshot\") fileType(\"nowhere/x.snaps\")", nullptr },
        { "mode(\"remove preset\") fileType(\"*.snaps\")", "[1, 2]" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        const LoadedDocument loaded (knob + "filebutton bounds(0, 0, 80, 30) channel(\"b\") " + c.line);

        if (c.fileText != nullptr)
            loaded.folder.write ("Test.snaps", c.fileText);

        // A name set beforehand shows whether a refused store still altered the current preset.
        loaded.processor->setCurrentPresetName ("Before");
        const ScriptedEditor scripted (loaded);
        // Two answers are queued so that a mode which asks before it tells leaves no dialog
        // waiting.
        scripted.dialogs->answers = { Scripted::yes(), Scripted::yes() };
        scripted.click ("b");

        if (c.fileText != nullptr)
        {
            // The text is compared as a whole, so even rewriting the same content in another
            // layout would fail.
            EXPECT_EQ (loaded.folder.folder.getChildFile ("Test.snaps").loadFileAsString(), c.fileText);
        }

        // A store must not create the missing folder to make its path work.
        EXPECT_FALSE (loaded.folder.folder.getChildFile ("nowhere").exists());
        EXPECT_EQ (loaded.processor->inspect().currentPresetName(), "Before");

        // Only notices are counted, not questions, so a confirmation before a removal does not
        // disturb the total. The user has to be told exactly once.
        int told = 0;

        for (const auto& call : scripted.dialogs->calls)
            if (call.kind == "tell")
            {
                ++told;
                EXPECT_TRUE (call.message.startsWith ("The preset file was not changed.")) << call.message;
            }

        EXPECT_EQ (told, 1);
    }
}

// The acceptance document: a preset list, a folder list, a remove button and
// a preset combo box that protects its first preset while showing them
// sorted.
TEST (FileButtonWidget, EditorWithPresetListsAndAProtectedPreset)
{
    const LoadedDocument loaded (
        "form size(360, 200)\n" + knob
        + "listbox bounds(10, 10, 100, 80) channel(\"presets\") fileType(\"*.snaps\") colour(0, 0, 160)\n"
          "listbox bounds(120, 10, 100, 80) fileType(\"*.wav\") channelType(\"string\") channel(\"p\")\n"
          "filebutton bounds(10, 100, 100, 30) channel(\"remove\") mode(\"remove preset\") text(\"Remove\")\n"
          "combobox bounds(120, 100, 100, 24) channel(\"combo\") fileType(\"*.snaps\") protectedItems(1) sort(1)");
    ASSERT_EQ (loaded.processor->inspect().compileResult(), 0);
    // The files are written before the editor opens, so the lists find them when they are built.
    const auto presetFile = loaded.folder.write ("Test.snaps", presetsBAC);
    loaded.folder.write ("one.wav", "x");
    loaded.folder.write ("two.wav", "x");
    const ScriptedEditor scripted (loaded);
    auto& editor = *scripted.editor;
    // JUCE's hit tests skip invisible components, and the clicks below go to whatever lies at a
    // point in the editor.
    editor.setVisible (true);
    auto* presets = EditorTest::findWidgetOf<VorristListBox> (editor, "presets");
    auto* files = EditorTest::findWidgetOf<VorristListBox> (editor, "p");
    ASSERT_TRUE (presets != nullptr && files != nullptr);

    EXPECT_EQ (presets->getItems(), (juce::StringArray { "B", "A", "C" }));
    DrawingTest::keepSnapshot (EditorTest::snapshotOf (editor), "list-boxes-and-file-button");

    // Rows clicked where the editor shows them: 20 pixels each.
    const auto clickRowAt = [&editor] (juce::Component& list, int row)
    {
        // The point is the middle of the row: row 1 gives y = 1 * 20 + 10 = 30 within the list,
        // which for a list at 10, 10 is 30, 40 in the editor.
        const auto point = editor.getLocalPoint (&list, juce::Point<int> (20, row * 20 + 10));
        auto* target = EditorTest::clickAt (editor, point);
        // A failed assertion leaves only the lambda, not the test, and needs the lambda to return
        // void.
        ASSERT_NE (target, nullptr);
        // The release goes to the component that took the press, with the point converted to that
        // component's own coordinates.
        target->mouseUp (EditorTest::makeMouseEvent (*target, target->getLocalPoint (&editor, point).toFloat()));
    };

    clickRowAt (*presets, 1);
    EXPECT_EQ (loaded.processor->inspect().currentPresetName(), "A");
    EXPECT_FLOAT_EQ (W::getNumProp (loaded.findWidget ("knob"), ids::value), 0.4f);
    // The channel counts rows from one, so row index 1 is sent as 2.
    EXPECT_EQ (loaded.getControl ("presets"), 2.0);

    clickRowAt (*files, 1);
    // With channelType "string" the list sends the full path of the file in place of the row
    // number.
    EXPECT_EQ (loaded.getString ("p"), loaded.folder.folder.getChildFile ("two.wav").getFullPathName());

    // B comes first in the file, though the combo box shows A first.
    const auto before = presetFile.loadFileAsString();
    // protectedItems(1) covers the first name in the file, B, and not A, which leads the sorted
    // combo box. A removal acts on the current preset, so B is made current first.
    clickRowAt (*presets, 0);
    ASSERT_EQ (loaded.processor->inspect().currentPresetName(), "B");
    scripted.click ("remove");
    // A protected preset gets a notice at once, without the question whether to remove it.
    ASSERT_EQ (scripted.dialogs->calls.size(), 1u);
    EXPECT_EQ (scripted.dialogs->calls[0].kind, "tell");
    EXPECT_EQ (scripted.dialogs->calls[0].title, "Preset");
    EXPECT_EQ (scripted.dialogs->calls[0].message, "This preset cannot be removed");
    EXPECT_EQ (scripted.dialogs->calls[0].buttons, juce::StringArray { "Ok" });
    // No answer was queued, so the notice is still open. It has to be closed here, or the count of
    // waiting dialogs further down would be two.
    scripted.dialogs->answerNext ({});
    EXPECT_EQ (presetFile.loadFileAsString(), before);

    // C is removed though A became current while the user was asked.
    clickRowAt (*presets, 2);
    scripted.click ("remove");
    ASSERT_EQ (scripted.dialogs->waiting(), 1u);
    EXPECT_EQ (scripted.dialogs->calls.back().message, "Are you sure you wish to remove this preset?");
    EXPECT_EQ (scripted.dialogs->calls.back().buttons, (juce::StringArray { "Yes", "No" }));
    // The name to remove is fixed at the click, so this new selection must not redirect the
    // removal from C to A.
    clickRowAt (*presets, 1);
    scripted.dialogs->answerNext (Scripted::yes());
    EXPECT_EQ (VorristPluginProcessor::getPresetNames (presetFile), (juce::StringArray { "B", "A" }));

    // The refresh lists what is left and selects its last row.
    EXPECT_EQ (presets->getItems(), (juce::StringArray { "B", "A" }));
    EXPECT_EQ (presets->getList().getSelectedRow(), 1);
    EXPECT_EQ (loaded.processor->inspect().currentPresetName(), "A");

    // "No" removes nothing.
    scripted.dialogs->answers = { Scripted::no() };
    // A is current and second in the file, so it is not protected and the question is really
    // asked. Only the answer keeps the preset.
    scripted.click ("remove");
    EXPECT_EQ (VorristPluginProcessor::getPresetNames (presetFile), (juce::StringArray { "B", "A" }));
}

TEST (FileButtonWidget, ProtectedNamesAreTheFirstOfThePresetFile)
{
    // With the file order B, A, C, one protected item covers B and two cover B and A. Four exceed
    // the three presets, and then even "New", which is not in the file, is refused.
    const struct
    {
        const char* protector;
        const char* name;
        bool allowed;
    } cases[] {
        { "combobox fileType(\"*.snaps\") protectedItems(1) sort(1)", "B", false },
        { "combobox fileType(\"*.snaps\") protectedItems(1) sort(1)", "A", true },
        { "listbox fileType(\"*.snaps\") protectedItems(2)", "A", false },
        { "listbox fileType(\"*.snaps\") protectedItems(2)", "C", true },
        // Fewer presets than protected: every name is.
        { "combobox fileType(\"*.snaps\") protectedItems(4)", "New", false },
        { "combobox fileType(\"*.snaps\") protectedItems(0)", "B", true },
        // Boxes that list no presets protect nothing.
        { "combobox fileType(\"*.wav\") protectedItems(1)", "B", true },
        { "combobox protectedItems(1) text(\"B\")", "B", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.protector) + " " + c.name);
        // The bounds and the channel are appended to each protector line, so the table holds just
        // the parts that matter to the rule.
        const LoadedDocument loaded ("filebutton bounds(0, 0, 80, 30) channel(\"b\") mode(\"named preset\")\n"
                                     + juce::String (c.protector) + " bounds(0, 40, 80, 80) channel(\"box\")");
        loaded.folder.write ("Test.snaps", presetsBAC);
        const ScriptedEditor scripted (loaded);
        // The rule is asked directly first and then through a click, so that the named store is
        // shown to obey it too.
        EXPECT_EQ (scripted.button ("b").allowPresetChanges (c.name), c.allowed);

        // Refused, the name is not stored over.
        scripted.dialogs->answers = { Scripted::type (c.name), Scripted::yes() };
        scripted.click ("b");
        EXPECT_EQ (scripted.dialogs->calls.back().kind, c.allowed ? "askText" : "tell");

        if (! c.allowed)
        {
            EXPECT_EQ (scripted.dialogs->calls.back().message, "You can not remove this preset");
        }
    }
}

TEST (FileButtonWidget, AnswersAfterTheButtonWentAreDropped)
{
    const LoadedDocument loaded ("filebutton bounds(0, 0, 80, 30) channel(\"f\")\n"
                                 "filebutton bounds(0, 40, 80, 30) channel(\"r\") mode(\"remove preset\")\n"
                                 "filebutton bounds(0, 80, 80, 30) channel(\"n\") mode(\"named preset\")");
    loaded.folder.write ("Test.snaps", presetsBAC);
    // The remove button needs a current preset to ask about. No box here protects anything, so C
    // leads to the question and not to a notice.
    loaded.processor->setCurrentPresetName ("C");

    // The editor rebuilt its widgets while the dialogs waited.
    {
        // The inner scope closes this editor and its scripted dialogs before the next part opens
        // editors of its own.
        const ScriptedEditor scripted (loaded);
        const HostDisplay host (*loaded.processor);

        for (const auto* name : { "f", "r", "n" })
            scripted.click (name);

        // No answers were queued, so all three requests wait at the same time, in the order of the
        // clicks.
        ASSERT_EQ (scripted.dialogs->waiting(), 3u);
        // The rebuild destroys the three buttons, while the dialogs belong to the editor and live
        // on. Their answers then reach callbacks whose button no longer exists.
        scripted.editor->rebuild();
        // Answers go to the oldest request first, so the path is for f, the yes for r and the name
        // for n.
        scripted.dialogs->answerNext (Scripted::choose ("/tmp/late.wav"));
        scripted.dialogs->answerNext (Scripted::yes());
        scripted.dialogs->answerNext (Scripted::type ("Late"));
        EXPECT_EQ (loaded.getString ("f"), "");
        EXPECT_EQ (VorristPluginProcessor::getPresetNames (loaded.folder.folder.getChildFile ("Test.snaps")),
                   (juce::StringArray { "B", "A", "C" }));
        // Not even the notice to the host may come from a dropped answer.
        EXPECT_EQ (host.updates, 0);
    }

    // The editor closed with its own dialogs open.
    for (const auto* name : { "f", "r", "n" })
    {
        SCOPED_TRACE (name);
        // No scripted dialogs are set here, so the editor opens its real ones. Each button gets a
        // new editor, because the one before it was closed.
        auto editor = loaded.openStandardEditor();
        auto* button = EditorTest::findWidgetOf<VorristFileButton> (*editor, name);
        ASSERT_NE (button, nullptr);
        button->triggerClick();
        EditorTest::dispatchPendingMessages();
        // The editor goes while the dialog is open. JUCE delivers the end of a modal component
        // through messages, so the dispatch that follows lets late callbacks run within this test.
        editor.reset();
        EditorTest::dispatchPendingMessages();
        // A dialog left over would stay modal for the next button and for later tests.
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    }

    // Neither the removal nor the named store may have reached the file in either part.
    EXPECT_EQ (VorristPluginProcessor::getPresetNames (loaded.folder.folder.getChildFile ("Test.snaps")),
               (juce::StringArray { "B", "A", "C" }));
}
