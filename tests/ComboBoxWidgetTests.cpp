// The combo box: the items of each source, the four kinds and what each
// sends, presets recalled from the menu, refills of folders and presets, and
// the editor's refresh after presets were stored or removed.

#include "ComboBoxItems.h"
#include "DrawingTestHelpers.h"
#include "EditorTestHelpers.h"
#include "VorristComboBox.h"
#include "VorristSlider.h"

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;
using EditorTest::LoadedDocument;
using Kind = VorristComboBox::Kind;
using EditorTest::ClosesMenus;

// The ids and texts of the items, sub-menus written as "name/text".
juce::StringArray listed (const ComboBoxItems& items)
{
    // Items at the top level come first, then each sub-menu's in order, so a comparison checks
    // ids, texts and grouping at once. An item x with id 1 under the header A is written "1 A/x".
    juce::StringArray texts;

    for (const auto& item : items.items)
        texts.add (juce::String (item.id) + " " + item.text);

    for (const auto& subMenu : items.subMenus)
        for (const auto& item : subMenu.items)
            texts.add (juce::String (item.id) + " " + subMenu.name + "/" + item.text);

    return texts;
}

// Builds the array form in which a widget's `text` property is held, so a list can be passed to
// fromTexts or compared with that property directly.
juce::var textList (const juce::StringArray& texts)
{
    juce::Array<juce::var> values;

    for (const auto& text : texts)
        values.add (text);

    return values;
}

// Reads by index, not by id, since ids may have gaps. Items inside sub-menus are counted too,
// their headers are not.
juce::StringArray itemsOf (const juce::ComboBox& box)
{
    juce::StringArray texts;

    for (int i = 0; i < box.getNumItems(); ++i)
        texts.add (box.getItemText (i));

    return texts;
}

// The popup menu a click on the box opens, once the click's messages ran.
juce::Component* openMenu (VorristPluginEditor& editor, juce::ComboBox& box)
{
    // The press lands on the box's text, whose presses the box hears.
    auto* hit = EditorTest::clickAt (editor, editor.getLocalPoint (&box, box.getLocalBounds().getCentre()));

    // When the click hit a child of the box, the press is handed to the box here. When it hit the
    // box itself, the box has had its press and must not get a second one.
    if (hit != &box && hit != nullptr && box.isParentOf (hit))
        box.mouseDown (EditorTest::makeMouseEvent (box, box.getLocalBounds().getCentre().toFloat()));

    // JUCE's combo box shows its popup from a posted message, not within the mouse press, so
    // without this the menu would not exist yet.
    EditorTest::dispatchPendingMessages();
    // Null when no menu came up, so callers check the result before using it.
    return juce::Component::getCurrentlyModalComponent();
}

// Keys pressed on the open menu, then what the choice set off.
void pressOnMenu (juce::Component& menu, std::initializer_list<int> keys)
{
    // The keys go straight to the menu component, so the choice does not depend on which window
    // has the keyboard focus.
    for (const auto key : keys)
        menu.keyPressed (juce::KeyPress (key));

    // The menu hands its result back through a later message. Until that has run, neither the
    // box's text nor the channel shows the choice.
    EditorTest::dispatchPendingMessages();
}
} // namespace

// An item's id is its line number, counting blank lines, though blank lines give no item. In
// "one\n\nthree" the second line is blank, so "three" gets id 3. Each style of line ending must
// count the same way, and a final line break adds nothing.
TEST (ComboBoxItems, LinesOfAnItemFile)
{
    const struct
    {
        const char* text;
        juce::StringArray items;
    } cases[] {
        { "one\n\nthree\n", { "1 one", "3 three" } },
        { "one\r\n\r\nthree\r\n", { "1 one", "3 three" } },
        { "one\r\rthree", { "1 one", "3 three" } },
        { "one\ntwo", { "1 one", "2 two" } },
        { "", {} },
    };

    for (const auto& c : cases)
    {
        const auto items = ComboBoxItems::fromLines (c.text);
        EXPECT_EQ (listed (items), c.items) << juce::String (c.text).replace ("\r", "\\r").replace ("\n", "\\n");
        // The texts a string box sends are the items shown, position for
        // position.
        EXPECT_EQ (items.itemTexts.size(), c.items.size());
    }
}

