/*
 * Checks that a widget's property tree can be written back as a line of text which the parser
 * reads as the same tree. parse() makes a tree from a line and write() gives the text for a tree
 * together with the line it came from; the tests compare that text exactly, or compare the trees
 * before and after. Given a current line, the writer edits that line's items in place; given an
 * empty one, it builds the line from the type word and what differs from the defaults. Tables of
 * fixed cases come first, then a seeded generator sends up to ten thousand made lines through the
 * same cycle. Trees and log captures are local to each test, so the tests can run in any order.
 */
#include "WidgetLineTestHelpers.h"

#include <functional>
#include <limits>
#include <random>

using namespace WidgetLineTest;
namespace ids = VorristIdentifierIds;
using W = WidgetData;

namespace
{
// A widget tree as the plant merger builds it: the trimmed line, line -99.
juce::ValueTree parse (const juce::String& line)
{
    // Trimming removes the indentation before the tree is made, so the tree knows nothing of it:
    // leading spaces in a written line can come only from the current line handed to write().
    juce::ValueTree tree ("temp1");
    W::setWidgetState (tree, line.trim(), -99);
    return tree;
}

// Every property whose value differs between the trees (the framework's
// equality asked both ways), or "" when they are equal.
juce::String treeDifferences (const juce::ValueTree& a, const juce::ValueTree& b)
{
    // An empty result is what the callers test for; otherwise it names each property with both
    // values, so a failing round trip shows at once which item was lost or changed.
    juce::StringArray differences;

    for (int i = 0; i < a.getNumProperties(); ++i)
    {
        const auto name = a.getPropertyName (i);
        const auto va = a.getProperty (name), vb = b.getProperty (name);

        // A property that is absent reads as a void var, so hasProperty is asked as well to tell
        // "absent" from a stored empty value. Both directions of == are needed because a var
        // compares by the rules of its left side's type: a bool true equals an int 5 from the
        // bool's side, but not from the int's.
        if (! b.hasProperty (name) || ! (va == vb && vb == va))
            differences.add (name.toString() + ": " + describe (va) + " / " + describe (vb));
    }

    // The first loop has compared every property that a holds, so only those that b holds alone
    // are left to report. Without this loop, a property added by the round trip would go
    // unnoticed.
    for (int i = 0; i < b.getNumProperties(); ++i)
        if (! a.hasProperty (b.getPropertyName (i)))
            differences.add (b.getPropertyName (i).toString() + ": absent / " + describe (b.getProperty (b.getPropertyName (i))));

    return differences.joinIntoString ("; ");
}

juce::String write (juce::ValueTree tree, const juce::String& line)
{
    // The tree parameter is a handle, not a copy of the properties: whatever the writer changed in
    // it would show in the caller's tree. expectRoundTrip relies on this to find out whether the
    // writer leaves its tree alone.
    return W::getVorristCodeFromIdentifiers (tree, line);
}

// Parse, write, parse: the trees are equal; the writer leaves its tree alone;
// writing the second tree with the written line gives that line again.
void expectRoundTrip (const juce::String& line, const juce::String& currentLine)
{
    const auto first = parse (line);
    // A deep copy, which createCopy makes. A plain assignment would share the properties with
    // first, and the comparison after writing would then compare the tree with itself.
    const auto before = first.createCopy();
    const auto written = write (first, currentLine);

    EXPECT_EQ (treeDifferences (first, before), "") << line;

    const auto second = parse (written);
    // This comparison is by value, so the text itself may change: colour(1, 2, 3) and colour(1, 2,
    // 3, 255) are equally good here if they read back alike.
    EXPECT_EQ (treeDifferences (first, second), "") << line << "\n  written: " << written;
    // The written line must be a fixed point. Were this to fail, a line would go on changing each
    // time it is saved, although nobody edited the widget.
    EXPECT_EQ (write (second, written), written) << line;
}

// One line per widget type with items of the common families.
juce::StringArray everyTypeLines()
{
    juce::StringArray lines;

    // The lines are made from the list of types itself, so a type added there is covered here
    // without a change to this test.
    for (const auto& type : VorristWidgetTypes::all)
        lines.add (type + R"~( bounds(12, 14, 120, 44) channel("ch") identChannel("id") visible(0) alpha(0.5) fontColour(200, 100, 50))~");

    return lines;
}

// Lines of the identifier families; every item is one the writer writes, so
// they also survive being written from an empty line.
const juce::StringArray familyLines {
    R"~(hslider bounds(10, 20, 200, 40) channel("gain") range(0, 1, 0.5) colour(255, 0, 0) text("Gain"))~",
    R"~(vslider channel("v") range(-12, 12, 0, 0.5) trackerColour(0, 255, 0, 128) textColour(1, 2, 3))~",
    R"~(rslider channel("cut") range(20, 20000, 1000, 0.3, 1) trackerInsideRadius(0.5) markerStart(0.2) outlineColour(9, 9, 9))~",
    R"~(rslider channel("q") range(0, 1, 0.25, 1, 0.0100) valuePrefix("Q ", "x") valuePostfix("dB") popupText("The Q"))~",
    R"~(hslider channel("s") range(0.001, 1, 0.1, 1, 0.001) value(0.5) popupPrefix("a\nb", "c") popupPostfix("\td"))~",
    R"~(hslider channel("m") min(0.2) max(0.8) range(0, 1, 0.3) increment(0.01))~",
    R"~(nslider channel("n") range(0, 100, 50, 1, 0.00001) velocity(10) fontSize(12))~",
    R"~(hrange channel("lo", "hi") range(0, 1, 0.2:0.8, 1, 0.01) colour(1, 1, 1))~",
    R"~(vrange channel("lo", "hi") range(-1, 1, -0.5:0.5))~",
    R"~(xypad channel("x", "y") rangeX(0, 1, 0.5) rangeY(-1, 1, 0) ballColour(255, 255, 0))~",
    R"~(xypad channel("x", "y") rangeX(0, 10, 5, 2) rangeY(0, 10, 3, 2))~",
    R"~(encoder channel("e") min(0) max(10) value(5) increment(0.5) trackerColour(5, 5, 5))~",
    R"~(button channel("b") text("On", "Off") colour:0(10, 10, 10) colour:1(255, 0, 0) fontColour:0(1, 1, 1) fontColour:1(10, 20, 30) latched(0) radioGroup("g"))~",
    R"~(button channel("b1") text("Push") imgFile("On", "on.png") imgFile("Off", "off.png") imgFile("Over", "over.png"))~",
    R"~(checkbox channel("c") value(1) colour:1(255, 0, 255) shape("circle") corners(4))~",
    R"~(checkbox channel("c") shape("rounded"))~",
    R"~(optionbutton channel("o") text("a", "b") value(1))~",
    R"~(combobox channel("cb") text("one", "two", "three") value(2) sort(1) menuColour(40, 40, 40))~",
    R"~(combobox channel("cb") channelType("string") value("two") text("one", "two"))~",
    R"~(combobox channel("cb") populate("*.wav", "sounds"))~",
    R"~(listbox channel("lb") text("a", "b") value(2) numberOfClicks(2) highlightColour(1, 2, 3))~",
    R"~(filebutton channel("f") text("Open") populate("*.wav") mode("directory") imgFile("On", "a.png"))~",
    R"~(presetbutton channel("p") backgroundColour(1, 2, 3) textColour(4, 5, 6))~",
    R"~(label text("Hello") fontColour(255, 255, 0) align("left") corners(0) fontSize(20))~",
    R"~(image file("pic.png") rotate(1.5708, 50, 50) shape("ellipse") outlineThickness(2) outlineColour(0, 0, 0))~",
    R"~(image plant("p1") mouseInteraction(0))~",
    R"~(groupbox text("Group") imgFile("bg.png") lineThickness(2) plant("p2") style("flat"))~",
    R"~(gentable tableNumber(1:2, 3) ampRange(0, 1, 1, 0.001) tableColour:1(255, 0, 0) sampleRange(10, 20) fill(0) zoom(2))~",
    R"~(gentable tableNumber(1, 2:3, 4:5:6) scrubberPosition(100, 1) channel("t") tableGridColour(9, 9, 9) active(1))~",
    R"~(soundfiler file("a.wav") tableNumber(3) scrubberPosition(100) zoom(2) colour(1, 2, 3))~",
    R"~(signaldisplay tableColour(0, 0, 255) zoom(1) tableBackgroundColour(5, 5, 5))~",
    R"~(vmeter meterColour:0(0, 255, 0) meterColour:2(255, 0, 0) overlayColour(0, 0, 0, 100) corners(0))~",
    R"~(keyboard keyWidth(20) keyWidthScale(1.5) blackNoteLength(0.6) whiteNoteColour(200, 200, 200) keyDownColour(1, 2, 3))~",
    R"~(texteditor channel("te") text("a, b") wrap(1))~",
    R"~(csoundoutput text("Console") wrap(1) colour(10, 10, 10))~",
    R"~(eventsequencer activeCellColour(1, 2, 3) highlightColour(3, 2, 1))~",
    R"~(table tableNumber(4) tableColour:2(1, 2, 3) ampRange(0, 1, 4))~",
    R"~(form colour(20, 20, 20) titleBarColour(1, 2, 3) automatable(1))~",
    R"~(hslider filmstrip("knob.png", 20) widgetArray("w", 3) rotate(0, 5, 0) surrogatelinenumber(7))~",
    R"~(rslider filmstrip("knob.png", 20, 1, 2) trackerStart(0.2) trackerEnd(0.8) trackerCentre(0.5) trackerThickness(0.3))~",
    R"~(fftdisplay channel("spec") tableColour:0(1, 2, 3))~",
};

// Lines whose items the writer leaves as written: the tree cannot say them
// again, so they only survive being edited in place.
const juce::StringArray inPlaceLines {
    R"~(  hslider bounds(10, 20, 200, 40), channel("gain"), range(0, 1, 0.5, 0.5, 0.01) text("Gain") {)~",
    R"~(rslider bounds(0,0,60,60) channel("cut") range(20, 20000, 1000, 0.3, 1) ; the cutoff)~",
    R"~(combobox channel("cb") populate("*.wav", "sounds") fileType("*.wav") currentDir("here") ; list; of files)~",
    R"~(image orientation("x") _custom(1, 2) typeface("font.ttf") latency(64))~",
    R"~(form caption("My plugin") size(400, 300) guiMode("queue") pluginId("abcd"))~",
    R"~(combobox items("a", "b") channels("c") text:Group(x, y) text:Other(z))~",
    R"~(hslider pos(5, 6) size(7, 8) channelArray("w", 3) tableNumbers(2))~",
    R"~(eventsequencer colPrefix(0, "a") colPrefix(1, "b") rowPrefix(2, "c") matrixSize(4, 4))~",
    R"~(image svgElement("<rect fill="red"/>") bounds(0, 0, 10, 10))~",
    R"~(label text("a) b; c") colour(1, 2, 3) kind("x") sliderBounds(1, 2, 3, 4))~",
    R"~(hslider value(0.2) range(0, 1, 0.5) visible(0) visible(1) alpha(1))~",
    R"~(checkbox shape("rounded") shape("square") Bounds(1, 2, 3, 4) fontcolour(1, 2, 3))~",
    R"~(keyboard middleC(4) scrollbars(0) keypressBaseOctave(2))~",
    R"~(hslider $UNKNOWN bounds(1, 2, 3, 4) channel("x"))~",
    R"~(hslider bounds(1.5, 2.25, 3, 4) value(1234567) alpha(0.00001) visible(0)   )~",
};
} // namespace

