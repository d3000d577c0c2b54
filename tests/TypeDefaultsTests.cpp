// The default sets of the widget types, one table of them: each writes, in
// order, the properties of its fixture in tests/fixtures/defaults, with the
// kinds and values given there, whatever the tree held before.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "IdentifierTableReader.h"
#include "TypeDefaultsFixture.h"
#include "WidgetData.h"

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;
using TypeDefaultsFixture::sameKindAndValue;

// Pairs one call that writes defaults with the fixture describing its result, so that the tests
// below can run the same checks over the whole table.
struct DefaultSet
{
    // Base name of the fixture file, also used to label failures. A suffix such as "-vertical"
    // tells apart rows that call one function with different arguments.
    const char* fixture;
    // The tree parameter is a handle taken by value, so what the call writes lands in the node the
    // caller holds. The int is the line number.
    std::function<void (juce::ValueTree, int)> apply;

    // The set names the widget by the name the tree holds followed by the
    // line number, so each call appends the number once more.
    bool appendsToTheName = false;
};

// The table is built on the first call and then lives until the program ends, so references to its
// rows stay valid after this function returns.
const std::vector<DefaultSet>& defaultSets()
{
    // Functions that need an extra argument are wrapped in lambdas that fix it, which gives each
    // row the same two-parameter signature. Rows without a third value keep appendsToTheName
    // false.
    static const std::vector<DefaultSet> sets {
        // Controls.
        { "setHSliderProperties", W::setHSliderProperties },
        { "setVSliderProperties", W::setVSliderProperties },
        { "setRSliderProperties", W::setRSliderProperties },
        { "setHRangeSliderProperties", W::setHRangeSliderProperties },
        { "setVRangeSliderProperties", W::setVRangeSliderProperties },
        { "setEncoderProperties", W::setEncoderProperties },
        { "setNumberSliderProperties", W::setNumberSliderProperties },
        { "setXYPadProperties", W::setXYPadProperties },
        { "setButtonProperties", W::setButtonProperties },
        { "setOptionButtonProperties", W::setOptionButtonProperties },
        { "setCheckBoxProperties", W::setCheckBoxProperties },
        // Launchers, lists, keyboards, texts, images and displays.
        { "setFileButtonProperties", W::setFileButtonProperties },
        { "setPresetButtonProperties", W::setPresetButtonProperties },
        { "setInfoButtonProperties", W::setInfoButtonProperties },
        { "setComboBoxProperties", W::setComboBoxProperties },
        { "setListBoxProperties", W::setListBoxProperties },
        { "setKeyboardProperties-keyboard", [] (juce::ValueTree t, int n) { W::setKeyboardProperties (t, n, false); } },
        { "setKeyboardProperties-display", [] (juce::ValueTree t, int n) { W::setKeyboardProperties (t, n, true); } },
        { "setLabelProperties", W::setLabelProperties },
        { "setImageProperties", W::setImageProperties },
        { "setGroupBoxProperties", W::setGroupBoxProperties },
        { "setPathProperties", W::setPathProperties },
        { "setTextEditorProperties", W::setTextEditorProperties },
        { "setMeterProperties-horizontal", [] (juce::ValueTree t, int n) { W::setMeterProperties (t, n, false); } },
        { "setMeterProperties-vertical", [] (juce::ValueTree t, int n) { W::setMeterProperties (t, n, true); } },
        { "setSignalDisplayProperties", W::setSignalDisplayProperties },
        { "setGenTableProperties", W::setGenTableProperties },
        { "setEventSequencerProperties", W::setEventSequencerProperties, true },
        // The sets the widget-line entry applies itself.
        { "setConsoleProperties", W::setConsoleProperties },
        { "setFormProperties", W::setFormProperties },
        { "setTextBoxProperties", W::setTextBoxProperties },
        { "setSoundfilerProperties", W::setSoundfilerProperties },
        { "setLineProperties", W::setLineProperties, true },
        { "setPortProperties-cvoutput", [] (juce::ValueTree t, int n) { W::setPortProperties (t, n, "cvoutput"); }, true },
        { "setPortProperties-cvinput", [] (juce::ValueTree t, int n) { W::setPortProperties (t, n, "cvinput"); }, true },
        { "setScrewProperties", W::setScrewProperties, true },
        { "setLightProperties", W::setLightProperties, true },
        { "setLoadButtonProperties", W::setLoadButtonProperties },
        { "setTableProperties", W::setTableProperties, true },
        { "setStepperProperties", W::setStepperProperties },
        { "setHostDataProperties-hostbpm", [] (juce::ValueTree t, int) { W::setHostDataProperties (t, "hostbpm"); } },
    };

    return sets;
}

