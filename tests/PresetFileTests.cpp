// Preset files: the exact text the store writes, what each kind of widget
// stores, removal, files that must never be overwritten, failed writes, and
// the recall of a preset into the widgets and the host parameters.

#include "EngineTestHelpers.h"
#include "HostRecorder.h"
#include "LoadingTestHelpers.h"
#include "JsonForms.h"
#include "FileUtilities.h"

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

using namespace LoadingTest;
using HostTest::HostRecorder;
using EngineTest::TreeRecorder;
namespace ids = VorristIdentifierIds;
using W = WidgetData;

namespace
{
// Works from the widget tree rather than from the parameters, so it shows what a recall left in
// the widget itself. A widget with two channels is found here by its first: the tests read both
// ends of the hrange through "lo".
juce::var property (VorristPluginProcessor& processor, const juce::String& channel, const juce::Identifier& name)
{
    return W::getProperty (W::getValueTreeForComponent (processor.getWidgetTree(), channel, true), name);
}

// The lookup is dereferenced without a null check, so the id must be one the loaded widgets have
// registered. The result is on the host's scale: with range(0, 10) a widget value of 2.5 reaches
// the host as 0.25, while with range(0, 1) both numbers agree.
float hostValue (VorristPluginProcessor& processor, const juce::String& parameterId)
{
    return processor.findVorristParameter (parameterId)->hostParameter->getCurrentValue();
}

// Takes the file as raw bytes and decodes them as UTF-8, so line endings reach the comparison
// unchanged. The load result is not checked: a missing file gives an empty string, which is why
// callers test for existence separately.
juce::String bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes.toString();
}

// Lines ended by CR LF, as the store writes them.
juce::String withCrLf (const juce::String& text)
{
    // The text passed in must have bare LF endings, because an existing CR LF would become CR CR
    // LF. Text on a single line, such as "{}" or "null", comes back as it is.
    return text.replace ("\n", "\r\n");
}

// The value passes through a float: 0.7f written with 15 digits is 0.699999988079071, the number
// the expected files contain.
const juce::String slider = "rslider channel(\"gain\") range(0, 1, 0.7)";
} // namespace