TEST (WidgetCodeWriter, EveryTypeAndFamilyRoundTrips)
{
    auto lines = everyTypeLines();
    lines.addArray (familyLines);

    for (const auto& line : lines)
    {
        // With its own line as the current one, the writer can keep items as they stand and has to
        // touch only what is needed.
        expectRoundTrip (line, line);
        // With no current line there is nothing to keep, so every item must come out of the tree
        // alone. An item the writer forgets shows up here, while the call above could hide it by
        // leaving the old text in place.
        expectRoundTrip (line, {});
    }

    // These lines are written only into themselves. Comments, unknown items and the like are not
    // said by the tree, so writing them from an empty line would lose them.
    for (const auto& line : inPlaceLines)
        expectRoundTrip (line, line);
}

// Nothing is changed between parsing and writing, so each difference between the two columns is
// the writer's own tidying: items at their defaults are dropped, repeats are joined and missing
// bounds are added.
TEST (WidgetCodeWriter, UnchangedTreesKeepTheirLine)
{
    struct Case
    {
        const char* line;
        const char* written;
    };

    // Bounds are the exception to the rule that defaults drop out. A line that gives no position
    // gets the bounds of its type, 10, 10, 150, 50 for an hslider and 10, 10, 80, 16 for a label,
    // whereas visible(1) is removed. The line with pos(1, 2) gets none, since it already has an
    // item for the position. Where a line does not begin with a known type word, even this
    // addition is left out and the text comes back untouched.
    const Case cases[] = {
        // Known items back at their defaults drop out; the rest stay as written.
        { R"~(hslider bounds(10, 20, 200, 40) channel("gain") visible(1) colour(255,0,0))~",
          R"~(hslider bounds(10, 20, 200, 40) channel("gain") colour(255,0,0))~" },
        // Indentation, separators and a trailing "{" are kept.
        { R"~(  checkbox bounds(0, 0, 100, 30), channel("c"), fileType("x"), visible(1), value(1) {)~",
          R"~(  checkbox bounds(0, 0, 100, 30), channel("c"), fileType("x"), value(1) {)~" },
        // Repeats of one name collapse into the first, which says the last value.
        { "hslider visible(0) visible(1) visible(0) alpha(0.5)", "hslider visible(0) alpha(0.5) bounds(10, 10, 150, 50)" },
        // Unknown items, "_" items and quoted ")" stay; the bounds go before a comment.
        { R"~(label text("a) b") _custom(1, 2) typeface("x.ttf") ; note: colour(1,2,3))~",
          R"~(label text("a) b") _custom(1, 2) typeface("x.ttf") bounds(10, 10, 80, 16) ; note: colour(1,2,3))~" },
        // Items the parser writes under another name are not written twice.
        { R"~(combobox items("a", "b") channels("c") pos(1, 2))~", R"~(combobox items("a", "b") channels("c") pos(1, 2))~" },
        { R"~(fftdisplay bounds(0, 0, 260, 100) channel("s"))~", R"~(fftdisplay bounds(0, 0, 260, 100) channel("s"))~" },
        // A value the range carries as well drops out.
        { R"~(hslider bounds(1, 2, 3, 4) range(0, 1, 0.5) value(0.5))~", R"~(hslider bounds(1, 2, 3, 4) range(0, 1, 0.5))~" },
        // A macro reference and the item glued to it stay as written.
        { R"~(hslider bounds(1, 2, 3, 4) $RED channel("x"))~", R"~(hslider bounds(1, 2, 3, 4) $RED channel("x"))~" },
        { "hslider", "hslider bounds(10, 10, 150, 50)" },
        { "", "" },
        // A line that begins with no type word is not the writer's to edit.
        { "; note", "; note" },
        { "  ;indented note", "  ;indented note" },
        { "hslider(1)", "hslider(1)" },
        { R"~(bounds(0, 0, 10, 10) channel("x"))~", R"~(bounds(0, 0, 10, 10) channel("x"))~" },
        { R"~(knob bounds(0, 0, 10, 10) channel("x"))~", R"~(knob bounds(0, 0, 10, 10) channel("x"))~" },
        // A type(...) item changes the tree's type; the line keeps its own
        // type word, whose defaults the line builds on.
        { R"~(button bounds(0, 0, 80, 40) type("knob"))~", R"~(button bounds(0, 0, 80, 40) type("knob"))~" },
        { R"~(button bounds(0, 0, 80, 40) text("a") type("image"))~", R"~(button bounds(0, 0, 80, 40) text("a") type("image"))~" },
    };

    for (const auto& c : cases)
    {
        // For the empty line the tree is left without any properties, not even a type, instead of
        // being parsed. The writer has to cope with such a tree and give an empty line back.
        const auto tree = c.line[0] != 0 ? parse (c.line) : juce::ValueTree ("temp1");
        EXPECT_EQ (write (tree, c.line), juce::String (c.written)) << c.line;
    }
}