// Starts from a tree without properties, so whatever it holds afterwards was written by the set.
// The type "temp" plays no part in the checks, which compare properties only.
juce::ValueTree freshTree (const DefaultSet& set, int lineNumber)
{
    juce::ValueTree tree ("temp");
    set.apply (tree, lineNumber);
    return tree;
}

// The lines of one section ("[identifiers]" or "[texts]") of the hand-kept
// list of identifier texts.
juce::StringArray identifierTexts (const juce::String& section)
{
    // Callers pass the section name without its brackets. If the file can't be read the result is
    // an empty list rather than an error, so callers have to notice that themselves.
    juce::StringArray lines, texts;
    lines.addLines (juce::File (VORRIST_TEST_FIXTURES "/identifierTexts.txt").loadFileAsString());
    bool inside = false;

    for (const auto& line : lines)
    {
        // Each line starting with '[' decides anew whether the wanted section is open, so the next
        // header closes it. With "texts" wanted, "[identifiers]" sets this to false and the lines
        // under it are skipped.
        if (line.startsWithChar ('['))
            inside = line == "[" + section + "]";
        else if (inside && line.isNotEmpty() && ! line.startsWithChar ('#'))
            texts.add (line);
    }

    return texts;
}
} // namespace

// The numbers cover a plain value, zero, a negative one and the smallest int, -2147483648, whose
// digits can't be had by negating it within int. The fixture reader puts the same number in place
// of "{line}", so -99 has to show up in the tree with its sign.
TEST (TypeDefaults, FreshTreesHoldTheirFixturesAtEveryLineNumber)
{
    // Names and channels made from the line number keep all its digits.
    for (const auto& set : defaultSets())
        for (const int lineNumber : { 12, 0, -99, std::numeric_limits<int>::min() })
            TypeDefaultsFixture::expectTreeMatches (freshTree (set, lineNumber), set.fixture, lineNumber);
}

TEST (TypeDefaults, ASecondCallLeavesTheTreeAsOneCallDoes)
{
    for (const auto& set : defaultSets())
    {
        SCOPED_TRACE (set.fixture);
        // Two separate trees are needed: a copied handle would share its node, and the second call
        // would then change both sides of the comparison.
        auto once = freshTree (set, 7);
        auto twice = freshTree (set, 7);
        set.apply (twice, 7);

        // On a fresh tree the first call appends to an empty name and gives "7", and the second
        // gives "77". Adding "7" to the single-call tree makes it the expected result. Replacing
        // the value keeps the property's position, which the comparison also checks.
        if (set.appendsToTheName)
            once.setProperty (ids::name, once[ids::name].toString() + "7", nullptr);

        TypeDefaultsFixture::expectIdenticalTrees (twice, once);
    }
}

