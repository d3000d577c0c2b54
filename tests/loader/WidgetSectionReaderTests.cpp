/*
 * Checks how parseCsdFile turns the widget lines of a document into a tree of widgets. Each test
 * writes a small document to a scratch folder, reads its lines back and compares the tree by
 * names, by properties or by the text of describeWidgets. In that text the third field is the
 * parent, empty at the top level, the fourth is 1 for a widget that opens a block, and the last is
 * its line number, counted from the first widget line.
 */
#include "DocumentTestHelpers.h"

#include "DocumentLoader.h"

using namespace LoadingTest;
namespace ids = VorristIdentifierIds;

namespace
{
// Reads the widget lines of a document written to the folder.
juce::ValueTree parse (const ScratchFolder& folder, const juce::String& widgetLines, const juce::String& name = "Reader.csd")
{
    const auto document = folder.write (name, makeDocument (widgetLines));
    DocumentLoader loader;
    loader.document = document;
    // The returned tree is reference-counted, so it outlives this local loader.
    return loader.parseCsdFile (linesOf (document)).widgets;
}

// The text property is expected to be an array; if it is missing or something else, the result is
// empty.
juce::StringArray textOf (const juce::ValueTree& widget)
{
    juce::StringArray texts;

    if (const auto* array = widget.getProperty (ids::text).getArray())
        for (const auto& t : *array)
            texts.add (t.toString());

    return texts;
}
} // namespace

TEST (WidgetSectionReader, ContinuationOnlyOnATrailingBlankAndBackslash)
{
    ScratchFolder folder;

    // A " \" inside an item joins nothing; a trailing one followed by blanks does.
    auto tree = parse (folder, "label popupText(\"a \\ b\") channel(\"p1\")\n"
                               "label channel(\"p2\")\n"
                               "hslider bounds(1, 2, 3, 4) \\   \n"
                               "\tchannel(\"joined\")");

    EXPECT_EQ (namesOfChildren (tree), juce::StringArray ({ "p1", "p2", "joined" }));
    EXPECT_EQ (findWidget (tree, "p1").getProperty (ids::popuptext).toString(), "a \\ b");
    EXPECT_EQ (WidgetData::getBounds (findWidget (tree, "joined")), juce::Rectangle<int> (1, 2, 3, 4));

    // The joined lines are not read again as widgets of their own, and the
    // section's end is never joined.
    tree = parse (folder, "label bounds(1, 1, 9, 9) \\\n"
                          "text(\"t\") channel(\"second\") \\\n"
                          "channel(\"third\") \\");

    // All three lines make one widget. Of its two channel items the later one wins, while the text
    // from the middle line is kept.
    EXPECT_EQ (namesOfChildren (tree), juce::StringArray ("third"));
    EXPECT_EQ (textOf (tree.getChild (0)), juce::StringArray ("t"));
}

TEST (WidgetSectionReader, CommentsAndBracesOutsideQuotesOnly)
{
    ScratchFolder folder;

    auto tree = parse (folder, "  ; label channel(\"commented\")\n"
                               "image channel(\"box\") ; {\n"
                               "label channel(\"semi\") text(\"a; b\") ; text(\"c\")\n"
                               "label channel(\"open\") text(\"{\")\n"
                               "label channel(\"plain\")");

    EXPECT_EQ (describeWidgets (tree), juce::StringArray ({
                                                           "box|box||0|2.0",
                                                           "semi|semi||0|3.0",
                                                           "open|open||0|4.0",
                                                           "plain|plain||0|5.0",
                                                       }));
    // The quoted semicolon belongs to the text; the item after the unquoted one is not read, so
    // there is no "c".
    EXPECT_EQ (textOf (findWidget (tree, "semi")), juce::StringArray ("a; b"));
}

TEST (WidgetSectionReader, BlocksOpenedByANextLineBraceAndNested)
{
    ScratchFolder folder;

    auto tree = parse (folder, "groupbox channel(\"outer\")\n"
                               "  {\n"
                               "  image channel(\"middle\") {\n"
                               "    label channel(\"deep\")\n"
                               "  label channel(\"closer\") }\n"
                               "  label channel(\"sibling\")\n"
                               "}\n"
                               "}\n"
                               "label channel(\"top\")");

    EXPECT_EQ (describeWidgets (tree), juce::StringArray ({
                                                           "outer|outer||1|1.0",
                                                           "middle|middle|outer|1|3.0",
                                                           "deep|deep|middle|0|4.0",
                                                           "closer|closer|outer|0|5.0",
                                                           "sibling|sibling|outer|0|6.0",
                                                           "top|top||0|9.0",
                                                       }));
}

TEST (WidgetSectionReader, SnapshotAndResizeComboBoxes)
{
    ScratchFolder folder;

    // The words "combobox" and "snaps" also stand in a channel, a text and a label, where they
    // must not matter.
    auto tree = parse (folder, "combobox channel(\"snapcombobox\") populate(\"*.snaps\") text(\"combobox\")\n"
                               "  combobox channel(\"zoom\") mode(\"resize\")\n"
                               "label channel(\"combobox snaps\") populate(\"x\")");

    // Populating from "*.snaps" makes the channel a string one and not automatable; its name and
    // the text stay as written.
    const auto snapshots = findWidget (tree, "snapcombobox");
    EXPECT_EQ (snapshots.getProperty (ids::channeltype).toString(), "string");
    EXPECT_EQ (static_cast<double> (snapshots.getProperty (ids::automatable)), 0.0);
    EXPECT_EQ (WidgetData::getStringProp (snapshots, ids::channel), "snapcombobox");
    EXPECT_EQ (textOf (snapshots), juce::StringArray ("combobox"));

    // mode("resize") replaces the channel with a fixed one, yet the widget is still found as
    // "zoom".
    const auto zoom = findWidget (tree, "zoom");
    EXPECT_EQ (zoom.getProperty (ids::channel), juce::var ("PluginResizerCombBox"));
    EXPECT_EQ (static_cast<double> (zoom.getProperty (ids::automatable)), 0.0);
    EXPECT_EQ (zoom.getProperty ("precedingCharacters").toString(), "  ");

    const auto label = findWidget (tree, "combobox snaps");
    EXPECT_EQ (label.getProperty (ids::channeltype).toString(), "number");
}

TEST (WidgetSectionReader, PlantLinesShiftLaterLineNumbersOncePerLoad)
{
    ScratchFolder folder;
    const auto document = folder.write ("Plants.csd", makeDocument ("label channel(\"before\")\n"
                                                                    "knob bounds(0, 0, 10, 10) channel(\"k\")\n"
                                                                    "label channel(\"later\")"));
    DocumentLoader loader;
    loader.document = document;
    // The second field is the word that starts the document's second line, which makes that line a
    // use of this plant.
    loader.importedPlants.add ({ "lib", "knob", "", { "image", "rslider", "label", "}" } });

    for (int load = 0; load < 2; ++load)
    {
        EXPECT_EQ (describeWidgets (loader.parseCsdFile (linesOf (document)).widgets), juce::StringArray ({
                                                               "before|before||0|1.0",
                                                               "k|k||0|2.0",
                                                               "later|later||0|-2.0",
                                                           }))
            << "load " << load;
    }
}