// Two ways of numbering meet here. Without a header the id is the position in the list, blanks
// included: "a", "", "c" gives 1 and 3. With a header, just the items under headers are numbered,
// so after "lead" and "subM:Pads" the text "Pad 1" gets id 1.
TEST (ComboBoxItems, TextsAndSubMenus)
{
    const struct
    {
        juce::StringArray texts;
        juce::StringArray items;
        // True where the list has no header. itemTexts is then the whole input with its blanks, so
        // the text for id 3 in "a", "", "c" is still found at index 2. With headers itemTexts
        // stays empty.
        bool plainTexts;
        // Texts before the first header, which have no sub-menu to go in. A blank among them is
        // not reported: "one", "", "two" drops two texts, not three.
        juce::StringArray dropped;
    } cases[] {
        { { "a", "b", "c" }, { "1 a", "2 b", "3 c" }, true, {} },
        { { "a", "", "c" }, { "1 a", "3 c" }, true, {} },
        { { "lead", "subM:Pads", "Pad 1", "Pad 2", "subM:Empty" }, { "1 Pads/Pad 1", "2 Pads/Pad 2" }, false, { "lead" } },
        { { "subM:A", "x", "subM:B", "y", "z" }, { "1 A/x", "2 B/y", "3 B/z" }, false, {} },
        { { "subM:", "x" }, { "1 /x" }, false, {} },
        { { "one", "", "two", "subM:S", "x" }, { "1 S/x" }, false, { "one", "two" } },
    };

    for (const auto& c : cases)
    {
        const auto items = ComboBoxItems::fromTexts (textList (c.texts));
        EXPECT_EQ (listed (items), c.items) << c.texts.joinIntoString ("|");
        EXPECT_EQ (items.itemTexts, c.plainTexts ? c.texts : juce::StringArray()) << c.texts.joinIntoString ("|");
        EXPECT_EQ (items.droppedTexts, c.dropped) << c.texts.joinIntoString ("|");
    }

    // A value that is not an array gives no items; the single text "a" is not taken as a list of
    // one.
    EXPECT_TRUE (listed (ComboBoxItems::fromTexts ("a")).isEmpty());
    EXPECT_TRUE (listed (ComboBoxItems::fromTexts ({})).isEmpty());
}

TEST (ComboBoxItems, FolderEntriesByNameWithoutExtension)
{
    // The entries keep the order they are given in, so any sorting has to happen before this call.
    // A name that is nothing but an extension stays whole, as ".wav" would otherwise leave an item
    // with no text.
    const auto items = ComboBoxItems::fromFolder ({ juce::File ("/s/a.wav"), juce::File ("/s/.wav"),
                                                    juce::File ("/s/Drums") });
    EXPECT_EQ (listed (items), (juce::StringArray { "1 a", "2 .wav", "3 Drums" }));
    EXPECT_EQ (items.itemTexts, (juce::StringArray { "a", ".wav", "Drums" }));
}

//==============================================================================
TEST (ComboBoxWidget, OneRuleForTheKindAndWhoHearsTheChoice)
{
    // The rows show which word wins. mode("resize") beats a preset file type, a file type ending
    // in .snaps beats channelType("string"), and just the exact word "string" makes a string box:
    // "strings" falls through to numeric.
    const struct
    {
        const char* line;
        Kind kind;
    } cases[] {
        { "mode(\"resize\") fileType(\"*.snaps\")", Kind::zoom },
        { "fileType(\"*.snaps\") channelType(\"string\")", Kind::preset },
        { "fileType(\"mine.snaps\")", Kind::preset },
        { "channelType(\"string\")", Kind::string },
        { "fileType(\"preset\") channelType(\"string\")", Kind::string },
        { "channelType(\"strings\")", Kind::numeric },
        { "channelType(\"number\")", Kind::numeric },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        const LoadedDocument loaded ("combobox bounds(0, 0, 80, 20) channel(\"c\") text(\"a\", \"b\", \"c\") "
                                     + juce::String (c.line));
        auto editor = loaded.openStandardEditor();
        auto* box = EditorTest::findWidgetOf<VorristComboBox> (*editor, "c");
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getKind(), c.kind);
        // A property that was never set reads as false, so this holds for the other kinds whether
        // they write the flag or leave it out.
        EXPECT_EQ (static_cast<bool> (box->getProperties()["isPresetCombo"]), c.kind == Kind::preset);
        // The kind read from the widget's tree alone must agree with the kind the built box
        // reports, or code that asks one would treat the box differently from code that asks the
        // other.
        EXPECT_EQ (VorristComboBox::kindOf (loaded.findWidget ("c")), c.kind);
    }
}