TEST (PresetFiles, StoringAndRemovingWriteTheFileInItsLayout)
{
    // One row is one call of addPluginPreset on a new folder. The last member has a default, so a
    // row that leaves it out loads the single slider.
    struct Case
    {
        const char* what;
        const char* before; // nullptr: no file
        const char* name;
        bool remove;
        const char* after;  // nullptr: no file
        const char* currentName;
        juce::String widgets = slider;
    };

    // An empty name becomes "Preset " plus the number of presets held, plus one. With "Preset 1"
    // and "Preset 3" in the file that is again "Preset 3", so its gain goes from 0.3 to 0.7 in
    // place instead of a third entry being added. Storing under a known name changes the stored
    // keys and keeps other keys and the order. After a removal the current name is the last preset
    // left, even if nothing matched, or empty if none is left. With nothing to store the file
    // holds "null", yet the name still moves on.
    const Case cases[] = {
        { "a first preset", nullptr, "", false,
          "{\n    \"Preset 1\": {\n        \"gain\": 0.699999988079071\n    }\n}", "Preset 1" },
        { "the default name after two presets", R"({"Preset 1": {}, "Preset 2": {}})", "", false,
          "{\n    \"Preset 1\": {},\n    \"Preset 2\": {},\n    \"Preset 3\": {\n        \"gain\": 0.699999988079071\n    }\n}",
          "Preset 3" },
        { "a default name that is taken", R"({"Preset 1": {"gain": 0.1}, "Preset 3": {"gain": 0.3}})", "", false,
          "{\n    \"Preset 1\": {\n        \"gain\": 0.1\n    },\n    \"Preset 3\": {\n        \"gain\": 0.699999988079071\n    }\n}",
          "Preset 3" },
        { "a name stored again", R"({"A": {"other": 1, "gain": 0.2, "more": "x"},
                                     "B": {"gain": 0.5}})", "A", false,
          "{\n    \"A\": {\n        \"other\": 1,\n        \"gain\": 0.699999988079071,\n        \"more\": \"x\"\n    },\n"
          "    \"B\": {\n        \"gain\": 0.5\n    }\n}",
          "A" },
        { "a null file", "null", "Soft", false, "{\n    \"Soft\": {\n        \"gain\": 0.699999988079071\n    }\n}", "Soft" },
        { "removing the only preset", R"({"A": {"gain": 0.2}})", "A", true, "{}", "" },
        { "removing one between others", R"({"A": {}, "B": {}, "C": {"gain": 3}})", "B", true,
          "{\n    \"A\": {},\n    \"C\": {\n        \"gain\": 3\n    }\n}", "C" },
        { "removing a preset that is not there", R"({"A": {"gain": 1}, "B": {"gain": 2}})", "Z", true,
          "{\n    \"A\": {\n        \"gain\": 1\n    },\n    \"B\": {\n        \"gain\": 2\n    }\n}", "B" },
        { "removing from no file", nullptr, "A", true, nullptr, "" },
        { "no widget with a value to store", nullptr, "", false, "null", "Preset 1",
          "rslider channel(\"gain\") presetIgnore(1)\ncombobox mode(\"resize\")" },
    };

    for (const auto& c : cases)
    {
        // A new folder for each row keeps one row's preset file from becoming the starting state
        // of the next.
        ScratchFolder folder;
        LogCapture quiet;
        auto processor = loadWidgets (folder, c.widgets);
        const auto file = folder.folder.getChildFile ("Widgets.snaps");

        if (c.before != nullptr)
            file.replaceWithText (c.before);

        // A marker that no row expects back, so a call that failed to set the name would show up,
        // including the rows where the name must become empty.
        processor->inspect().currentPresetName() = "earlier";
        const auto result = processor->addPluginPreset (c.name, file.getFullPathName(), c.remove);

        EXPECT_TRUE (result.wasOk()) << c.what << ": " << result.getErrorMessage();
        EXPECT_EQ (processor->inspect().currentPresetName(), c.currentName) << c.what;

        // A missing file and an empty one look the same to bytesOf, so absence has to be checked
        // on the file itself.
        if (c.after == nullptr)
            EXPECT_FALSE (file.exists()) << c.what;
        else
            EXPECT_EQ (bytesOf (file), withCrLf (c.after)) << c.what;
    }
}

