// Controls whose channel carries a text: string combo boxes (texts, folder,
// presets), string list boxes (texts, folder) and text editors (text, file).
// What the orchestra reads must be the chosen item at load, once the editor
// opens, after a state round trip and after a preset recall, in every GUI
// mode; the items themselves stay as the document gives them.

#include "EditorTestHelpers.h"
#include "EngineTestHelpers.h"
#include "LoadingTestHelpers.h"

using namespace LoadingTest;
namespace ids = VorristIdentifierIds;
using W = WidgetData;

namespace
{
// These names must match the channels in widgetLines() and the rows of the test, since orchestra()
// makes one copying pair for each of them.
const juce::StringArray channels { "colour", "sound", "preset", "letter", "sample", "words", "note" };

juce::String widgetLines (const juce::String& guiMode)
{
    // Both boxes over "sounds" list the same files but are chosen differently: the combo box by
    // "Green.wav", the list box by "Red" without its extension. The preset box gets no value, so
    // what it shows at load comes from its list alone.
    return "form size(600, 400) guiMode(\"" + guiMode + "\")\n"
           "combobox bounds(0, 0, 100, 20) channel(\"colour\") channelType(\"string\") text(\"Red\", \"Blue\", \"Green\") "
           "value(\"Blue\")\n"
           "combobox bounds(0, 30, 100, 20) channel(\"sound\") channelType(\"string\") populate(\"*.wav\", \"sounds\") "
           "value(\"Green.wav\")\n"
           "combobox bounds(0, 60, 100, 20) channel(\"preset\") populate(\"*.snaps\")\n"
           "listbox bounds(120, 0, 100, 60) channel(\"letter\") channelType(\"string\") text(\"x\", \"y\", \"z\") "
           "value(\"z\")\n"
           "listbox bounds(120, 70, 100, 60) channel(\"sample\") channelType(\"string\") populate(\"*.wav\", \"sounds\") "
           "value(\"Red\")\n"
           "texteditor bounds(240, 0, 100, 30) channel(\"words\") text(\"hello\")\n"
           "texteditor bounds(240, 40, 100, 30) channel(\"note\") file(\"note.txt\")";
}

// Every control period the orchestra copies each channel's text into
// "read_" + the channel.
juce::String orchestra()
{
    juce::String code = "instr 1\n";

    // For "colour" this gives `S_colour chnget "colour"` and then `chnset S_colour,
    // "read_colour"`. The copy appears only once the instrument has run, so it shows what the
    // orchestra saw rather than what a widget wrote.
    for (const auto& channel : channels)
        code << "S_" << channel << " chnget \"" << channel << "\"\nchnset S_" << channel << ", \"read_" << channel << "\"\n";

    return code + "endin";
}

// One loaded document, with or without an editor. Instances made from the same scratch folder
// share its sounds, presets and note.
struct Instance
{
    Instance (const ScratchFolder& folder, const juce::String& guiMode)
        : processor (loadWidgets (folder, widgetLines (guiMode), orchestra()))
    {
    }

    void openEditor()
    {
        // The handler has to be in place before the editor exists, as an X error under Xlib's own
        // handler would end the test process.
        TestSupport::ignoreXErrors();
        editor = std::make_unique<VorristPluginEditor> (*processor, WidgetFactory::createStandard());
        settle();
    }

    // A few control periods, and the message thread's work after them (the
    // GUI sync, widgets reading files).
    void settle()
    {
        // What the sync or a widget writes in the first round comes after that round's blocks, so
        // the orchestra can copy it only in the second.
        for (int round = 0; round < 2; ++round)
        {
            EngineTest::runSilentBlocks (*processor, 4, 64);
            EditorTest::dispatchPendingMessages();
            // Called directly, so that the sync happens at this point and does not depend on a
            // timer firing in time.
            processor->timerCallback();

            if (editor != nullptr)
                EditorTest::runPendingWork (*editor);
        }
    }

    // Gives the orchestra's copy, which is as old as the last blocks run: call settle() after a
    // change and before reading.
    juce::String read (const juce::String& channel) const
    {
        return EngineTest::getString (*processor, ("read_" + channel).toRawUTF8());
    }

    juce::var items (const juce::String& channel) const
    {
        return W::getProperty (W::getValueTreeForComponent (processor->getWidgetTree(), channel, true), ids::text);
    }

    juce::MemoryBlock save() const
    {
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        return state;
    }

    void restore (const juce::MemoryBlock& state)
    {
        processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        settle();
    }