// A numeric box's value counts from 1, so value(3) shows "c". Zero is a valid value that selects
// nothing, and the box must not replace it with its first item.
TEST (ComboBoxWidget, NumericBoxSendsItsValueOnceAndTheEditorHearsChoices)
{
    const LoadedDocument loaded ("combobox bounds(0, 0, 80, 20) channel(\"n\") text(\"a\", \"b\", \"c\") value(3)\n"
                                 "combobox bounds(0, 30, 80, 20) channel(\"s\") channelType(\"strings\") "
                                 "text(\"a\", \"b\", \"c\")\n"
                                 "combobox bounds(0, 60, 80, 20) channel(\"z\") text(\"a\", \"b\") value(0)");
    ASSERT_EQ (loaded.processor->inspect().compileResult(), 0);
    auto editor = loaded.openStandardEditor();
    auto* numeric = EditorTest::findWidgetOf<VorristComboBox> (*editor, "n");
    auto* strings = EditorTest::findWidgetOf<VorristComboBox> (*editor, "s");
    auto* zero = EditorTest::findWidgetOf<VorristComboBox> (*editor, "z");
    ASSERT_TRUE (numeric != nullptr && strings != nullptr && zero != nullptr);

    EXPECT_EQ (loaded.getControl ("n"), 3.0);
    EXPECT_EQ (numeric->getText(), "c");
    EXPECT_EQ (zero->getSelectedId(), 0);
    EXPECT_EQ (loaded.getControl ("z"), 0.0);

    // "strings" is not "string": a numeric box whose choice the host hears.
    strings->setSelectedItemIndex (1, juce::sendNotificationSync);
    // Index 1 is the second item, and what is sent is its number counted from 1, hence 2.
    EXPECT_EQ (loaded.getControl ("s"), 2.0);

    // A value from the tree (the host's, the orchestra's, a restore's) only
    // shows, with update(0) or 1: whoever wrote the tree wrote the channel,
    // and a later value there is not rolled back.
    for (const auto update : { 0, 1 })
    {
        // The two passes write 1 and then 2, both different from the 3 in the channel. A box that
        // sent what it shows would therefore be caught in either pass.
        loaded.setWidgetProperty ("n", ids::update, update);
        loaded.setWidgetProperty ("n", ids::value, 1 + update);
        EditorTest::dispatchPendingMessages();
        EXPECT_EQ (numeric->getText(), update == 0 ? "a" : "b");
        EXPECT_EQ (loaded.getControl ("n"), 3.0);
    }
}

// Items are shown without their extension and sorted without regard to case, while the channel and
// `value` carry the full file name: the item "m" stands for "m.wav".
TEST (ComboBoxWidget, FolderRefillKeepsTheSelectionWhateverTheListingOrder)
{
    const LoadedDocument loaded ("combobox bounds(0, 0, 80, 20) channel(\"f\") channelType(\"string\") "
                                 "currentDir(\"s\") fileType(\"*.wav\") value(\"m.wav\")");

    // Made out of order, so the folder is unlikely to list them sorted.
    for (const auto* name : { "z.wav", "b.wav", "m.wav", "A.wav", "q.wav", "c.wav" })
        loaded.folder.write (juce::String ("s/") + name, "x");

    // The files are written before the editor opens, because the box is expected to have its items
    // as soon as it is built.
    auto editor = loaded.openStandardEditor();
    auto* box = EditorTest::findWidgetOf<VorristComboBox> (*editor, "f");
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (itemsOf (*box), (juce::StringArray { "A", "b", "c", "m", "q", "z" }));
    EXPECT_EQ (box->getText(), "m");
    EXPECT_EQ (loaded.getString ("f"), "m.wav");

    // Reading the items again directly keeps the selection. The `refreshfiles` route further down
    // clears it, so the two are not interchangeable.
    box->readItemsAgain (loaded.findWidget ("f"));
    EXPECT_EQ (box->getText(), "m");

    // A changed folder lists anew, with nothing chosen.
    loaded.folder.write ("s/d.wav", "x");
    loaded.setWidgetProperty ("f", ids::refreshfiles, 1);
    EditorTest::dispatchPendingMessages();
    EXPECT_EQ (itemsOf (*box), (juce::StringArray { "A", "b", "c", "d", "m", "q", "z" }));
    EXPECT_EQ (box->getSelectedId(), 0);
    // The box puts the flag back to 0 itself, so that setting it to 1 later is a change again and
    // asks for another listing.
    EXPECT_EQ (W::getNumProp (loaded.findWidget ("f"), ids::refreshfiles), 0.0f);

    // A value from outside, quoted and with its extension, shows its item;
    // one no item shows leaves the item shown. Neither is sent: the channel
    // has what the orchestra, the host or a restore gave it.
    loaded.setWidgetProperty ("f", ids::value, "\"q.wav\"");
    EXPECT_EQ (box->getText(), "q");
    loaded.setWidgetProperty ("f", ids::value, "gone.wav");
    EXPECT_EQ (box->getText(), "q");
    // Still the value from loading: the new listing, the match with "q" and the value without an
    // item have all left the channel alone.
    EXPECT_EQ (loaded.getString ("f"), "m.wav");

    // The user's choice is sent.
    box->setSelectedItemIndex (2, juce::sendNotificationSync);
    // Index 2 counts in the sorted list A, b, c, d and so on, which gives "c". The extension is
    // put back before the name is sent.
    EXPECT_EQ (loaded.getString ("f"), "c.wav");
    EXPECT_EQ (W::getStringProp (loaded.findWidget ("f"), ids::value), "c.wav");
}

