// The list box: rows of each source, what a choice sends for each kind of
// list, values from the tree, preset lists showing and recalling the
// presets of their file, and the editor's refresh.

#include "DrawingTestHelpers.h"
#include "EditorTestHelpers.h"
#include "VorristListBox.h"

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;
using EditorTest::LoadedDocument;
using Kind = VorristListBox::Kind;

// A press and release on a row of the list, as the mouse makes them; with
// two clicks the release is followed by a double click.
void clickRow (VorristListBox& box, int row, int clicks = 1)
{
    auto& list = box.getList();
    box.setVisible (true);
    const auto area = list.getRowPosition (row, true);
    auto* target = list.getComponentAt (area.getCentre());
    ASSERT_NE (target, nullptr);
    const auto position = target->getLocalPoint (&list, area.getCentre()).toFloat();
    const auto event = EditorTest::makeDragEvent (*target, position, position, clicks);
    target->mouseDown (event);
    target->mouseUp (event);

    if (clicks == 2)
        target->mouseDoubleClick (event);
}

juce::Array<int> selectedRows (VorristListBox& box)
{
    juce::Array<int> rows;

    for (int i = 0; i < box.getList().getNumSelectedRows(); ++i)
        rows.add (box.getList().getSelectedRow (i));

    return rows;
}

struct OneList
{
    explicit OneList (const juce::String& line, std::function<void (const LoadedDocument&)> prepare = {})
        : loaded ("listbox bounds(0, 0, 100, 100) channel(\"l\") " + line)
    {
        if (prepare)
            prepare (loaded);

        editor = loaded.openStandardEditor();
        box = EditorTest::findWidgetOf<VorristListBox> (*editor, "l");
    }

    LoadedDocument loaded;
    std::unique_ptr<VorristPluginEditor> editor;
    VorristListBox* box = nullptr;
};
} // namespace

TEST (ListBoxWidget, OneRuleForTheKindOfList)
{
    const struct
    {
        const char* line;
        Kind kind;
    } cases[] {
        { "fileType(\"*.snaps\")", Kind::preset },
        { "fileType(\"mine.snaps\")", Kind::preset },
        { "fileType(\"preset\")", Kind::preset },
        { "fileType(\"*.preset.txt\")", Kind::numeric },
        { "fileType(\"*.snaps\") channelType(\"string\")", Kind::string },
        { "channelType(\"strings\")", Kind::numeric },
        { "", Kind::numeric },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        const OneList one (c.line);
        ASSERT_NE (one.box, nullptr);
        EXPECT_EQ (one.box->getKind(), c.kind);
        EXPECT_EQ (static_cast<bool> (one.box->getProperties()["isPresetCombo"]), c.kind == Kind::preset);
    }
}