// All widgets go into one document and the preset is compared as a whole, so a widget that wrongly
// stores something fails the test just as one that stores nothing does.
TEST (PresetFiles, EachKindOfWidgetStoresItsOwnValue)
{
    ScratchFolder folder;
    LogCapture quiet;
    folder.write ("kick.wav", "RIFF");

    // Several of these must leave no entry: the slider on PRESET_COMBOBOX, although the text
    // editor on the same channel does store, the file button holding "ab", the one with populate,
    // the combo box listing *.snaps files, the one with mode("resize"), and the slider with
    // presetIgnore(1). A presetIgnore of 0.5 does not suppress storing. The vrange with a single
    // channel stores its lower value, 0.5, and drops 0.75.
    auto processor = loadWidgets (folder, "texteditor channel(\"words\") text(\"hi\")\n"
                                          "texteditor channel(\"PRESET_COMBOBOX\") text(\"kept\")\n"
                                          "rslider channel(\"PRESET_COMBOBOX\") range(0, 1, 0.5)\n"
                                          "filebutton channel(\"sample\") file(\"kick.wav\")\n"
                                          "filebutton channel(\"short\") file(\"ab\")\n"
                                          "filebutton channel(\"ignored\") file(\"kick.wav\") populate(\"*\", \"\", 1)\n"
                                          "hrange channel(\"lo\", \"hi\") range(0, 1, 0.25:0.75)\n"
                                          "vrange channel(\"alone\") range(0, 1, 0.5:0.75)\n"
                                          "xypad channel(\"x\", \"y\") rangeX(0, 1, 0.5) rangeY(0, 10, 2)\n"
                                          "combobox channel(\"presets\") fileType(\"*.snaps\")\n"
                                          "combobox channel(\"choice\") text(\"a\", \"b\", \"c\") value(3)\n"
                                          "combobox channel(\"file\") channelType(\"string\")\n"
                                          "combobox mode(\"resize\") text(\"50%\", \"100%\") value(2)\n"
                                          "rslider channel(\"half\") range(0, 1, 0.5) presetIgnore(0.5)\n"
                                          "rslider channel(\"off\") range(0, 1, 0.5) presetIgnore(1)");
    // This combo box has no items or value in the document, so its stored text can come only from
    // this write. The accented letter also takes a two-byte character through to the file.
    processor->writeWidgetStringChannel ("file", juce::String::fromUTF8 ("caf\xc3\xa9"));

    const auto file = folder.folder.getChildFile ("Widgets.snaps");
    ASSERT_TRUE (processor->addPluginPreset ("P", file.getFullPathName(), false).wasOk());

    // The parse keeps the keys in file order, so the comparison below also fixes the order of
    // entries: that of the widgets in the document.
    const auto table = JsonForms::parseOrdered (bytesOf (file).toStdString());
    ASSERT_TRUE (table.is_object());

    // The document names the file relatively, but the preset holds its full path, which differs
    // from run to run and has to be built here.
    const auto kick = folder.folder.getChildFile ("kick.wav").getFullPathName().toStdString();
    // Numbers keep a decimal point even when whole: the pad's y is 2.0 and the third combo box
    // item is 3.0. The string combo box stores text instead of an item number.
    const auto expected = "{\"words\":\"hi\",\"PRESET_COMBOBOX\":\"kept\",\"sample\":\"" + kick
                          + "\",\"lo\":0.25,\"hi\":0.75,\"alone\":0.5,\"x\":0.5,\"y\":2.0,\"choice\":3.0,"
                            "\"file\":\"caf\xc3\xa9\",\"half\":0.5}";
    EXPECT_EQ (JsonForms::compact (table["P"]), expected);
}

TEST (PresetFiles, FilesThatCannotBeReadOrParsedAreNeverOverwritten)
{
    // 600 nested arrays are balanced and valid JSON, so it is the depth limit of 256 that must
    // refuse them and not a syntax error.
    std::string deep (600, '[');
    deep += std::string (600, ']');
    // The same limit, reached inside a preset's value instead of at the top level, and at a depth
    // where unbounded recursion could exhaust the stack.
    const auto deeper = "{\"A\": {\"gain\": " + std::string (65536, '[') + std::string (65536, ']') + "}}";

    struct Case
    {
        const char* what;
        // Held as a std::string because the rows include built text and a byte that is not valid
        // UTF-8; its size is used for both the write and the final comparison.
        std::string text;
        const char* name;
        const char* reported;
        // False means the removal run is skipped for the row, since removing would succeed and
        // change the file.
        bool removalFails;
    };

    const Case cases[] = {
        { "not JSON", "{\"A\": {\"gain\": 0.5}", "", "is not valid JSON", true },
        { "not UTF-8", "{\"A\": \"\xff\"}", "", "is not valid JSON", true },
        { "an array at the top", "[1, 2]", "", "does not hold a table of presets", true },
        // Such a preset can still be removed.
        { "a preset that is no object", R"({"A": 5})", "A", "is not a table of values", false },
        { "nested too deeply", deep, "", "nests more than 256", true },
        { "nested 65,536 deep in a preset", deeper, "", "nests more than 256", true },
    };

    for (const auto& c : cases)
    {
        for (const auto remove : { false, true })
        {
            if (remove && ! c.removalFails)
                continue;

            ScratchFolder folder;
            LogCapture log;
            auto processor = loadWidgets (folder, slider);
            const auto file = folder.folder.getChildFile ("Widgets.snaps");
            // Written as raw bytes, because going through a juce::String could alter the invalid
            // 0xff before the store sees it.
            file.replaceWithData (c.text.data(), c.text.size());
            processor->inspect().currentPresetName() = "earlier";

            const auto result = processor->addPluginPreset (c.name, file.getFullPathName(), remove);

            EXPECT_TRUE (result.failed()) << c.what;
            EXPECT_TRUE (result.getErrorMessage().contains (c.reported)) << c.what << ": " << result.getErrorMessage();
            // The same message must reach both the caller and the log.
            EXPECT_TRUE (log.text().contains (result.getErrorMessage())) << c.what;

            juce::MemoryBlock after;
            file.loadFileAsData (after);
            // Compared byte for byte, so even a rewrite that only changed the layout would count
            // as overwriting.
            EXPECT_EQ (after, juce::MemoryBlock (c.text.data(), c.text.size())) << c.what;
            EXPECT_EQ (processor->inspect().currentPresetName(), "earlier") << c.what;
            // The two files are the preset file and the one the set-up put there; a third would be
            // a leftover from an abandoned write.
            EXPECT_EQ (folder.folder.getNumberOfChildFiles (juce::File::findFiles), 2) << c.what; // no temporary left

            // Recalling from it does not crash either, and says why.
            EXPECT_TRUE (processor->restorePluginPreset ("A", file.getFullPathName()).failed()) << c.what;
            // Recall and store differ here: a failed store left the name at "earlier", while a
            // recall sets the name it was asked for even when it fails.
            EXPECT_EQ (processor->inspect().currentPresetName(), "A") << c.what;
        }
    }
}