TEST (WidgetCodeWriter, MacroListsOnTheTreeChangeNothing)
{
    const juce::String line = R"~(hslider bounds(1, 2, 3, 4) colour(1, 2, 3) channel("x"))~";
    auto tree = parse (line);
    // A real change, so the writer has an edit to make. On an unchanged line the macro lists could
    // be ignored simply because nothing had to be written.
    W::setProperty (tree, ids::left, 40);
    const auto plain = write (tree, line);

    // The first macro string is the very text of the line's colour item. A writer that put macro
    // names back would have a match here and would write $COL in its place; the expected line
    // keeps the colour spelled out.
    W::setProperty (tree, ids::macronames, array ({ "$COL", "$SCREEN_WIDTH" }));
    W::setProperty (tree, ids::macrostrings, array ({ " colour(1, 2, 3)", "400" }));
    EXPECT_EQ (write (tree, line), plain);
    // Pins the text itself. The comparison above would also hold if both results were wrong in the
    // same way.
    EXPECT_EQ (plain, R"~(hslider bounds(40, 2, 3, 4) colour(1, 2, 3) channel("x"))~");
}

// Each case parses a line, sets one property and writes the tree into that same line. The text
// outside the affected item has to survive, apart from the tidying shown in
// UnchangedTreesKeepTheirLine, such as the added bounds.
TEST (WidgetCodeWriter, ChangedPropertiesAreEditedInPlace)
{
    struct Case
    {
        const char* line;
        // The name of a property in the tree, which need not be the name of an item: left and
        // width are written as parts of bounds, max as a part of range, and onColour as colour:1.
        const char* property;
        juce::var value;
        const char* written;
    };

    // Colours are stored as hex text with alpha first and written as red, green, blue, alpha, so
    // ff00ff00 becomes 0, 255, 0, 255. An edited colour is written with four numbers, while one
    // that was not touched keeps the three it had. The raw strings need the ~ delimiter because a
    // quoted argument such as "colour(255, 0, 0)" contains a bracket followed by a quote, which
    // would end a plain raw string early.
    const Case cases[] = {
        { R"~(  hslider bounds(10, 20, 200, 40), channel("gain"), range(0, 1, 0.5) {)~", "left", 55,
          R"~(  hslider bounds(55, 20, 200, 40), channel("gain"), range(0, 1, 0.5) {)~" },
        // Items that say the same property in parts become one item.
        { R"~(hslider pos(5, 6) size(7, 8) channel("x") {)~", "width", 70, R"~(hslider bounds(5, 6, 70, 8) channel("x") {)~" },
        // Appended items go after the last item, before the trailing text.
        { R"~(hslider channel("x") {)~", "visible", 0, R"~(hslider channel("x") bounds(10, 10, 150, 50) visible(0) {)~" },
        { R"~(hslider channel("x") ; comment)~", "visible", 0, R"~(hslider channel("x") bounds(10, 10, 150, 50) visible(0) ; comment)~" },
        // A ";" inside a quoted argument starts no comment: its item is edited like any other.
        { R"~(label text("a; b") bounds(0, 0, 80, 16) ; note)~", "left", 5, R"~(label text("a; b") bounds(5, 0, 80, 16) ; note)~" },
        { R"~(label bounds(0, 0, 80, 16) text("a; b"))~", "text", "c", R"~(label bounds(0, 0, 80, 16) text("c"))~" },
        // Only the item is edited, not the same text inside a quoted argument.
        { R"~(label text("colour(255, 0, 0)") colour(255, 0, 0))~", "colour", "ff00ff00",
          R"~(label text("colour(255, 0, 0)") colour(0, 255, 0, 255) bounds(10, 10, 80, 16))~" },
        // A value back at its default drops out.
        { R"~(hslider channel("x") visible(0))~", "visible", 1, R"~(hslider channel("x") bounds(10, 10, 150, 50))~" },
        // A slider's value lives in its range; the repeat in a value item goes.
        { R"~(hslider range(0, 1, 0.5) value(0.5) channel("x"))~", "value", 0.25,
          R"~(hslider range(0, 1, 0.25) channel("x") bounds(10, 10, 150, 50))~" },
        { R"~(hslider channel("x") range(0, 1, 0.5, 1, 0.01))~", "max", 2.0,
          R"~(hslider channel("x") range(0, 2, 0.5, 1, 0.01) bounds(10, 10, 150, 50))~" },
        // A button reads "colour" as its on colour.
        { R"~(button channel("x") colour(255, 0, 0))~", "onColour", "ff00ff00", R"~(button channel("x") colour:1(0, 255, 0, 255) bounds(10, 10, 80, 40))~" },
        // Numbers: the shortest text that reads back as the value.
        { R"~(hslider channel("x"))~", "value", 1234567, R"~(hslider channel("x") bounds(10, 10, 150, 50) value(1234567))~" },
        { R"~(hslider channel("x"))~", "alpha", 0.00001, R"~(hslider channel("x") alpha(1e-05) bounds(10, 10, 150, 50))~" },
        { R"~(hslider channel("x"))~", "alpha", 0.001, R"~(hslider channel("x") alpha(0.001) bounds(10, 10, 150, 50))~" },
        { R"~(hslider channel("x"))~", "alpha", 0.3, R"~(hslider channel("x") alpha(0.3) bounds(10, 10, 150, 50))~" },
        // A tree changed in parts gets the closest form.
        { R"~(hslider range(0, 1, 0.5))~", "min", 0.1, R"~(hslider range(0.1, 1, 0.5) bounds(10, 10, 150, 50))~" },
        // Of repeated items the later one reads back: it is edited, and the
        // earlier one stays for the xChannel and yChannel it gives.
        { R"~(button bounds(0, 0, 80, 40) channel("cx", "cy") channel("ch"))~", "channel", array ({ "p_ch" }),
          R"~(button bounds(0, 0, 80, 40) channel("cx", "cy") channel("p_ch"))~" },
        { R"~(hslider visible(0) alpha(0.5) visible(1))~", "visible", 0, R"~(hslider visible(0) alpha(0.5) bounds(10, 10, 150, 50))~" },
        { R"~(button bounds(0, 0, 80, 40) type("knob"))~", "left", 5, R"~(button bounds(5, 0, 80, 40) type("knob"))~" },
    };

    for (const auto& c : cases)
    {
        auto tree = parse (c.line);
        // The tree still describes the whole line, so exactly one property differs from what the
        // text says when the writer compares the two.
        W::setProperty (tree, juce::Identifier (c.property), c.value);
        EXPECT_EQ (write (tree, c.line), juce::String (c.written)) << c.line;
    }
}