// A string box needs one of its texts in the channel, so an unmatched `value` at opening falls
// back to the first item and is sent. A numeric box with value(0) differs: it stays without a
// selection.
TEST (ComboBoxWidget, StringBoxOfItsOwnTexts)
{
    const LoadedDocument loaded ("combobox bounds(0, 0, 80, 20) channel(\"t\") channelType(\"string\") "
                                 "text(\"one\", \"two\") value(\"two\")\n"
                                 "combobox bounds(0, 30, 80, 20) channel(\"u\") channelType(\"string\") "
                                 "text(\"one\", \"two\") value(\"nine\")");
    auto editor = loaded.openStandardEditor();
    auto* box = EditorTest::findWidgetOf<VorristComboBox> (*editor, "t");
    auto* unmatched = EditorTest::findWidgetOf<VorristComboBox> (*editor, "u");
    ASSERT_TRUE (box != nullptr && unmatched != nullptr);

    EXPECT_EQ (box->getText(), "two");
    EXPECT_EQ (loaded.getString ("t"), "two");
    // No item shows the value: the first one is shown and heard.
    EXPECT_EQ (unmatched->getText(), "one");
    EXPECT_EQ (loaded.getString ("u"), "one");

    box->setSelectedItemIndex (0, juce::sendNotificationSync);
    // A choice is written to the tree as well as to the channel, so the stored `value` follows
    // what the user picked.
    EXPECT_EQ (W::getStringProp (loaded.findWidget ("t"), ids::value), "one");
    EXPECT_EQ (loaded.getString ("t"), "one");
}