TEST (ListBoxWidget, RowsOfEachSource)
{
    const struct
    {
        const char* line;
        const char* fileText; // written as "rows.txt" when set
        juce::StringArray rows;
    } cases[] {
        { "text(\"a\", \"\", \"c\")", nullptr, { "a", "c" } },
        { "file(\"rows.txt\")", "one\r\n\r\nthree\n", { "one", "", "three", "" } },
        { "file(\"rows.txt\")", "one\rtwo", { "one", "two" } },
        { "file(\"rows.txt\")", "", {} },
        { "file(\"missing.txt\")", nullptr, {} },
        { "fileType(\"*.snaps\") channelType(\"string\")", nullptr, {} },
        { "fileType(\"*.wav\")", nullptr, { "A", "b", "Drums" } },
        { "fileType(\"*.wav\") currentDir(\"nowhere\")", nullptr, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        const OneList one (c.line, [&c] (const LoadedDocument& loaded)
                           {
                               if (c.fileText != nullptr)
                                   loaded.folder.write ("rows.txt", c.fileText);

                               loaded.folder.write ("b.wav", "x");
                               loaded.folder.write ("A.wav", "x");
                               loaded.folder.folder.getChildFile ("Drums.wav").createDirectory();
                               loaded.folder.write ("c.aif", "x");
                           });
        ASSERT_NE (one.box, nullptr);
        EXPECT_EQ (one.box->getItems(), c.rows);
        EXPECT_EQ (one.box->getNumRows(), c.rows.size());
    }
}

TEST (ListBoxWidget, NumericListsSendTheRowNumber)
{
    // The number of clicks that chooses: one, two, or none.
    const struct
    {
        int numberOfClicks;
        bool singleSends;
        bool doubleSends;
    } clickCases[] { { 1, true, true }, { 2, false, true }, { 3, false, false } };

    for (const auto& c : clickCases)
    {
        SCOPED_TRACE (c.numberOfClicks);
        const OneList one ("text(\"a\", \"\", \"c\") value(0) numberOfClicks(" + juce::String (c.numberOfClicks) + ")");
        ASSERT_NE (one.box, nullptr);
        // value(0): 0 written, nothing selected.
        EXPECT_EQ (one.loaded.getControl ("l"), 0.0);
        EXPECT_TRUE (selectedRows (*one.box).isEmpty());

        clickRow (*one.box, 1);
        EXPECT_EQ (one.loaded.getControl ("l"), c.singleSends ? 2.0 : 0.0);
        EXPECT_EQ (selectedRows (*one.box), juce::Array<int> { 1 }) << "a click moves the selection";

        one.loaded.processor->writeWidgetChannel ("l", 0.0);
        clickRow (*one.box, 0, 2);
        EXPECT_EQ (one.loaded.getControl ("l"), c.doubleSends ? 1.0 : 0.0);
    }

    // A value from the tree selects its row and sends nothing.
    const OneList one ("text(\"a\", \"b\", \"c\") value(2)");
    ASSERT_NE (one.box, nullptr);
    EXPECT_EQ (one.loaded.getControl ("l"), 2.0);
    EXPECT_EQ (selectedRows (*one.box), juce::Array<int> { 1 });
    one.loaded.setWidgetProperty ("l", ids::value, 3);
    EXPECT_EQ (selectedRows (*one.box), juce::Array<int> { 2 });
    EXPECT_EQ (one.loaded.getControl ("l"), 2.0);
    one.loaded.setWidgetProperty ("l", ids::value, 9);
    EXPECT_TRUE (selectedRows (*one.box).isEmpty());
}

TEST (ListBoxWidget, StringListsSendTheRowsTextOrPath)
{
    {
        const OneList one ("channelType(\"string\") text(\"one\", \"two\") value(\"two\")");
        ASSERT_NE (one.box, nullptr);
        EXPECT_EQ (one.loaded.getString ("l"), "two");
        EXPECT_EQ (selectedRows (*one.box), juce::Array<int> { 1 });

        clickRow (*one.box, 0);
        EXPECT_EQ (W::getStringProp (one.loaded.findWidget ("l"), ids::value), "one");
        EXPECT_EQ (one.loaded.getString ("l"), "one");

        // A value from the tree is shown, never sent: quotes are dropped,
        // "-1" deselects.
        one.loaded.setWidgetProperty ("l", ids::value, "\"two\"");
        EXPECT_EQ (selectedRows (*one.box), juce::Array<int> { 1 });
        one.loaded.setWidgetProperty ("l", ids::value, "-1");
        EXPECT_TRUE (selectedRows (*one.box).isEmpty());
        EXPECT_EQ (one.loaded.getString ("l"), "one");
    }

    // A value no row shows (a file since removed, another listed since the
    // load) shows the first row; opening the editor sends nothing, so the
    // orchestra keeps the text it read until a row is chosen.
    {
        const OneList one ("channelType(\"string\") fileType(\"*.wav\") value(\"gone.wav\")",
                           [] (const LoadedDocument& loaded) { loaded.folder.write ("here.wav", "x"); });
        ASSERT_NE (one.box, nullptr);
        EXPECT_EQ (one.box->getItems(), juce::StringArray { "here" });
        EXPECT_EQ (W::getStringProp (one.loaded.findWidget ("l"), ids::value), "gone.wav");
        EXPECT_EQ (one.loaded.getString ("l"), "gone.wav");
        EXPECT_EQ (selectedRows (*one.box), juce::Array<int> { 0 });
    }

    // A list of texts whose value no row shows (the default 1) sends its
    // first row from the load on, editor open or not.
    {
        const OneList one ("channelType(\"string\") text(\"x\", \"y\", \"z\")");
        ASSERT_NE (one.box, nullptr);
        EXPECT_EQ (one.loaded.getString ("l"), "x");
        EXPECT_EQ (selectedRows (*one.box), juce::Array<int> { 0 });
    }

    // A folder list with a folder: the entry's full path is sent, the folder
    // becomes its entry's; a row is told from another of the same name.
    {
        const OneList one ("channelType(\"string\") fileType(\"*.wav;*.aif\") currentDir(\"s\")",
                           [] (const LoadedDocument& loaded)
                           {
                               loaded.folder.write ("s/a.aif", "x");
                               loaded.folder.write ("s/a.wav", "x");
                               loaded.folder.write ("t/far.wav", "x");
                           });
        ASSERT_NE (one.box, nullptr);
        const auto folder = one.loaded.folder.folder.getChildFile ("s");
        EXPECT_EQ (one.box->getItems(), (juce::StringArray { "a", "a" }));

        clickRow (*one.box, 1);
        EXPECT_EQ (one.loaded.getString ("l"), folder.getChildFile ("a.wav").getFullPathName());
        EXPECT_EQ (W::getStringProp (one.loaded.findWidget ("l"), ids::currentdir), folder.getFullPathName());
        EXPECT_EQ (selectedRows (*one.box), juce::Array<int> { 1 });

        clickRow (*one.box, 0);
        EXPECT_EQ (one.loaded.getString ("l"), folder.getChildFile ("a.aif").getFullPathName());

        // A file of another folder, set by the orchestra: that folder is
        // listed once the change has been handled, its row shown; the
        // channel is the orchestra's.
        const auto far = one.loaded.folder.folder.getChildFile ("t/far.wav");
        one.loaded.setWidgetProperty ("l", ids::value, far.getFullPathName());
        EditorTest::dispatchPendingMessages();
        EXPECT_EQ (one.box->getItems(), juce::StringArray { "far" });
        EXPECT_EQ (W::getStringProp (one.loaded.findWidget ("l"), ids::currentdir),
                   far.getParentDirectory().getFullPathName());
        EXPECT_EQ (one.loaded.getString ("l"), folder.getChildFile ("a.aif").getFullPathName());
        EXPECT_EQ (selectedRows (*one.box), juce::Array<int> { 0 });
    }
}

TEST (ListBoxWidget, TreeChangesRefillTheRows)
{
    const OneList one ("fileType(\"*.wav\") currentDir(\"s\")",
                       [] (const LoadedDocument& loaded) { loaded.folder.write ("s/a.wav", "x"); });
    ASSERT_NE (one.box, nullptr);
    EXPECT_EQ (one.box->getItems(), juce::StringArray { "a" });

    // Read after the change was handled, not inside it.
    one.loaded.folder.write ("s/b.wav", "x");
    one.loaded.setWidgetProperty ("l", ids::refreshfiles, 1);
    EXPECT_EQ (W::getNumProp (one.loaded.findWidget ("l"), ids::refreshfiles), 0.0f);
    EXPECT_EQ (one.box->getItems(), juce::StringArray { "a" });
    EditorTest::dispatchPendingMessages();
    EXPECT_EQ (one.box->getItems(), (juce::StringArray { "a", "b" }));

    one.loaded.folder.write ("t/c.wav", "x");
    one.loaded.setWidgetProperty ("l", ids::currentdir, "t");
    EditorTest::dispatchPendingMessages();
    EXPECT_EQ (one.box->getItems(), juce::StringArray { "c" });

    // Own texts are read at once.
    const OneList texts ("text(\"a\")");
    ASSERT_NE (texts.box, nullptr);
    texts.loaded.setWidgetProperty ("l", ids::text, juce::Array<juce::var> { "x", "y" });
    EXPECT_EQ (texts.box->getItems(), (juce::StringArray { "x", "y" }));
}

TEST (ListBoxWidget, FolderOfPresetTextFilesRestoresNothing)
{
    const LoadedDocument loaded ("rslider bounds(200, 10, 60, 60) channel(\"knob\") range(0, 1, 0.5)\n"
                                 "listbox bounds(0, 0, 100, 100) channel(\"l\") fileType(\"*.preset.txt\")");
    loaded.folder.write ("Low.preset.txt", R"({"Low.preset": {"knob": 0.1}})");
    loaded.folder.write ("Test.snaps", R"({"Low.preset": {"knob": 0.1}})");
    auto editor = loaded.openStandardEditor();
    auto* box = EditorTest::findWidgetOf<VorristListBox> (*editor, "l");
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getItems(), juce::StringArray { "Low.preset" });

    clickRow (*box, 0);
    EXPECT_EQ (loaded.getControl ("l"), 1.0);
    EXPECT_FLOAT_EQ (W::getNumProp (loaded.findWidget ("knob"), ids::value), 0.5f);
    EXPECT_TRUE (loaded.processor->inspect().currentPresetName().isEmpty());
}