TEST (WidgetCodeWriter, TextsThatWouldBreakTheLineAreStrippedWithAWarning)
{
    struct Case
    {
        const char* line;
        const char* property;
        juce::var value;
        const char* written;
        // Messages expected from the writer for this one value. It is one for a text however many
        // characters are taken out: "a\r\nb" loses two and still gives one.
        int warnings;
    };

    // Three things can happen to a special character. A double quote would end the argument early
    // and is taken out, as are line breaks in a plain text such as file. A popup prefix has an
    // escape for the line break, so there it becomes a backslash and an n. A semicolon is harmless
    // between quotes and stays.
    const Case cases[] = {
        { R"~(button channel("x") text("a"))~", "text", "q\"uote", R"~(button channel("x") text("quote") bounds(10, 10, 80, 40))~", 1 },
        // A semicolon inside the quotes starts no comment and stays.
        { R"~(label text("hello"))~", "text", "semi; colon", R"~(label text("semi; colon") bounds(10, 10, 80, 16))~", 0 },
        { R"~(label channel("x"))~", "file", "a\r\nb", R"~(label channel("x") bounds(10, 10, 80, 16) file("ab"))~", 1 },
        // Popup prefixes keep their line breaks as the escape the parser reads.
        { R"~(hslider channel("x"))~", "popupPrefix", array ({ "a\nb" }), R"~(hslider channel("x") bounds(10, 10, 150, 50) popupPrefix("a\nb"))~", 0 },
        // A list given as lines of text is written as one element per line.
        { R"~(combobox text("a", "b"))~", "text", "x\ny", R"~(combobox text("x", "y") bounds(10, 10, 80, 20))~", 0 },
        // A line holding populate is not cut at semicolons.
        { R"~(combobox channel("x"))~", "populate", array ({ "*.wav;*.aif" }), R"~(combobox channel("x") bounds(10, 10, 80, 20) populate("*.wav;*.aif"))~", 0 },
    };

    for (const auto& c : cases)
    {
        auto tree = parse (c.line);
        W::setProperty (tree, juce::Identifier (c.property), c.value);

        // Made after the parsing and the change, so that only messages from the writing itself are
        // counted.
        CapturedLog log;
        const auto written = write (tree, c.line);
        EXPECT_EQ (written, juce::String (c.written)) << c.line;
        EXPECT_EQ (log.lines.size(), c.warnings) << c.line << "\n" << log.lines.joinIntoString ("\n");
    }
}

TEST (WidgetCodeWriter, DefaultTreesGiveTheTypeWordAndBounds)
{
    for (const auto& type : VorristWidgetTypes::all)
    {
        // The bare type word gives a tree with every property at the default of its type. Nothing
        // differs from the defaults, so the type and its bounds are all that may be written.
        const auto tree = parse (type);
        const auto bounds = W::getBounds (tree);
        // Not every type needs to have a position; for one without it, the bounds item is left out
        // of the expected text.
        const auto hasBounds = tree.hasProperty (ids::left);
        // The type in the tree can differ from the word that was parsed: fftdisplay is stored as
        // signaldisplay. From an empty line the writer can give only the stored type.
        const auto writtenType = W::getStringProp (tree, ids::type);
        const auto expected = writtenType
                            + (hasBounds ? " bounds(" + juce::String (bounds.getX()) + ", " + juce::String (bounds.getY()) + ", "
                                               + juce::String (bounds.getWidth()) + ", " + juce::String (bounds.getHeight()) + ")"
                                         : juce::String());

        EXPECT_EQ (write (tree, {}), expected) << type;
        // Here the current line holds the type word, and the writer keeps it as written. For
        // fftdisplay the expected line therefore starts with fftdisplay again, followed by the
        // same bounds.
        EXPECT_EQ (write (tree, type), expected.replace (writtenType, type)) << type;
    }
}