// Items before the first sub-menu are not listed, and the log says so
// once for each widget, however often the box fills itself again.
TEST (ComboBoxWidget, ItemsBeforeTheFirstSubMenuAreLeftOutAndLoggedOnce)
{
    // Created before the document and the editor, so that messages written while they load are
    // captured too.
    const TestSupport::LogCapture log;
    const LoadedDocument loaded ("form size(300, 100)\n"
                                 "combobox bounds(0, 0, 100, 20) channel(\"a\") text(\"lead\", \"bass\", \"subM:Pads\", \"Pad 1\")\n"
                                 "combobox bounds(0, 30, 100, 20) channel(\"b\") text(\"lead\", \"subM:Pads\", \"Pad 1\")\n"
                                 "combobox bounds(0, 60, 100, 20) channel(\"c\") text(\"subM:Pads\", \"Pad 1\")");
    auto editor = loaded.openStandardEditor();
    // The log speaks of a widget by its `name`, which this document does not set, so the name is
    // read back from the tree instead of being written out here.
    const auto nameOf = [&loaded] (const char* channel) { return W::getStringProp (loaded.findWidget (channel), ids::name); };
    auto* box = EditorTest::findWidgetOf<juce::ComboBox> (*editor, nameOf ("a"));
    ASSERT_NE (box, nullptr);
    // Just "Pad 1" counts: "lead" and "bass" are left out and the header is not an item.
    EXPECT_EQ (box->getNumItems(), 1);
    EXPECT_EQ (box->getItemText (0), "Pad 1");

    // Refilled with new items, again with some before the first header.
    loaded.setWidgetProperty (nameOf ("a"), ids::text, juce::Array<juce::var> { "lead", "subM:Keys", "Key 1" });
    // Another property change gives the box one more occasion to update itself; the count of
    // messages must still be 1 afterwards.
    loaded.setWidgetProperty (nameOf ("a"), ids::colour, "ff00ff00");

    const auto lines = juce::StringArray::fromLines (log.text());
    const auto mentioning = [&lines] (const juce::String& name)
    {
        int count = 0;

        // The name is matched together with the words around it, so a name that is the beginning
        // of a longer one is not counted for it.
        for (const auto& line : lines)
            count += line.contains ("The combo box " + name + " does not list") ? 1 : 0;

        return count;
    };

    EXPECT_EQ (mentioning (nameOf ("a")), 1) << log.text();
    // The message describes the first filling, with its two texts. The refill had just "lead"
    // before its header, so a message about one item would mean that the box had logged again.
    EXPECT_TRUE (log.text().contains ("The combo box " + nameOf ("a") + " does not list the 2 item(s) before its first sub-menu "
                                      "(\"lead\", \"bass\")")) << log.text();
    EXPECT_EQ (mentioning (nameOf ("b")), 1) << log.text();
    // This list starts with a header, so nothing is left out and nothing may be logged.
    EXPECT_EQ (mentioning (nameOf ("c")), 0) << log.text();
}

// The blank line separates position from id: "three" is the second item listed but has id 3.
// value(2) shows "three", so here the value follows the position among the listed items and not
// the id.
TEST (ComboBoxWidget, ItemFileRelativeToTheDocument)
{
    const LoadedDocument loaded ("combobox bounds(0, 0, 80, 20) channel(\"l\") file(\"items.txt\") value(2)");
    loaded.folder.write ("items.txt", "one\r\n\r\nthree");
    auto editor = loaded.openStandardEditor();
    auto* box = EditorTest::findWidgetOf<VorristComboBox> (*editor, "l");
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (itemsOf (*box), (juce::StringArray { "one", "three" }));
    EXPECT_EQ (box->getItemId (1), 3);
    EXPECT_EQ (box->getText(), "three");
}

//==============================================================================
TEST (ComboBoxWidget, PresetNamesFromThePresetFile)
{
    const struct
    {
        const char* fileText;
        // Without the word, and with sort(2), the names keep the order of the file. sort(1) orders
        // them without regard to case, which puts "a" before "B".
        const char* sortWord;
        juce::StringArray names; // items listed
        // True for content that is not JSON or not an object, which says nothing reliable about
        // the presets. An empty object or null counts as a readable file without presets, and that
        // does clear them. The item list is emptied either way.
        bool keepsTextAndName;   // `text` and the current preset name untouched
    } cases[] {
        { R"({"B": {}, "a": {}, "C": {}})", "", { "B", "a", "C" }, false },
        { R"({"B": {}, "a": {}, "C": {}})", " sort(1)", { "a", "B", "C" }, false },
        { R"({"B": {}, "a": {}, "C": {}})", " sort(2)", { "B", "a", "C" }, false },
        { "{}", "", {}, false },
        { "null", "", {}, false },
        { "{not json", "", {}, true },
        { "[1]", "", {}, true },
        { "7", "", {}, true },
        { "", "", {}, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileText);
        const LoadedDocument loaded ("combobox bounds(0, 0, 80, 20) channel(\"p\") fileType(\"*.snaps\")"
                                     + juce::String (c.sortWord));
        // Each case starts from one readable preset, so that what is kept can be told apart from
        // what is replaced.
        loaded.folder.write ("Test.snaps", R"({"Old": {}})");
        auto editor = loaded.openStandardEditor();
        auto* box = EditorTest::findWidgetOf<VorristComboBox> (*editor, "p");
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (itemsOf (*box), (juce::StringArray { "Old" }));
        EXPECT_EQ (loaded.processor->inspect().currentPresetName(), "Old");

        loaded.folder.write ("Test.snaps", c.fileText);
        box->readItemsAgain (loaded.findWidget ("p"));

        EXPECT_EQ (itemsOf (*box), c.names);
        EXPECT_EQ (box->getPresetNames(), c.names);
        // The current name is cleared just when a readable file has no presets. With B, a and C in
        // the file it stays "Old", although no item has that name, so reading the items again does
        // not choose a new current preset.
        EXPECT_EQ (loaded.processor->inspect().currentPresetName(), c.keepsTextAndName || ! c.names.isEmpty() ? "Old" : "");
        // After unreadable content `text` still holds "Old", even though the box itself lists
        // nothing; otherwise it becomes the new names, which for "{}" is an empty array.
        EXPECT_EQ (W::getProperty (loaded.findWidget ("p"), ids::text),
                   c.keepsTextAndName ? textList ({ "Old" }) : textList (c.names));
    }
}