TEST (PresetFiles, WritesThatFailAreReportedAndLeaveTheFileAsItWas)
{
    ScratchFolder folder;
    LogCapture log;
    auto processor = loadWidgets (folder, slider);

    // The parent folder does not exist. The store must report that and not create the folder,
    // unlike the user's own preset folder, which it does make.
    const auto missingFolder = folder.folder.getChildFile ("missing/Widgets.snaps");
    const auto intoMissing = processor->addPluginPreset ("A", missingFolder.getFullPathName(), false);
    EXPECT_TRUE (intoMissing.failed());
    EXPECT_TRUE (intoMissing.getErrorMessage().contains ("was not written")) << intoMissing.getErrorMessage();
    EXPECT_FALSE (missingFolder.getParentDirectory().exists());

    // On POSIX systems, renaming a new file over this one needs write permission on the folder,
    // not on the file. The folder is writable, so the refusal has to come from the mode of the
    // file itself.
    const auto readOnly = folder.write ("ReadOnly.snaps", R"({"A": {"gain": 0.1}})");
    ::chmod (readOnly.getFullPathName().toRawUTF8(), 0444);
    const auto intoReadOnly = processor->addPluginPreset ("B", readOnly.getFullPathName(), false);
    EXPECT_TRUE (intoReadOnly.failed());
    EXPECT_TRUE (log.text().contains (intoReadOnly.getErrorMessage()));
    EXPECT_EQ (readOnly.loadFileAsString(), R"({"A": {"gain": 0.1}})");

    // A folder stands where the preset file should be. The store must fail and must not replace or
    // delete it.
    const auto aFolder = folder.folder.getChildFile ("Folder.snaps");
    aFolder.createDirectory();
    EXPECT_TRUE (processor->addPluginPreset ("A", aFolder.getFullPathName(), false).failed());
    EXPECT_TRUE (aFolder.isDirectory());
}