// Guards against side effects between properties: one property away from its default must bring in
// its own item and leave the rest of the line as it is with all defaults.
TEST (WidgetCodeWriter, OneChangedPropertyGivesExactlyItsItem)
{
    struct Case
    {
        const char* type;
        const char* property;
        juce::var value;
        const char* item;
    };

    // An item that carries several properties is written whole, with the others at their defaults:
    // valueX 0.5 gives rangeX(0, 1, 0.5) and pivotX 2 gives rotate(0, 2, 0). Colour lists are
    // written by index and only where they differ, so of the two meter colours only the second
    // appears, as meterColour:1. The same property can need another spelling for another type:
    // colour is colour(...) on an hslider, but colour:0(...) on a button.
    const Case cases[] = {
        { "hslider", "visible", 0, "visible(0)" },
        { "hslider", "colour", "ff93d200", "colour(147, 210, 0, 255)" },
        { "hslider", "value", 0.5, "value(0.5)" },
        { "hslider", "trackerBackgroundColour", "ff010203", "trackerBackgroundColour(1, 2, 3, 255)" },
        { "hslider", "popupText", "Hi", "popupText(\"Hi\")" },
        { "hslider", "filmStripImage", "k.png", "filmstrip(\"k.png\", 31, 0, 0)" },
        { "rslider", "trackerColour", "ff000000", "trackerColour(0, 0, 0, 255)" },
        { "button", "colour", "ff93d200", "colour:0(147, 210, 0, 255)" },
        { "button", "onColour", "ff93d200", "colour:1(147, 210, 0, 255)" },
        { "button", "fontColour", "ff93d200", "fontColour:0(147, 210, 0, 255)" },
        { "checkbox", "onFontColour", "ff93d200", "fontColour:1(147, 210, 0, 255)" },
        { "hslider", "onFontColour", "ff93d200", "fontColour:1(147, 210, 0, 255)" },
        { "combobox", "channel", array ({ "pick" }), "channel(\"pick\")" },
        { "label", "text", array ({ "Hi" }), "text(\"Hi\")" },
        { "texteditor", "text", array ({ "hello, world" }), "text(\"hello, world\")" },
        { "encoder", "increment", 0.5, "increment(0.5)" },
        { "nslider", "velocity", 10, "velocity(10)" },
        { "gentable", "tableNumber", array ({ 1.0, 2.0 }), "tableNumber(1, 2)" },
        { "gentable", "ampRange", array ({ 0, 1, 1, 0.0001 }), "ampRange(0, 1, 1, 0.0001)" },
        { "gentable", "ampRange", array ({ 0, 1, 1, 0.00001 }), "ampRange(0, 1, 1, 1e-05)" },
        { "xypad", "valueX", 0.5, "rangeX(0, 1, 0.5)" },
        { "image", "rotate", 1.5, "rotate(1.5, 0, 0)" },
        { "image", "pivotX", 2, "rotate(0, 2, 0)" },
        { "groupbox", "imggroupbox", "bg.png", "imgFile(\"bg.png\")" },
        { "vmeter", "meterColour", array ({ "ff00ff00", "ffff0000" }), "meterColour:1(255, 0, 0, 255)" },
    };

    for (const auto& c : cases)
    {
        auto tree = parse (c.type);
        // Taken before the change, as the line to which the result is compared.
        const auto atDefaults = write (tree, {});
        W::setProperty (tree, juce::Identifier (c.property), c.value);

        // The item takes its place in the appending order; nothing else changes.
        const auto written = write (tree, {});
        // Looked for with a space in front, so that the text cannot match the tail of a longer
        // name.
        EXPECT_TRUE (written.contains (" " + juce::String (c.item))) << c.type << ": " << written;
        // Taking the item out must give the default line again. For an hslider with visible at 0,
        // removing " visible(0)" has to leave "hslider bounds(10, 10, 150, 50)"; a second item
        // that came in along with it would remain and fail the test.
        EXPECT_EQ (written.replace (" " + juce::String (c.item), ""), atDefaults) << c.type << ": " << written;
    }
}

TEST (WidgetCodeWriter, NumbersAreTheShortestTextsThatReadBackAsTheirValues)
{
    // Neither a fixed number of digits (six, as %g gives) nor all of a
    // double's digits passes every case.
    struct Case
    {
        const char* line;
        const char* property;
        double value;
        // The item name that is asked for. It differs from the property where an item carries
        // several: min is asked for through range.
        const char* spelling;
        const char* text;
    };

    // The same value can need different digits, depending on how the item is read. 0.1f stored as
    // a double is 0.10000000149011612. alpha is read as a float, so 0.1 is enough to get the same
    // float back; a range end is read as a double and needs all of the digits. In the same way
    // 123456.789 is cut to 123456.79 for alpha and kept in full for min.
    const Case cases[] = {
        // Read back in single precision: the float's shortest digits.
        { "image", "alpha", 1.0 / 3.0, "alpha", "alpha(0.33333334)" },
        { "image", "alpha", static_cast<double> (0.1f), "alpha", "alpha(0.1)" },
        { "image", "alpha", 1.0e-7, "alpha", "alpha(1e-07)" },
        { "image", "alpha", 123456.789, "alpha", "alpha(123456.79)" },
        { "image", "alpha", 1.0e-40, "alpha", "alpha(1e-40)" },
        // A range's ends are read back at full precision: the double's digits.
        { "hslider range(0, 1, 0.5)", "min", 1.0 / 3.0, "range", "range(0.3333333333333333, 1, 0.5)" },
        { "hslider range(0, 1, 0.5)", "min", static_cast<double> (0.1f), "range", "range(0.10000000149011612, 1, 0.5)" },
        { "hslider range(0, 1, 0.5)", "min", 123456.789, "range", "range(123456.789, 1, 0.5)" },
        // No reader takes inf or nan: the largest float stands in.
        { "image", "alpha", std::numeric_limits<double>::infinity(), "alpha", "alpha(3.4028235e+38)" },
        { "hslider range(0, 1, 0.5)", "max", -1.0e300, "range", "range(0, -3.4028234663852886e+38, 0.5)" },
    };

    for (const auto& c : cases)
    {
        auto tree = parse (c.line);
        W::setProperty (tree, juce::Identifier (c.property), c.value);
        EXPECT_EQ (W::getVorristCodeForIdentifier (tree, c.spelling), juce::String (c.text)) << c.line << " / " << c.value;

        // What is written reads back as the value in the reading's precision.
        const auto readBack = parse (juce::String (c.line).upToFirstOccurrenceOf (" ", false, false) + " " + c.text);
        // alpha loses precision when it is read, so the value is put through a float before
        // comparing: 123456.789 becomes 123456.7890625. The other item is expected to return the
        // exact double.
        const auto expected = juce::String (c.spelling) == "alpha" ? static_cast<double> (static_cast<float> (c.value)) : c.value;

        // Leaves out infinity and -1e300, which are replaced by the limits of a float and so
        // cannot read back as themselves, and 1e-40, which lies below the normal range of a float.
        // For these three the text alone is checked.
        if (std::isfinite (c.value) && std::abs (c.value) < 1.0e38 && std::abs (c.value) > 1.0e-30)
        {
            EXPECT_EQ (static_cast<double> (readBack[juce::Identifier (c.property)]), expected) << c.text;
        }
    }
}