// The acceptance document: a numeric box, a folder string box and a preset
// box beside a knob the presets set.
TEST (ComboBoxWidget, EditorFromADocumentDrivenWithMouseAndKeys)
{
    // The three boxes have the same size and differ in colour, one each of red, blue and green, so
    // a single pixel tells which box was painted where.
    const LoadedDocument loaded (
        "form size(300, 200)\n"
        "rslider bounds(200, 10, 60, 60) channel(\"knob\") range(0, 1, 0.5)\n"
        "combobox bounds(10, 10, 100, 24) channel(\"n\") text(\"one\", \"two\", \"three\") value(3) "
        "colour(200, 0, 0)\n"
        "combobox bounds(10, 50, 100, 24) currentDir(\"s\") fileType(\"*.wav\") channelType(\"string\") "
        "channel(\"f\") colour(0, 0, 200)\n"
        "combobox bounds(10, 90, 100, 24) channel(\"p\") channelType(\"string\") fileType(\"*.snaps\") "
        "colour(0, 200, 0)");
    ASSERT_EQ (loaded.processor->inspect().compileResult(), 0);
    loaded.folder.write ("s/b.wav", "x");
    loaded.folder.write ("s/a.wav", "x");
    loaded.folder.write ("s/c.wav", "x");
    loaded.folder.write ("Test.snaps", R"({"Low": {"knob": 0.2}, "High": {"knob": 0.7}, "Mid": {"knob": 0.5}})");
    const ClosesMenus closesMenus;

    auto editor = loaded.openStandardEditor();
    editor->setVisible (true);
    auto* numeric = EditorTest::findWidgetOf<VorristComboBox> (*editor, "n");
    auto* files = EditorTest::findWidgetOf<VorristComboBox> (*editor, "f");
    auto* presets = EditorTest::findWidgetOf<VorristComboBox> (*editor, "p");
    auto* knob = EditorTest::findWidgetOf<VorristSlider> (*editor, "knob");
    ASSERT_TRUE (numeric != nullptr && files != nullptr && presets != nullptr && knob != nullptr);

    EXPECT_EQ (loaded.getControl ("n"), 3.0);
    EXPECT_EQ (numeric->getText(), "three");
    // No `value` is given for this box, so it shows the first file in sorted order, although b.wav
    // was written first.
    EXPECT_EQ (files->getText(), "a");
    EXPECT_EQ (presets->getText(), "Low");
    // Built, the preset box shows a preset without recalling it.
    EXPECT_FLOAT_EQ (W::getNumProp (loaded.findWidget ("knob"), ids::value), 0.5f);

    // Each box painted in its `colour`.
    const auto snapshot = EditorTest::snapshotOf (*editor);
    DrawingTest::keepSnapshot (snapshot, "combo-boxes");
    // The points lie 20 pixels in and 4 down from each box's corner, above the middle line where
    // the text is drawn.
    EXPECT_TRUE (DrawingTest::isMostlyRed (snapshot.getPixelAt (30, 14)));
    EXPECT_TRUE (DrawingTest::isMostlyBlue (snapshot.getPixelAt (30, 54)));
    EXPECT_TRUE (DrawingTest::isMostlyGreen (snapshot.getPixelAt (30, 94)));

    // A click opens the folder box's menu; Down and Return choose b.
    auto* menu = openMenu (*editor, *files);
    ASSERT_NE (menu, nullptr);
    DrawingTest::keepSnapshot (menu->createComponentSnapshot (menu->getLocalBounds()), "combo-box-menu");
    // The menu opens with the shown item "a" highlighted, so one Down moves to "b".
    pressOnMenu (*menu, { juce::KeyPress::downKey, juce::KeyPress::returnKey });
    EXPECT_EQ (files->getText(), "b");
    EXPECT_EQ (W::getStringProp (loaded.findWidget ("f"), ids::value), "b.wav");
    EXPECT_EQ (loaded.getString ("f"), "b.wav");

    // A preset chosen is recalled; chosen again, though shown, recalled again.
    menu = openMenu (*editor, *presets);
    ASSERT_NE (menu, nullptr);
    // The presets are listed in file order, Low, High, Mid, so one Down from "Low" reaches "High",
    // whose knob value is 0.7.
    pressOnMenu (*menu, { juce::KeyPress::downKey, juce::KeyPress::returnKey });
    EXPECT_EQ (presets->getText(), "High");
    EXPECT_EQ (loaded.processor->inspect().currentPresetName(), "High");
    EXPECT_EQ (loaded.getString ("p"), "High");
    EXPECT_FLOAT_EQ (W::getNumProp (loaded.findWidget ("knob"), ids::value), 0.7f);

    // Moves the knob off 0.7. Without this the check after the second choice would pass even if
    // nothing had been recalled.
    loaded.setWidgetProperty ("knob", ids::value, 0.1);
    menu = openMenu (*editor, *presets);
    ASSERT_NE (menu, nullptr);
    // Return alone picks the item already shown. A combo box normally reports nothing when its
    // selection does not change, so this covers the recall that has to happen all the same.
    pressOnMenu (*menu, { juce::KeyPress::returnKey });
    EXPECT_EQ (presets->getText(), "High");
    EXPECT_FLOAT_EQ (W::getNumProp (loaded.findWidget ("knob"), ids::value), 0.7f);

    // A preset removed: the refresh shows the name the store left current,
    // sends it, and recalls nothing over the values not stored.
    loaded.setWidgetProperty ("knob", ids::value, 0.9);
    // The last argument asks for removal. The store moves its current name on to "Mid" by itself,
    // before the editor refreshes, and the refresh then takes that name over.
    ASSERT_TRUE (loaded.processor->addPluginPreset ("High", "Test.snaps", true).wasOk());
    EXPECT_EQ (loaded.processor->inspect().currentPresetName(), "Mid");
    editor->refreshComboListBoxContents();
    EditorTest::dispatchPendingMessages();
    EXPECT_EQ (itemsOf (*presets), (juce::StringArray { "Low", "Mid" }));
    EXPECT_EQ (presets->getText(), "Mid");
    EXPECT_EQ (loaded.getString ("p"), "Mid");
    // "Mid" would set the knob to 0.5, so 0.9 shows that the refresh changed the shown name
    // without recalling the preset.
    EXPECT_FLOAT_EQ (W::getNumProp (loaded.findWidget ("knob"), ids::value), 0.9f);
}