TEST (TypeDefaults, TheSetsReplaceWhatTheTreeHeldBefore)
{
    for (const auto& set : defaultSets())
    {
        SCOPED_TRACE (set.fixture);

        // Roughly what the common defaults and an earlier line leave behind.
        juce::ValueTree tree ("temp");
        // The stale values differ in kind as well as content, for instance a double height and
        // arrays for channel and text. A set that writes one of these must therefore replace the
        // whole value and its kind, not merge into it.
        tree.setProperty ("automatable", 0, nullptr);
        tree.setProperty ("visible", 0, nullptr);
        tree.setProperty ("decimalplaces", 3, nullptr);
        tree.setProperty ("valuePrefix", "$", nullptr);
        tree.setProperty ("type", "stale", nullptr);
        // Sets that append need an empty name here to end up with the "7" their fixtures expect.
        // The others get a leftover name that they have to overwrite.
        tree.setProperty ("name", set.appendsToTheName ? "" : "stale7", nullptr);
        tree.setProperty ("channel", juce::Array<juce::var> { "old" }, nullptr);
        tree.setProperty ("height", 99.0, nullptr);
        tree.setProperty ("text", juce::Array<juce::var> { "a", "b", "c", "d" }, nullptr);
        tree.setProperty ("update", 0, nullptr);
        tree.setProperty ("presetIgnore", 0, nullptr);
        // A deep copy is required, because assigning the tree would only share the node and the
        // snapshot would change along with it.
        const auto before = tree.createCopy();

        set.apply (tree, 7);
        std::set<juce::String> written;

        // Looks properties up by name instead of by index: the stale ones keep their early
        // positions when overwritten, so the order here differs from the fixture's.
        for (const auto& expected : TypeDefaultsFixture::load (set.fixture, 7))
        {
            // A name the tree lacks reads as a void value, which differs in kind from each fixture
            // entry that isn't void itself.
            const auto& actual = tree[juce::Identifier (expected.name)];
            written.insert (expected.name);
            EXPECT_TRUE (sameKindAndValue (actual, expected.value))
                << expected.name << ": expected " << TypeDefaultsFixture::describe (expected.value) << ", got "
                << TypeDefaultsFixture::describe (actual);
        }

        // What the set does not write stays as it was.
        for (int i = 0; i < before.getNumProperties(); ++i)
        {
            const auto name = before.getPropertyName (i);

            // Names listed in the fixture were compared above, so only the remaining leftovers are
            // held against the snapshot.
            if (written.count (name.toString()) == 0)
            {
                EXPECT_TRUE (sameKindAndValue (tree[name], before[name])) << name.toString();
            }
        }
    }
}

TEST (TypeDefaults, TheSetsWriteIntoTheCallersTreeAndIgnoreAnInvalidOne)
{
    for (const auto& set : defaultSets())
    {
        // The tree is passed by value: the handle shares the caller's node.
        juce::ValueTree tree ("temp");
        set.apply (juce::ValueTree (tree), 5);
        // Counting through the original handle shows that the writes arrived. Had the call worked
        // on a deep copy, this tree would still have no properties.
        EXPECT_EQ (tree.getNumProperties(), static_cast<int> (TypeDefaultsFixture::load (set.fixture, 5).size())) << set.fixture;

        // Nothing to write into, and nothing that fails.
        set.apply (juce::ValueTree(), 5);
    }
}

TEST (TypeDefaults, WidenedConstantsKeepTheirExactBits)
{
    // The return type is spelled out because a deduced one would copy the row instead of referring
    // to the static table.
    const auto setNamed = [] (const std::string& fixture) -> const DefaultSet&
    {
        for (const auto& set : defaultSets())
            if (fixture == set.fixture)
                return set;

        // A misspelt fixture name in the table below throws, which gtest reports as a failed test,
        // so the row can't be skipped silently.
        throw std::invalid_argument ("no default set " + fixture);
    };

    // Values that started as floats stand beside plain doubles: trackerStart is 0.1f widened,
    // while trackerThickness of the same set is exactly 0.1. Writing the first row as std::tuple
    // gives the braced rows their element type.
    for (const auto& [fixture, property, stored] : { std::tuple { "setHSliderProperties", "trackerStart", 0.10000000149011612 },
                                                     { "setHSliderProperties", "trackerEnd", 0.8999999761581421 },
                                                     { "setHSliderProperties", "increment", 0.001 },
                                                     { "setHSliderProperties", "trackerThickness", 0.1 },
                                                     { "setRSliderProperties", "trackerInsideRadius", 0.699999988079071 },
                                                     { "setRSliderProperties", "markerEnd", 0.8999999761581421 },
                                                     { "setEncoderProperties", "trackerThickness", 0.05 },
                                                     { "setCheckBoxProperties", "corners", 3.0 } })
    {
        const auto tree = freshTree (setNamed (fixture), -99);
        // Checked before the conversion below, which would also turn an int 3 into 3.0 and hide a
        // wrong kind for corners.
        EXPECT_TRUE (tree[property].isDouble()) << fixture << " " << property;
        // Compares exactly, since 0.1 and 0.1f widened are only about 1.5e-9 apart and a tolerance
        // could accept one for the other.
        EXPECT_EQ (static_cast<double> (tree[property]), stored) << fixture << " " << property;
    }
}