// Asks for the text of one item at a time, without a current line to edit. The result is empty
// when there is nothing to say: the spelling is unknown, the value is at its default, or another
// item already carries it.
TEST (WidgetCodeWriter, IdentifierTexts)
{
    struct Case
    {
        const char* line;
        // Set on the tree after the line is parsed. This way a case can hold values in a form of
        // its choosing, such as an integer where the parser would store a double, or a list
        // shorter than its item has arguments.
        Presets changes;
        const char* spelling;
        const char* text;
    };

    // A few spellings ask for a property and get the item that holds it: filmstripFrames gives the
    // whole filmstrip item, and range on an xypad gives both rangeX and rangeY. The reverse also
    // occurs: value on a slider with a range gives nothing, since it is already in the range's
    // third argument, and colour on a button gives nothing, since only colour:0 and colour:1 are
    // used there.
    const Case cases[] = {
        // Spellings match with letter case; unknown ones give nothing.
        { "hslider", {}, "Bounds", "" },
        { "hslider", { { "fontColour", "ff000000" } }, "fontcolour", "" },
        { "hslider", {}, "fileType", "" },
        { "hslider", {}, "type", "hslider" },
        { "fftdisplay", {}, "type", "signaldisplay" },
        { "hslider", {}, "bounds", "bounds(10, 10, 150, 50)" },
        // A slider's range, only when it differs; value and increment go in it.
        { "hslider", {}, "range", "" },
        { R"~(hslider range(0, 1, 0.5))~", {}, "range", "range(0, 1, 0.5)" },
        { R"~(hslider range(0, 1, 0.5))~", {}, "value", "" },
        { R"~(hslider range(0, 1, 0.5, 1, 0.01))~", {}, "increment", "" },
        { R"~(hslider range(0, 1, 0.5))~", {}, "min", "" },
        { R"~(hrange range(0, 1, 0.2:0.8))~", {}, "range", "range(0, 1, 0.2:0.8)" },
        { R"~(xypad rangeX(0, 2, 1) rangeY(0, 3, 1))~", {}, "range", "rangeX(0, 2, 1) rangeY(0, 3, 1)" },
        // min and max switch an encoder's limits on: written where given.
        { "encoder max(1)", {}, "max", "max(1)" },
        { "encoder max(1)", {}, "min", "" },
        // Colours: buttons and check boxes through :0 and :1.
        { "hslider", { { "colour", "ff93d200" } }, "colour", "colour(147, 210, 0, 255)" },
        { "hslider", { { "colour", "ff93d200" } }, "colour:0", "" },
        { "button", { { "colour", "ff93d200" } }, "colour:0", "colour:0(147, 210, 0, 255)" },
        { "button", { { "colour", "ff93d200" } }, "colour", "" },
        { "checkbox", { { "onFontColour", "ff93d200" } }, "fontColour:1", "fontColour:1(147, 210, 0, 255)" },
        { "checkbox", { { "onFontColour", "ff93d200" } }, "fontColour", "" },
        { "presetbutton", { { "textColour", "ff010203" } }, "textColour", "textColour(1, 2, 3, 255)" },
        { "hslider", { { "fontColour", "0" } }, "fontColour", "fontColour(0, 0, 0, 0)" },
        { "gentable", { { "tableColour", array ({ "ffff0000", "ff00ff00", "ff0000ff" }) } }, "tableColour:",
          "tableColour:0(255, 0, 0, 255) tableColour:1(0, 255, 0, 255) tableColour:2(0, 0, 255, 255)" },
        { "table", { { "tableColour", array ({ "white", "ff010203", "yellow" }) } }, "tableColour:", "tableColour:1(1, 2, 3, 255)" },
        { "gentable", { { "tableColour", array ({ "ffff0000" }) } }, "tableColour", "" },
        // Numbers.
        { "image", { { "alpha", 0.001 } }, "alpha", "alpha(0.001)" },
        { "image", { { "alpha", 0.0001 } }, "alpha", "alpha(0.0001)" },
        { "image", { { "alpha", 0.00001 } }, "alpha", "alpha(1e-05)" },
        { "image", { { "corners", 5 } }, "corners", "corners(5)" },
        { "image", { { "corners", 5.0f } }, "corners", "corners(5)" },
        { "image", { { "alpha", 1.0e20 } }, "alpha", "alpha(1e+20)" },
        { "image", { { "alpha", -2.5 } }, "alpha", "alpha(-2.5)" },
        { R"~(combobox channelType("string") value("b"))~", {}, "value", R"~(value("b"))~" },
        // Lists: a number stored as an integer and as a double are different values.
        { "gentable", { { "tableNumber", array ({ 1, 2 }) } }, "tableNumber", "tableNumber(1, 2)" },
        { "gentable", { { "tableNumber", 0 } }, "tableNumber", "" },
        { "gentable", { { "tableNumber", 0.0 } }, "tableNumber", "tableNumber(0)" },
        { R"~(gentable tableNumber(1:2, 3))~", {}, "tableNumber", "tableNumber(1:2, 3)" },
        { R"~(gentable tableNumber(3, 4:5))~", {}, "tableNumber", "tableNumber(3, 4:5)" },
        { R"~(gentable tableNumber(1:2))~", { { "tableNumber", array ({ 7.0 }) } }, "tableNumber", "tableNumber(7)" },
        { R"~(gentable channel("t"))~", {}, "channel", R"~(channel("t"))~" },
        { R"~(button text("a"))~", {}, "text", R"~(text("a"))~" },
        { R"~(button text("a", "a"))~", {}, "text", R"~(text("a", "a"))~" },
        { "label", { { "identChannel", "id" } }, "identChannel", R"~(identChannel("id"))~" },
        // Geometry and the rest.
        { "image", { { "pivotY", 3 } }, "rotate", "rotate(0, 0, 3)" },
        { R"~(hslider filmstrip("k.png", 20))~", {}, "filmstrip", R"~(filmstrip("k.png", 20))~" },
        { R"~(hslider filmstrip("k.png", 20))~", {}, "filmstripFrames", R"~(filmstrip("k.png", 20))~" },
        { R"~(hslider filmstrip("k.png", 20, 1, 2))~", {}, "filmstrip", R"~(filmstrip("k.png", 20, 1, 2))~" },
        { "hslider", { { "arraySize", 4 } }, "widgetArray", "" },
        { R"~(hslider widgetArray("w", 4))~", {}, "channelarray", R"~(widgetArray("w", 4))~" },
        // A count stored as a double beyond the int range is clamped, not converted blindly.
        { R"~(hslider widgetArray("w", 4))~", { { "arraySize", 1.0e12 } }, "widgetArray", R"~(widgetArray("w", 2147483647))~" },
        // Short arrays are read within bounds.
        { "gentable", { { "ampRange", array ({ 0, 1 }) } }, "ampRange", "" },
        { "gentable", { { "ampRange", array ({}) } }, "ampRange", "" },
        { "table", {}, "ampRange", "" },
        { R"~(table ampRange(0, 1, 4))~", {}, "ampRange", "ampRange(0, 1, 4)" },
        { R"~(gentable sampleRange(5))~", {}, "sampleRange", "sampleRange(5, -1)" },
        { R"~(gentable scrubberPosition(7, 2))~", {}, "scrubberPosition", "scrubberPosition(7, 2)" },
        // Images: all that changed, in one text.
        { "button", { { "imgbuttonon", "a.png" }, { "imgbuttonoff", "b.png" } }, "imgFile",
          R"~(imgFile("On", "a.png") imgFile("Off", "b.png"))~" },
        { "groupbox", { { "imggroupbox", "bg.png" } }, "imgFile", R"~(imgFile("bg.png"))~" },
        { "hslider", { { "imgsliderbg", "bg.png" } }, "imgFile", R"~(imgFile("Background", "bg.png"))~" },
        { "button", {}, "imgFile", "" },
    };

    for (const auto& c : cases)
    {
        auto tree = parse (c.line);

        // Applied in the order of the list, on top of what the line has set.
        for (const auto& [name, value] : c.changes)
            W::setProperty (tree, juce::Identifier (name), value);

        EXPECT_EQ (W::getVorristCodeForIdentifier (tree, c.spelling), juce::String (c.text)) << c.line << " / " << c.spelling;
    }

    // The emitters compare with the defaults of the type word and the suffix.
    const auto hidden = parse ("hslider visible(0)");
    // The last argument is the suffix: text that is taken as already standing after the type word.
    // With none, the comparison is with the plain hslider, where visible is 1, so visible(0) has
    // to be written.
    EXPECT_EQ (W::getNumericalValueTextAsVorristCode (hidden, "visible", ""), "visible(0)");
    // With visible(0) in the suffix, the value 0 is what the line says already, so nothing is left
    // to write. The calls below check the same for colours and images, and the text case without a
    // suffix.
    EXPECT_EQ (W::getNumericalValueTextAsVorristCode (hidden, "visible", "visible(0)"), "");
    EXPECT_EQ (W::getColoursTextAsVorristCode (parse ("label colour(1, 2, 3)"), "colour", "colour(1, 2, 3)"), "");
    EXPECT_EQ (W::getMultiItemTextAsVorristCode (parse (R"~(label text("a"))~"), "text", ""), R"~(text("a"))~");
    EXPECT_EQ (W::getImagesTextAsVorristCode (parse (R"~(groupbox imgFile("a.png"))~"), R"~(imgFile("a.png"))~"), "");
}