TEST (ComboBoxWidget, MenusUseTheBoxsColours)
{
    // The items in `colour` on the menu; the highlighted one in `fontColour`
    // on `colour`, as the box shows its own text.
    struct Case
    {
        const char* look;
        juce::Colour colour;
        juce::Colour fontColour;
    };

    // The first case sets no colours and so checks the defaults, black and white; the second
    // checks that the document's own colours reach the menu.
    const Case cases[] {
        { "", juce::Colours::black, juce::Colours::white },
        { "colour(200, 0, 0) fontColour(255, 255, 0)", juce::Colour (200, 0, 0), juce::Colour (255, 255, 0) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.look);
        const LoadedDocument loaded ("form size(300, 200)\n"
                                     "combobox bounds(10, 10, 100, 24) channel(\"n\") text(\"one\", \"two\", \"three\") "
                                     + juce::String (c.look));
        const ClosesMenus closesMenus;
        auto editor = loaded.openStandardEditor();
        auto* box = EditorTest::findWidgetOf<VorristComboBox> (*editor, "n");
        ASSERT_NE (box, nullptr);

        // The menu is opened by the callback, and the result is empty if that did not work, so it
        // must be checked before the image is used.
        const auto snapshot = EditorTest::snapshotOfHighlightedMenu ([&] { return openMenu (*editor, *box); });
        ASSERT_TRUE (snapshot.has_value()) << "the menu did not open";
        const auto& image = *snapshot;
        // The position of the case in the array goes into the name, so the second snapshot does
        // not replace the first.
        DrawingTest::keepSnapshot (image, "combo-box-menu-colours-" + juce::String (&c - cases));

        const auto onHighlight = DrawingTest::highlightedRows (image, c.colour);
        EXPECT_GT (onHighlight.getHeight(), 10) << "highlight in colour";
        // Smoothed letter edges blend into the background, so colours within 40 of `fontColour`
        // count, and more than 10 such pixels are needed to pass as text.
        EXPECT_GT (DrawingTest::countPixels (image.getClippedImage (onHighlight),
                                             [&] (juce::Colour p) { return DrawingTest::near (p, c.fontColour, 40); }), 10)
            << "highlighted text in fontColour";

        // The other items' text, below the highlight.
        const auto below = image.getBounds().withTop (onHighlight.getBottom() + 2);
        EXPECT_FALSE (DrawingTest::areaWhere (image, below, [&] (juce::Colour p) { return DrawingTest::near (p, c.colour, 40); })
                          .isEmpty())
            << "item text in colour";
        // openMenu returns whichever component is modal, so a menu left open here could be
        // mistaken for the next case's menu.
        juce::PopupMenu::dismissAllActiveMenus();
        EditorTest::dispatchPendingMessages();
    }
}