TEST (PresetFiles, TheUsersPresetFolderIsMadeOnTheFirstStore)
{
    ScratchFolder folder;
    LogCapture quiet;
    // Only the path is named here. Neither this folder nor those below it are created by the test,
    // so their existence afterwards is the work of the store.
    const auto dataHome = folder.folder.getChildFile ("data");
    const TestSupport::ScopedEnvironment dataFolder ("XDG_DATA_HOME", dataHome.getFullPathName());

    // The variable's full path is returned as it stands, although the folder does not exist yet.
    EXPECT_EQ (FileUtilities::getUserDataFolder(), dataHome);
    auto processor = loadWidgets (folder, slider);
    const auto presets = dataHome.getChildFile ("QUELTAudio/Widgets");
    EXPECT_EQ (FileUtilities::getUserPresetFolder ("Widgets"), presets);

    const auto result = processor->addPluginPreset ("", presets.getChildFile ("Widgets.snaps").getFullPathName(), false);
    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_TRUE (presets.getChildFile ("Widgets.snaps").existsAsFile());

    // Without a full path in the variable: the data folder in the home folder.
    dataFolder.set ("relative/data");
    // The answer differs from the one at the start of the test, so the variable has to be read on
    // each call; a folder remembered from the first call would fail here.
    EXPECT_EQ (FileUtilities::getUserDataFolder(), FileUtilities::getRealUserHomeDirectory().getChildFile (".local/share"));
}

// The recalls build on one another: later checks expect values left by preset B, so the blocks
// cannot be reordered or run alone.
TEST (PresetFiles, RecallAppliesOnlyTheChosenPresetInItsOrder)
{
    ScratchFolder folder;
    LogCapture log;
    auto processor = loadWidgets (folder, "rslider channel(\"gain\") range(0, 10, 5)\n"
                                          "hrange channel(\"lo\", \"hi\") range(0, 1, 0.25:0.75)\n"
                                          "checkbox channel(\"on\") value(0)\n"
                                          "texteditor channel(\"words\") text(\"before\")\n"
                                          "combobox mode(\"resize\") text(\"50%\", \"75%\", \"100%\") value(1)\n"
                                          "rslider channel(\"tone\") range(0, 1, 0.5)");
    // B lists its keys in a different order from the widgets, with "hi" before "lo", and has a
    // key, "gone", that no widget uses. "PluginResizerCombBox" is the key that reaches the combo
    // box with mode("resize"), which has no channel of its own.
    const auto file = folder.write ("Widgets.snaps", R"({
        "A": {"gain": 1, "tone": 0.1},
        "B": {"tone": 0.9, "hi": 0.8, "lo": 0.2, "on": true, "words": "hello", "PluginResizerCombBox": 3.0,
              "gone": 1, "gain": 2.5},
        "Pair": {"lo": 0.4, "tone": 0.6},
        "Kinds": {"gain": "loud", "words": 5, "tone": [1]}
    })");

    {
        // The recorders live in their own block so that they hold the changes of this recall
        // alone.
        TreeRecorder trees (processor->getWidgetTree());
        HostRecorder host (*processor, "gain");
        EXPECT_TRUE (processor->restorePluginPreset ("B", file.getFullPathName()).wasOk());

        // The changes follow the order of the preset, not of the document: tone comes first and
        // gain last. The pair is set once, minimum before maximum, even though "hi" stands first
        // in the file. "gone" leaves no trace. Values pass through a float, so 0.9 is recorded as
        // 0.8999999761581421.
        EXPECT_EQ (trees.changes, juce::StringArray ({ "value=0.8999999761581421", "minValue=0.2000000029802322",
                                                       "maxValue=0.800000011920929", "value=1.0", "text=hello",
                                                       "value=3.0", "value=2.5" }));
        // 2.5 in a range of 0 to 10 is 0.250 for the host, sent once within a complete gesture.
        EXPECT_EQ (host.events, juce::StringArray ({ "begin", "value 0.250", "end" }));
    }

    EXPECT_EQ (processor->inspect().currentPresetName(), "B");
    // The 3.0 in the preset becomes the whole zoom id 3; the document started at 1.
    EXPECT_EQ (processor->inspect().currentZoomId(), 3);
    // The hrange appears to the host as two parameters, both named after its first channel: the
    // value of "hi" is found under "lo_max".
    EXPECT_FLOAT_EQ (hostValue (*processor, "lo_min"), 0.2f);
    EXPECT_FLOAT_EQ (hostValue (*processor, "lo_max"), 0.8f);
    EXPECT_FLOAT_EQ (hostValue (*processor, "on"), 1.0f);
    // The recall has to reach the engine's channel as well as the widget and the host parameter.
    EXPECT_FLOAT_EQ (static_cast<float> (processor->inspect().engine()->GetControlChannel ("tone")), 0.9f);

    // A preset the file does not hold changes only the name.
    {
        TreeRecorder trees (processor->getWidgetTree());
        EXPECT_TRUE (processor->restorePluginPreset ("C", file.getFullPathName()).wasOk());
        EXPECT_TRUE (trees.changes.isEmpty());
        EXPECT_EQ (processor->inspect().currentPresetName(), "C");
    }

    // The entry after a pair's first value belongs to another widget: that
    // widget takes it, and the pair keeps its second value.
    processor->restorePluginPreset ("Pair", file.getFullPathName());
    EXPECT_FLOAT_EQ (property (*processor, "lo", ids::minvalue), 0.4f);
    // 0.8 was left by the recall of B; the document's own 0.75 would mean the pair had been reset.
    EXPECT_FLOAT_EQ (property (*processor, "lo", ids::maxvalue), 0.8f);
    EXPECT_FLOAT_EQ (property (*processor, "tone", ids::value), 0.6f);

    // Values of a kind the widget cannot take are passed over and logged.
    EXPECT_TRUE (processor->restorePluginPreset ("Kinds", file.getFullPathName()).wasOk());
    // "loud" is no number, so gain keeps the 2.5 from B, and the array leaves tone at the 0.6 from
    // "Pair". A number is acceptable as text, so words becomes "5". The recall as a whole still
    // succeeds.
    EXPECT_FLOAT_EQ (property (*processor, "gain", ids::value), 2.5f);
    EXPECT_FLOAT_EQ (property (*processor, "tone", ids::value), 0.6f);
    EXPECT_EQ (property (*processor, "words", ids::text).toString(), "5");
    EXPECT_TRUE (log.text().contains ("The preset holds no usable number for the channel \"gain\""));
    EXPECT_TRUE (log.text().contains ("The preset holds no usable number for the channel \"tone\""));
}