TEST (ListBoxWidget, PresetListsShowAndRecallThePresetsOfTheirFile)
{
    const struct
    {
        const char* fileType;
        const char* presetFile;
    } cases[] { { "*.snaps", "Test.snaps" }, { "preset", "Test.snaps" }, { "mine.snaps", "mine.snaps" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileType);
        const LoadedDocument loaded ("form size(200, 120)\n"
                                     "rslider bounds(150, 10, 40, 40) channel(\"knob\") range(0, 1, 0.5)\n"
                                     "listbox bounds(0, 0, 100, 100) channel(\"l\") value(2) fileType(\""
                                     + juce::String (c.fileType) + "\")");
        loaded.folder.write (c.presetFile, R"({"B": {"knob": 0.2}, "A": {"knob": 0.4}, "C": {"knob": 0.6}})");
        auto editor = loaded.openStandardEditor();
        auto* box = EditorTest::findWidgetOf<VorristListBox> (*editor, "l");
        ASSERT_NE (box, nullptr);

        // In file order; built, row `value` selected and nothing recalled.
        EXPECT_EQ (box->getItems(), (juce::StringArray { "B", "A", "C" }));
        EXPECT_EQ (box->getPresetNames(), box->getItems());
        EXPECT_EQ (selectedRows (*box), juce::Array<int> { 1 });
        EXPECT_FLOAT_EQ (W::getNumProp (loaded.findWidget ("knob"), ids::value), 0.5f);

        clickRow (*box, 2);
        EXPECT_EQ (loaded.processor->inspect().currentPresetName(), "C");
        EXPECT_FLOAT_EQ (W::getNumProp (loaded.findWidget ("knob"), ids::value), 0.6f);
        EXPECT_EQ (loaded.getControl ("l"), 3.0);

        // A value from the tree changes nothing.
        loaded.setWidgetProperty ("l", ids::value, 1);
        EXPECT_EQ (selectedRows (*box), juce::Array<int> { 2 });

        // The editor's refresh lists the file again and selects the last row.
        loaded.folder.write (c.presetFile, R"({"B": {"knob": 0.2}, "A": {"knob": 0.4}})");
        editor->refreshComboListBoxContents();
        EXPECT_EQ (box->getItems(), (juce::StringArray { "B", "A" }));
        EXPECT_EQ (selectedRows (*box), juce::Array<int> { 1 });
    }

    // A preset file that is not JSON lists nothing and says why.
    const LoadedDocument broken ("listbox bounds(0, 0, 100, 100) channel(\"l\") fileType(\"*.snaps\")");
    broken.folder.write ("Test.snaps", "{not json");
    const TestSupport::LogCapture log;
    auto editor = broken.openStandardEditor();
    auto* box = EditorTest::findWidgetOf<VorristListBox> (*editor, "l");
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (box->getItems().isEmpty());
    EXPECT_TRUE (log.text().contains ("The list box l lists no presets")) << log.text();
}