TEST (TypeDefaults, EveryWrittenNameIsAKnownIdentifierText)
{
    auto known = identifierTexts ("identifiers");
    known.addArray (identifierTexts ("texts"));
    // Two sample names show that the list was read. With an empty list, each lookup below would
    // fail and bury the real cause.
    ASSERT_TRUE (known.contains ("trackerBackgroundColour") && known.contains ("updaterate"));

    for (const auto& set : defaultSets())
    {
        const auto tree = freshTree (set, 12);
        // Without this, a set that wrote nothing would pass, as the loop below would have no names
        // to check.
        ASSERT_GT (tree.getNumProperties(), 0) << set.fixture;

        for (int i = 0; i < tree.getNumProperties(); ++i)
            EXPECT_TRUE (known.contains (tree.getPropertyName (i).toString()))
                << set.fixture << " writes " << tree.getPropertyName (i).toString();
    }
}

TEST (TypeDefaults, TheIdentifierTableHoldsExactlyTheKnownTexts)
{
    // The hand-kept list against the shared header, entry for entry: an
    // identifier or text constant added, lost or misspelt in either shows.
    std::set<juce::String> identifiers, texts;

    // Splits the header's entries by kind, so a text listed under the wrong section shows up as a
    // difference in both comparisons.
    for (const auto& entry : IdentifierTableReader::entriesOf ("VorristIdentifierIds"))
        (entry.isIdentifier ? identifiers : texts).insert (entry.text);

    const auto listedIdentifiers = identifierTexts ("identifiers");
    const auto listedTexts = identifierTexts ("texts");

    // Building sets ignores the order of the lines, so the list may be arranged freely.
    EXPECT_EQ (identifiers, std::set<juce::String> (listedIdentifiers.begin(), listedIdentifiers.end()));
    EXPECT_EQ (texts, std::set<juce::String> (listedTexts.begin(), listedTexts.end()));
    // The set comparison also swallows repeated lines. Three listed lines with one repeated would
    // match a set of two, and only the count reveals it.
    EXPECT_EQ (static_cast<size_t> (listedIdentifiers.size()), identifiers.size()) << "a text listed twice";
}

//==============================================================================
namespace
{
// Goes through the entry for a whole widget line instead of calling one default set, so these
// tests also cover how a widget word picks its defaults.
juce::ValueTree treeFromLine (const juce::String& line, int lineNumber)
{
    juce::ValueTree tree ("temp");
    W::setWidgetState (tree, line, lineNumber);
    return tree;
}
} // namespace

TEST (TypeDefaults, SignalDisplayAndFftDisplayLinesGiveTheSameTree)
{
    const auto signal = treeFromLine ("signaldisplay", 5);
    const auto fft = treeFromLine ("fftdisplay", 5);

    TypeDefaultsFixture::expectIdenticalTrees (fft, signal);
    // Equal trees alone would not show which type was stored; this pins it to "signaldisplay" for
    // the "fftdisplay" word too.
    EXPECT_EQ (fft[ids::type].toString(), "signaldisplay");
}

TEST (TypeDefaults, PresetButtonLeavesItsFoldersAbsent)
{
    const auto tree = treeFromLine ("presetbutton", 4);

    // Asks for presence, because reading a value gives void both for an absent property and for
    // one stored as void.
    EXPECT_FALSE (tree.hasProperty (ids::userFolder));
    EXPECT_FALSE (tree.hasProperty (ids::factoryFolder));
    // The kind counts here: a bool true or a double 1.0 would not match the int 1.
    EXPECT_TRUE (sameKindAndValue (tree[ids::presetignore], 1));
}

TEST (TypeDefaults, LineNumberNamesBuildOnTheNameTheTreeHolds)
{
    juce::ValueTree tree ("temp");
    tree.setProperty (ids::name, "rack", nullptr);
    W::setScrewProperties (tree, 7);
    EXPECT_EQ (tree[ids::name].toString(), "rack7");

    // Sets that write their word first do not depend on it.
    W::setStepperProperties (tree, 7);
    // The tree still holds "rack7" from the call above, so a set that appended would have given
    // "rack77".
    EXPECT_EQ (tree[ids::name].toString(), "stepper7");
}