TEST (PresetFiles, StringComboBoxTextsComeBackAsUtf8)
{
    ScratchFolder folder;
    LogCapture quiet;
    const auto text = juce::String::fromUTF8 ("\xc3\xa9");
    const auto document = "combobox channel(\"file\") channelType(\"string\") text(\"a\", \"" + text + "\")";
    const auto file = folder.folder.getChildFile ("Widgets.snaps");

    auto stored = loadWidgets (folder, document);
    stored->writeWidgetStringChannel ("file", text);
    ASSERT_TRUE (stored->addPluginPreset ("P", file.getFullPathName(), false).wasOk());

    // A second processor loads the same document, so the accented text can reach it only through
    // the file and not from state left by the store.
    auto recalled = loadWidgets (folder, document);
    ASSERT_TRUE (recalled->restorePluginPreset ("P", file.getFullPathName()).wasOk());
    // A string combo box keeps its selection under value and its items under text, whereas a text
    // editor's content is under text. Recall has to choose the property by the kind of widget.
    EXPECT_EQ (property (*recalled, "file", ids::value).toString(), text);
    EXPECT_EQ (EngineTest::getString (*recalled, "file"), text);

    // The items stay.
    const auto items = property (*recalled, "file", ids::text);
    // Writing the recalled string to text would replace the item array with a single string, and
    // this check would fail.
    ASSERT_TRUE (items.isArray());
    EXPECT_EQ (items.size(), 2);
}

TEST (PresetFiles, RecallFromAMissingFileOnlySetsTheName)
{
    ScratchFolder folder;
    LogCapture log;
    auto processor = loadWidgets (folder, slider);

    // A missing file is a failure, while a readable file without the wanted preset counts as
    // success. The name is set in both cases.
    const auto result = processor->restorePluginPreset ("P", folder.folder.getChildFile ("none.snaps").getFullPathName());
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (log.text().contains ("does not exist"));
    EXPECT_EQ (processor->inspect().currentPresetName(), "P");
    EXPECT_FLOAT_EQ (property (*processor, "gain", ids::value), 0.7f);
}