TEST (WidgetCodeWriter, TheParsersMessagesAreNotRepeatedAndEditsThatCannotBeMadeAreLogged)
{
    // The caller has parsed the line, and heard of its faults, already. An
    // edit the line cannot take (an item behind an unclosed quote would be
    // read as quoted text) is logged with the line and what it keeps.
    struct Case
    {
        const char* line;
        const char* written;
        // A text the single message must contain, or nullptr where the writer must log nothing at
        // all.
        const char* logged;
    };

    // Both lines get left set to 50, which needs a bounds item that neither line has. In the first
    // line, anything appended would fall inside the open quote, so the line stays as it was and
    // the message names left. The second line can take the item: it gets bounds(50, 10, 150, 50),
    // and its array size of 5000 brings no message from the writer.
    const Case cases[] = {
        { R"~(label text("unclosed) colour(1, 2, 3))~", R"~(label text("unclosed) colour(1, 2, 3))~", "left" },
        { R"~(hslider widgetArray("w", 5000) visible(0))~", R"~(hslider widgetArray("w", 5000) visible(0) bounds(50, 10, 150, 50))~", nullptr },
    };

    for (const auto& c : cases)
    {
        const auto tree = parse (c.line);
        // The tree is const only as a handle; the property it refers to is changed all the same.
        W::setProperty (tree, ids::left, 50);

        // Starts after the parse, so whatever the parser said about the line is not in it. What is
        // logged from here on comes from the writing.
        CapturedLog log;
        EXPECT_EQ (write (tree, c.line), juce::String (c.written));

        if (c.logged == nullptr)
        {
            EXPECT_TRUE (log.lines.isEmpty()) << c.line << "\n" << log.text();
        }
        else
        {
            // One message for the edit, not one for each attempt or each property. The assertion
            // stops the test here, before the first line of the log is looked at.
            ASSERT_EQ (log.lines.size(), 1) << c.line << "\n" << log.text();
            EXPECT_TRUE (log.lines[0].contains (c.logged) && log.lines[0].contains (c.line)) << log.lines[0];
        }
    }
}

namespace
{
// Widget lines made from a fixed seed: every type word, items of every
// family with numbers, texts and colours of many forms, type(...) items,
// repeated channel items, unknown items, comments and trailing text.
class LineGenerator
{
public:
    // One line in twelve on average is no widget at all, only a comment or a brace. The others
    // have a type word, at times indented, then up to six items and one of five endings.
    juce::String next()
    {
        if (pick (12) == 0)
            return pickFrom ({ "; a comment", "  ;indented comment", ";", "}", "{" });

        juce::StringArray types (VorristWidgetTypes::all);
        // These words are accepted as types here without being in the main list, so the round trip
        // is checked for them too. The merging part of the test skips them.
        types.add (VorristWidgetTypes::stepper);
        types.addArray (VorristWidgetTypes::hostData);

        juce::String line = pick (8) == 0 ? "  " : "";
        line << types[pick (types.size())];

        // pick (7) gives 0 to 6 items. A comma is used only after a closing bracket, that is
        // between items: straight after the type word it would become part of that word, and the
        // line would no longer start with a known type.
        for (int n = pick (7); --n >= 0;)
            line << (line.endsWith (")") ? pickFrom ({ " ", ", ", "  " }) : pickFrom ({ " ", "  " })) << item();

        // The empty ending is listed twice, so it comes up in two cases out of five.
        return line + pickFrom ({ "", "", " {", " ; note", "   " });
    }

private:
    // Gives 0 to count - 1, so count must be above zero. The sequence of std::mt19937 is fixed by
    // the standard, and taking the remainder adds nothing that depends on the library, as
    // std::uniform_int_distribution would.
    int pick (int count) { return static_cast<int> (random() % static_cast<unsigned> (count)); }

    juce::String pickFrom (std::initializer_list<const char*> choices)
    {
        // The list must not be empty, since pick cannot choose from none. An entry that is
        // repeated in the list is chosen more often.
        return *(choices.begin() + pick (static_cast<int> (choices.size())));
    }

    juce::String number()
    {
        // Half of the numbers are a plain 0 or 1, from the default branch, as flags such as
        // visible use them. The rest are whole numbers from -100 to 299, decimals, and forms that
        // are hard to write back: exponents, trailing zeros and 1e300, which is beyond the range
        // of a float.
        switch (pick (6))
        {
            case 0: return juce::String (pick (400) - 100);
            case 1: return pickFrom ({ "0.1", "0.5", "0.333", "1e-3", "2.5e+20", "-0.25", "1e300", "0.0100", "123456.789" });
            case 2: return juce::String (pick (1000)) + "." + juce::String (pick (1000));
            default: return juce::String (pick (2));
        }
    }

    juce::String text()
    {
        // Several of the texts hold characters that have a meaning outside quotes: a comma, a
        // semicolon and a closing bracket. A parser or writer that looked for those without
        // minding the quotes would cut the item in the wrong place.
        return "\"" + juce::String (pickFrom ({ "a", "Gain", "x y", "b, c", "", "semi; colon", "a)b", "Hz" })) + "\"";
    }

    juce::String colour()
    {
        juce::StringArray parts;

        // Three or four parts from 0 to 255, so colours come with and without alpha. In one case
        // out of six the parts are dropped and a quoted colour name is used.
        for (int n = 3 + pick (2); --n >= 0;)
            parts.add (juce::String (pick (256)));

        return pick (6) == 0 ? juce::String ("\"red\"") : parts.joinIntoString (", ");
    }