TEST (ListBoxWidget, RowsPaintedInTheirColours)
{
    const LoadedDocument loaded ("form size(120, 120)\n"
                                 "listbox bounds(0, 0, 100, 100) channel(\"l\") text(\"one\", \"two\", \"three\") "
                                 "value(2) colour(0, 0, 200) highlightColour(200, 0, 0) fontColour(0, 200, 0) "
                                 "align(\"centre\")");
    auto editor = loaded.openStandardEditor();
    editor->setVisible (true);
    const auto snapshot = EditorTest::snapshotOf (*editor);
    DrawingTest::keepSnapshot (snapshot, "list-box");

    EXPECT_TRUE (DrawingTest::isMostlyBlue (snapshot.getPixelAt (3, 3)));
    EXPECT_TRUE (DrawingTest::isMostlyRed (snapshot.getPixelAt (3, 23)));
    // Below the rows: the list's own background, in `colour`.
    EXPECT_TRUE (DrawingTest::isMostlyBlue (snapshot.getPixelAt (3, 90)));
    // Text in `fontColour`, centred in its row.
    const auto text = DrawingTest::areaWhere (snapshot, { 0, 0, 100, 20 }, DrawingTest::isMostlyGreen);
    EXPECT_FALSE (text.isEmpty());
    EXPECT_NEAR (text.getCentreX(), 50, 8);
}