TEST (PresetFiles, ListingGivesThePresetNamesInFileOrder)
{
    struct Case
    {
        const char* what;
        const char* text; // nullptr: no file
        juce::StringArray names;
    };

    // Listing reads the top-level keys alone, so "Mid" is named although its value, 3, is no table
    // and could not be recalled as one. Text that does not parse and an array at the top give an
    // empty list; the function returns no error to tell them apart.
    const Case cases[] = {
        { "names in file order, not sorted", R"({"Zed": {}, "alpha": {"gain": 1}, "Mid": 3})", { "Zed", "alpha", "Mid" } },
        { "UTF-8 names", "{\"caf\xc3\xa9\": {}}", { juce::String::fromUTF8 ("caf\xc3\xa9") } },
        { "an empty table", "{}", {} },
        { "null", "null", {} },
        { "an empty file", "", {} },
        { "not JSON", "{\"A\": {}", {} },
        { "an array", R"(["A", "B"])", {} },
        { "no file", nullptr, {} },
    };

    for (const auto& c : cases)
    {
        ScratchFolder folder;
        const auto file = folder.folder.getChildFile ("Widgets.snaps");

        if (c.text != nullptr)
            file.replaceWithData (c.text, std::strlen (c.text));

        EXPECT_EQ (VorristPluginProcessor::getPresetNames (file), c.names) << c.what;
    }
}

// A newly created file would take its mode from the process defaults, so a store that replaces the
// file has to carry the old mode over, or private presets would become readable to others.
TEST (PresetFiles, AStoredFileKeepsItsPermissions)
{
    ScratchFolder folder;
    LogCapture quiet;
    auto processor = loadWidgets (folder, slider);
    const auto file = folder.write ("Private.snaps", R"({"A": {"gain": 0.1}})");
    ::chmod (file.getFullPathName().toRawUTF8(), 0600);

    ASSERT_TRUE (processor->addPluginPreset ("B", file.getFullPathName(), false).wasOk());

    struct stat status {};
    ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &status), 0);
    // The mask drops the file type bits that st_mode also holds, leaving the permissions to
    // compare.
    EXPECT_EQ (status.st_mode & 0777, 0600u);
    // Shows that the file really was rewritten, with B added after A; an untouched file would have
    // kept its mode too.
    EXPECT_EQ (VorristPluginProcessor::getPresetNames (file), juce::StringArray ({ "A", "B" }));
}