    juce::String item()
    {
        const auto numbers = [this] (int count)
        {
            juce::StringArray parts;

            while (--count >= 0)
                parts.add (number());

            return parts.joinIntoString (", ");
        };

        // The cases run from 0 to 28, and the default takes the remaining 29. When a case is
        // added, the count given to pick has to grow with it, or the new case is never reached.
        // Arguments are not matched to the item: a value may well lie outside its range, and an
        // item may not belong to the type, since the line only has to survive the round trip, not
        // make sense.
        switch (pick (30))
        {
            case 0: return "bounds(" + juce::String (pick (300)) + ", " + juce::String (pick (300)) + ", " + juce::String (pick (300))
                           + ", " + juce::String (pick (300)) + ")";
            case 1: return "channel(" + text() + ")";
            // Two channel items in one line. The later one is read back as the channel, so the
            // writer must edit that one when the merging part of the test changes the channel.
            case 2: return "channel(" + text() + ", " + text() + ") channel(" + text() + ")";
            case 3: return pickFrom ({ "channel", "channels" }) + juce::String ("(\"p\", \"q\", \"r\")");
            case 4: return pickFrom ({ "text", "items" }) + juce::String ("(") + text() + (pick (2) == 0 ? ", " + text() : juce::String()) + ")";
            case 5: return pickFrom ({ "text:1", "items:2", "text:Group" }) + juce::String ("(\"T\", ") + text() + ")";
            case 6: return pickFrom ({ "value", "alpha", "visible", "active", "increment", "min", "max", "corners", "fontSize",
                                       "latched", "velocity", "zoom", "fill", "sort", "outlineThickness", "trackerStart" })
                         + juce::String ("(") + number() + ")";
            case 7: return "range(" + numbers (3 + pick (3)) + ")";
            case 8: return "range(0, 100, 20:80" + juce::String (pick (2) == 0 ? ", 1, 0.5" : "") + ")";
            case 9: return pickFrom ({ "rangeX", "rangeY" }) + juce::String ("(") + numbers (3 + pick (2)) + ")";
            case 10: return pickFrom ({ "colour", "colour:0", "colour:1", "fontColour", "fontColour:0", "fontColour:1",
                                        "outlineColour", "trackerColour", "textColour", "backgroundColour", "menuColour" })
                          + juce::String ("(") + colour() + ")";
            case 11: return pickFrom ({ "tableColour:", "meterColour:" }) + juce::String (pick (4)) + "(" + colour() + ")";
            case 12: return pickFrom ({ "identChannel", "popupText", "align", "shape", "style", "file", "radioGroup", "plant",
                                        "mode", "channelType", "caption", "typeface" })
                          + juce::String ("(") + text() + ")";
            case 13: return pickFrom ({ "valuePrefix", "valuePostfix", "popupPrefix", "popupPostfix" }) + juce::String ("(") + text() + ")";
            case 14: return "tableNumber(" + juce::String (pick (5)) + (pick (2) == 0 ? ", 2:3" : "") + ")";
            case 15: return "ampRange(" + numbers (3 + pick (2)) + ")";
            case 16: return pickFrom ({ "sampleRange", "scrubberPosition" }) + juce::String ("(") + numbers (1 + pick (2)) + ")";
            case 17: return "rotate(" + numbers (1 + pick (3)) + ")";
            case 18: return "imgFile(" + juce::String (pickFrom ({ "\"On\", ", "\"Off\", ", "\"Slider\", ", "\"Background\", ", "" }))
                          + "\"pic.png\")";
            case 19: return "filmstrip(\"k.png\", " + juce::String (pick (40)) + (pick (2) == 0 ? ", 1, 2" : "") + ")";
            case 20: return "widgetArray(\"w\", " + juce::String (pick (5)) + ")";
            case 21: return "populate(\"*.wav\", \"dir\")";
            case 22: return "type(\"" + VorristWidgetTypes::all[pick (VorristWidgetTypes::all.size())] + "\")";
            // Changes the type stored in the tree while the line keeps its own first word, which
            // is the word whose defaults the writer has to build on.
            case 23: return pickFrom ({ "fileType(\"x\")", "_custom(1, 2)", "my_flag(a)", "orientation(\"v\")", "latency(64)",
                                        "kind(\"k\")", "svgElement(\"<g/>\")" });
            case 24: return pickFrom ({ "pos", "size" }) + juce::String ("(") + numbers (2) + ")";
            case 25: return "sliderBounds(" + numbers (4) + ")";
            case 26: return "fontStyle(" + juce::String (pickFrom ({ "\"bold\"", "\"italic\"", "\"plain\"" })) + ")";
            // A repeat with two values: the last one counts, so visible ends at 1 and both items
            // have to go or agree.
            case 27: return "visible(0) visible(1)";
            case 28: return "crop(" + numbers (4) + ")";
            default: return "keyPressed(1, 2)";
        }
    }

    // The seed is fixed, so a failing line comes up again under the same index when the test is
    // run again.
    std::mt19937 random { 20240519u };
};
} // namespace

TEST (WidgetCodeWriter, GeneratedLinesRoundTripAndWritingIsIdempotent)
{
    LineGenerator generator;
    // Takes in the messages that odd lines cause. Nothing reads them; the test looks only at the
    // lines and the trees.
    CapturedLog quiet;
    int failures = 0;

    // Stops after about ten failures, since one fault in the writer would otherwise be reported
    // for thousands of lines. A line can count twice, once for each of the two checks below.
    for (int i = 0; i < 10000 && failures < 10; ++i)
    {
        const auto line = generator.next();
        const auto first = parse (line);
        const auto written = write (first, line);
        const auto second = parse (written);
        // Written from the second tree into the line just written. If it differs, the first
        // writing left something that the second still wanted to tidy.
        const auto again = write (second, written);

        const auto differences = treeDifferences (first, second);

        if (differences.isNotEmpty() || again != written)
        {
            // ADD_FAILURE does not end the test, so the loop goes on and more than one kind of
            // broken line can be seen in a single run.
            ++failures;
            ADD_FAILURE() << "line " << i << ": " << line << "\n  written: " << written << "\n  again:   " << again
                          << "\n  differences: " << differences;
        }

        // What the plant merger does: every channel prefixed, new bounds.
        if (! VorristWidgetTypes::all.contains (line.trim().upToFirstOccurrenceOf (" ", false, false)))
            continue;

        // A deep copy, so the changes below do not reach first.
        auto merged = first.createCopy();
        W::setBounds (merged, { 1, 2, 3, 4 });

        // The channel is changed only when it is stored as an array; getArray gives nullptr for
        // any other kind of value, and then only the bounds are new.
        if (const auto* channels = merged[ids::channel].getArray())
        {
            juce::Array<juce::var> prefixed;

            for (const auto& channel : *channels)
                prefixed.add ("p_" + channel.toString());

            // Sets a new array instead of changing the old one in place, so the tree sees an
            // ordinary property change. Channels x and y become p_x and p_y.
            W::setProperty (merged, ids::channel, prefixed);
        }

        // The original line is the one edited, as it still holds the old channels and bounds. The
        // writer must find the items that give them, even when they are repeated or split over pos
        // and size.
        const auto mergedLine = write (merged, line);
        const auto readBack = parse (mergedLine);

        // Only the two changed properties are compared here. They have to read back exactly as
        // they were set, or a merged widget would listen to the wrong channel or stand in the
        // wrong place.
        if (describe (readBack[ids::channel]) != describe (merged[ids::channel]) || W::getBounds (readBack) != W::getBounds (merged))
        {
            ++failures;
            ADD_FAILURE() << "line " << i << ": " << line << "\n  merged: " << mergedLine << "\n  channel: " << describe (readBack[ids::channel]);
        }
    }
}