TEST (ComboBoxWidget, PresetFolderBoxRestoresNothing)
{
    // fileType "preset" lists files: a string box, no preset recall.
    const LoadedDocument loaded ("rslider bounds(200, 10, 60, 60) channel(\"knob\") range(0, 1, 0.5)\n"
                                 "combobox bounds(0, 0, 80, 20) channel(\"f\") channelType(\"string\") "
                                 "fileType(\"preset\")");
    // The file, the preset inside it and the current preset all share the name "preset". If the
    // box were treated as a preset box, choosing the item would find a match and set the knob to
    // 0.2.
    loaded.folder.write ("preset", R"({"preset": {"knob": 0.2}})");
    loaded.processor->inspect().currentPresetName() = "preset";
    auto editor = loaded.openStandardEditor();
    auto* box = EditorTest::findWidgetOf<VorristComboBox> (*editor, "f");
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (itemsOf (*box), (juce::StringArray { "preset" }));

    // JUCE sends no change when the selected id stays the same, so the selection is first cleared
    // silently. Choosing the single item then counts as a real change.
    box->setSelectedId (0, juce::dontSendNotification);
    box->setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_EQ (loaded.getString ("f"), "preset");
    // The knob's starting value from its range, not the 0.2 in the file.
    EXPECT_FLOAT_EQ (W::getNumProp (loaded.findWidget ("knob"), ids::value), 0.5f);
}

TEST (ComboBoxWidget, PresetFileFromTheUsersFolderWhenNoneIsBesideTheDocument)
{
    const TestSupport::ScratchFolder data;
    // Set before the document is loaded, so that the search for the user's folder leads to the
    // scratch folder and not to the real one. It needs `data`, which must therefore be declared
    // first and outlives it.
    const TestSupport::ScopedEnvironment dataHome ("XDG_DATA_HOME", data.folder.getFullPathName());
    const LoadedDocument loaded ("combobox bounds(0, 0, 80, 20) channel(\"p\") fileType(\"*.snaps\")");
    const auto users = data.write ("QUELTAudio/Test/Test.snaps", R"({"Mine": {}})");
    auto editor = loaded.openStandardEditor();
    auto* box = EditorTest::findWidgetOf<VorristComboBox> (*editor, "p");
    ASSERT_NE (box, nullptr);
    // "*.snaps" is resolved to one file, here Test.snaps in the user's folder, since the
    // document's own folder has none yet.
    EXPECT_EQ (box->getPresetFile(), users);
    EXPECT_EQ (itemsOf (*box), (juce::StringArray { "Mine" }));

    // One beside the document comes first.
    loaded.folder.write ("Test.snaps", R"({"Here": {}})");
    // The search for the file runs again with each reading, so a file that appears beside the
    // document later takes over from the user's one while the editor is open.
    box->readItemsAgain (loaded.findWidget ("p"));
    EXPECT_EQ (itemsOf (*box), (juce::StringArray { "Here" }));
}