// A preset file that is a symbolic link stays one: a store replaces the file
// it names, whole, with the presets it held; a link that loops is refused
// and said so.
TEST (PresetFiles, AStoreThroughALinkWritesTheFileItNames)
{
    struct Case
    {
        const char* what;
        // The order matters to the reader more than to the system: symlink does not require its
        // target to exist, which is what allows the first link of a loop to be made.
        std::vector<std::pair<const char*, const char*>> links; // link, what it names, in order of making
        const char* stored;                                     // the file written; nullptr: refused
        const char* refusal = "";
    };

    // "@" stands for the scratch folder, whose path is known only at run time. In the link to a
    // link, Middle.snaps names plain "Kept.snaps", which has to be resolved against the folder of
    // Middle.snaps, "elsewhere", and not against the folder of Widgets.snaps.
    const Case cases[] {
        { "a link to a file elsewhere", { { "Widgets.snaps", "@/elsewhere/Kept.snaps" } }, "elsewhere/Kept.snaps" },
        { "a relative link", { { "Widgets.snaps", "elsewhere/Kept.snaps" } }, "elsewhere/Kept.snaps" },
        { "a link to a link",
          { { "elsewhere/Middle.snaps", "Kept.snaps" }, { "Widgets.snaps", "elsewhere/Middle.snaps" } },
          "elsewhere/Kept.snaps" },
        { "a link to a file not there yet", { { "Widgets.snaps", "elsewhere/New.snaps" } }, "elsewhere/New.snaps" },
        { "two links naming each other", { { "Widgets.snaps", "Other.snaps" }, { "Other.snaps", "Widgets.snaps" } },
          nullptr, "symbolic links, or a loop of them" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ScratchFolder folder;
        LogCapture log;
        auto processor = loadWidgets (folder, slider);
        // Written before the links because it also brings the "elsewhere" folder into being, which
        // Middle.snaps and New.snaps need.
        const auto kept = folder.write ("elsewhere/Kept.snaps", R"({"Old": {"gain": 0.1}})");

        // symlink takes the target first and the path of the new link second.
        for (const auto& [link, target] : c.links)
            ASSERT_EQ (::symlink (juce::String (target).replace ("@", folder.folder.getFullPathName()).toRawUTF8(),
                                  folder.folder.getChildFile (link).getFullPathName().toRawUTF8()),
                       0);

        const auto file = folder.folder.getChildFile ("Widgets.snaps");
        const auto result = processor->addPluginPreset ("New", file.getFullPathName(), false);

        // Checked for refused stores as well: neither outcome may turn a link into a plain file.
        for (const auto& [link, target] : c.links)
            EXPECT_TRUE (folder.folder.getChildFile (link).isSymbolicLink()) << link;

        if (c.stored == nullptr)
        {
            EXPECT_TRUE (result.failed());
            EXPECT_TRUE (result.getErrorMessage().contains (c.refusal)) << result.getErrorMessage();
            EXPECT_TRUE (log.text().contains (result.getErrorMessage())) << log.text();
            // The loop never leads to this file, so it must be exactly as it was written.
            EXPECT_EQ (kept.loadFileAsString(), R"({"Old": {"gain": 0.1}})");
            continue;
        }

        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        const auto stored = folder.folder.getChildFile (c.stored);
        // Kept.snaps already held "Old", so the new preset is added after it. New.snaps did not
        // exist and holds the new preset alone.
        const juce::StringArray names (stored == kept ? juce::StringArray { "Old", "New" } : juce::StringArray { "New" });
        EXPECT_EQ (VorristPluginProcessor::getPresetNames (stored), names);
        // Reading through the link must give the same list as reading the file it leads to.
        EXPECT_EQ (VorristPluginProcessor::getPresetNames (file), names);

        // No temporary file is left beside the link or the file.
        EXPECT_EQ (folder.folder.getChildFile ("elsewhere").findChildFiles (juce::File::findFiles, false, "*.tmp").size(), 0);
        EXPECT_EQ (folder.folder.findChildFiles (juce::File::findFiles, false, "*.tmp").size(), 0);
    }
}

// Under Ableton Live the orchestra's value changes leave their gesture open
// until the next change of the parameter; a recall is such a change.
TEST (PresetFiles, RecallClosesAGestureTheOrchestraLeftOpen)
{
    ScratchFolder folder;
    LogCapture quiet;
    auto processor = loadWidgets (folder, "rslider channel(\"gain\") range(0, 10, 5)");
    const auto file = folder.write ("Widgets.snaps", R"({"P": {"gain": 2.5}})");
    auto* wrapper = processor->findVorristParameter ("gain");
    // Created before the engine's change, so that the gesture's opening is recorded too.
    HostRecorder host (*processor, "gain");

    // 7.5 of 10 reaches the host as 0.750 after a begin, with no end following; isChanging stays
    // true to mark the open gesture.
    wrapper->reportEngineValue (7.5f, true);
    EXPECT_TRUE (wrapper->isChanging.load());

    ASSERT_TRUE (processor->restorePluginPreset ("P", file.getFullPathName()).wasOk());
    // The open gesture has to end before the recall begins its own, so begins and ends alternate
    // and never nest. The recall then sends 2.5 of 10 as 0.250 and closes its gesture at once.
    EXPECT_EQ (host.events.joinIntoString (", "), "begin, value 0.750, end, begin, value 0.250, end");
    EXPECT_FALSE (wrapper->isChanging.load());
}