    // Declared before the editor, which refers to it: members are destroyed in reverse order, so
    // the editor goes first.
    std::unique_ptr<VorristPluginProcessor> processor;
    std::unique_ptr<VorristPluginEditor> editor;
};
} // namespace

TEST (TextValuedControls, TheOrchestraReadsTheChosenItemAtLoadWithTheEditorAfterRestoresAndRecalls)
{
    for (const auto* guiMode : { "polling", "queue", "other" })
    {
        SCOPED_TRACE (guiMode);
        ScratchFolder folder;
        // Its lines are not checked. Like the folder, it is declared before the instances and so
        // outlives them.
        LogCapture quiet;

        // The boxes list these files by name, so a few bytes stand in for real audio.
        for (const auto* name : { "Red", "Blue", "Green" })
            folder.write ("sounds/" + juce::String (name) + ".wav", "RIFF");

        folder.write ("note.txt", "from the file");
        const auto sounds = folder.folder.getChildFile ("sounds");
        // The preset box shows its first preset.
        const auto presetFile = folder.write ("Widgets.snaps", "{\"Soft\": {}, \"Loud\": {\"colour\": \"Green\", "
                                                               "\"sound\": \"Red.wav\", \"letter\": \"y\", \"sample\": \""
                                                                   + sounds.getChildFile ("Blue.wav").getFullPathName()
                                                                   + "\", \"words\": \"bye\", \"note\": \"recalled\"}}");

        struct Row
        {
            const char* channel;
            juce::String chosen;
            juce::String recalled; // after recalling "Loud"
            bool listsTexts = false; // items in `text`, which stay
        };

        // The two "sounds" boxes differ in what they send: a file name from the combo box, a full
        // path from the list box. "Loud" stores nothing for "preset", yet that channel must read
        // the recalled preset's own name.
        const Row rows[] = {
            { "colour", "Blue", "Green", true },
            { "sound", "Green.wav", "Red.wav" },
            { "preset", "Soft", "Loud" },
            { "letter", "z", "y", true },
            { "sample", sounds.getChildFile ("Red.wav").getFullPathName(), sounds.getChildFile ("Blue.wav").getFullPathName() },
            { "words", "hello", "bye" },
            { "note", "from the file", "recalled" },
        };

        Instance first (folder, guiMode);
        std::map<juce::String, juce::var> loadedItems;

        // Taken before the first settle(), so the later comparisons are with the items as loading
        // left them.
        for (const auto& row : rows)
            loadedItems[row.channel] = first.items (row.channel);

        const auto expect = [&] (const Instance& instance, bool recalled, const char* stage)
        {
            SCOPED_TRACE (stage);
            // A failed ASSERT leaves only this lambda, so the stages after it still run.
            ASSERT_FALSE (instance.processor->hasPerformanceFailed());

            for (const auto& row : rows)
            {
                EXPECT_EQ (instance.read (row.channel), recalled ? row.recalled : row.chosen) << row.channel;

                if (row.listsTexts)
                {
                    EXPECT_EQ (instance.items (row.channel), loadedItems[row.channel]) << row.channel;
                }
            }

        };

        first.settle();
        expect (first, false, "(a) at load, the editor closed");

        first.openEditor();
        expect (first, false, "(b) the editor opened");

        // Saved before any recall, so each restore from it must bring back the `chosen` column.
        const auto state = first.save();

        Instance closed (folder, guiMode);
        closed.restore (state);
        expect (closed, false, "(c) restored, the editor closed");
        closed.openEditor();
        expect (closed, false, "(c) restored, then the editor opened");
        // Restoring and then opening the editor must leave the saved bytes exactly as they were.
        EXPECT_EQ (closed.save(), state);

        // The opposite order to `closed`: here the state must reach widgets that are already
        // built.
        Instance open (folder, guiMode);
        open.openEditor();
        open.restore (state);
        expect (open, false, "(c) restored into an open editor");

        // Despite its name, `closed` has had its editor open since the stage before. A recall,
        // unlike restore(), does not settle by itself.
        ASSERT_TRUE (closed.processor->restorePluginPreset ("Loud", presetFile.getFullPathName()).wasOk());
        closed.settle();
        expect (closed, true, "(d) recalled with the editor open");

        Instance recalled (folder, guiMode);
        ASSERT_TRUE (recalled.processor->restorePluginPreset ("Loud", presetFile.getFullPathName()).wasOk());
        recalled.settle();
        expect (recalled, true, "(d) recalled with the editor closed");
        // Building the widgets must not send the document's values over the recalled ones:
        // "colour" has to stay "Green" and not return to "Blue".
        recalled.openEditor();
        expect (recalled, true, "(d) recalled, then the editor opened");
    }
}
