// The widget-line entry: common defaults, the type word, the one default set
// each type word gets, and the line's own items on top.

#include <gtest/gtest.h>

#include "TypeDefaultsFixture.h"
#include "WidgetData.h"
#include "WidgetLineTestHelpers.h"

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;
using TypeDefaultsFixture::sameKindAndValue;

// The tree starts out empty, so whatever it holds afterwards was put there by the entry itself.
juce::ValueTree entryTree (const juce::String& line, int lineNumber)
{
    juce::ValueTree tree ("widget");
    W::setWidgetState (tree, line, lineNumber);
    return tree;
}

// Writes a fixture's rows in order; a property already present keeps its place.
void applyFixture (juce::ValueTree& tree, const juce::String& fixture, int lineNumber)
{
    // The line number goes into the loading because some defaults contain it, such as the name
    // csoundoutput12.
    for (const auto& row : TypeDefaultsFixture::load (fixture, lineNumber))
        tree.setProperty (juce::Identifier (row.name), row.value, nullptr);
}

// What a line holding only `word` should leave: the common defaults, the word
// as `type`, the empty `widgetArray`, then the word's default set (or `type`
// written again when it has none).
juce::ValueTree expectedTree (const juce::String& word, const char* setFixture, int lineNumber)
{
    juce::ValueTree tree ("expected");
    applyFixture (tree, "commonDefaults", lineNumber);
    // The word is written before its set, so a set that carries its own type wins. That is how
    // fftdisplay ends as signaldisplay and sourcebutton as loadbutton.
    tree.setProperty (ids::type, word, nullptr);
    tree.setProperty (ids::widgetarray, "", nullptr);

    if (setFixture != nullptr)
        applyFixture (tree, setFixture, lineNumber);

    return tree;
}

// One row ties a type word to the fixture that lists its defaults.
struct ChainEntry
{
    const char* word;
    const char* fixture; // the default set the word must get
};

// Some words share a fixture, like signaldisplay and fftdisplay. Others have one each for two
// variants of the same set, like hmeter and vmeter. A type word that gains defaults needs a row
// here and a fixture, and must leave the list of words without defaults further down.
const ChainEntry chain[] {
    { "hslider", "setHSliderProperties" },
    { "vslider", "setVSliderProperties" },
    { "rslider", "setRSliderProperties" },
    { "groupbox", "setGroupBoxProperties" },
    { "csoundoutput", "setConsoleProperties" },
    { "keyboard", "setKeyboardProperties-keyboard" },
    { "keyboarddisplay", "setKeyboardProperties-display" },
    { "form", "setFormProperties" },
    { "textbox", "setTextBoxProperties" },
    { "checkbox", "setCheckBoxProperties" },
    { "nslider", "setNumberSliderProperties" },
    { "combobox", "setComboBoxProperties" },
    { "label", "setLabelProperties" },
    { "listbox", "setListBoxProperties" },
    { "texteditor", "setTextEditorProperties" },
    { "image", "setImageProperties" },
    { "encoder", "setEncoderProperties" },
    { "hmeter", "setMeterProperties-horizontal" },
    { "path", "setPathProperties" },
    { "vmeter", "setMeterProperties-vertical" },
    { "button", "setButtonProperties" },
    { "optionbutton", "setOptionButtonProperties" },
    { "soundfiler", "setSoundfilerProperties" },
    { "filebutton", "setFileButtonProperties" },
    { "infobutton", "setInfoButtonProperties" },
    { "presetbutton", "setPresetButtonProperties" },
    { "line", "setLineProperties" },
    { "cvoutput", "setPortProperties-cvoutput" },
    { "cvinput", "setPortProperties-cvinput" },
    { "screw", "setScrewProperties" },
    { "light", "setLightProperties" },
    { "sourcebutton", "setLoadButtonProperties" },
    { "loadbutton", "setLoadButtonProperties" },
    { "signaldisplay", "setSignalDisplayProperties" },
    { "fftdisplay", "setSignalDisplayProperties" },
    { "xypad", "setXYPadProperties" },
    { "gentable", "setGenTableProperties" },
    { "hrange", "setHRangeSliderProperties" },
    { "vrange", "setVRangeSliderProperties" },
    { "eventsequencer", "setEventSequencerProperties" },
    { "table", "setTableProperties" },
    { "stepper", "setStepperProperties" },
    { "hostbpm", "setHostDataProperties-hostbpm" },
};
} // namespace

TEST (WidgetLineEntry, EmptyLineGivesTheCommonDefaultsAlone)
{
    // An ordinary line number, zero and a negative one: none of them may be treated as missing or
    // change which defaults are set.
    for (const int lineNumber : { 12, 0, -99 })
    {
        SCOPED_TRACE (lineNumber);
        juce::ValueTree expected ("expected");
        applyFixture (expected, "commonDefaults", lineNumber);
        expected.setProperty (ids::widgetarray, "", nullptr);
        expected.setProperty (ids::type, "", nullptr);

        TypeDefaultsFixture::expectIdenticalTrees (entryTree ("", lineNumber), expected);
    }

    // -99 is also the default surrogate line number.
    const auto tree = entryTree ("", -99);
    EXPECT_TRUE (sameKindAndValue (tree[ids::linenumber], -99));
    EXPECT_TRUE (sameKindAndValue (tree[ids::surrogatelinenumber], -99));
}

TEST (WidgetLineEntry, EachTypeWordGetsExactlyItsDefaultSet)
{
    // The comparison covers the whole tree, so a default too many fails just like one that is
    // missing. The trace names the word and line number, which the helper's own messages could not
    // tell.
    for (const auto& entry : chain)
    {
        for (const int lineNumber : { 12, 0, -99 })
        {
            SCOPED_TRACE (std::string (entry.word) + " at line number " + std::to_string (lineNumber));
            TypeDefaultsFixture::expectIdenticalTrees (entryTree (entry.word, lineNumber),
                                                       expectedTree (entry.word, entry.fixture, lineNumber));
        }
    }
}

TEST (WidgetLineEntry, HostWordsAreTheirOwnNameAndType)
{
    for (const auto* word : { "hostbpm", "hostppqpos", "hostplaying", "hostrecording", "hosttime" })
    {
        SCOPED_TRACE (word);
        // No fixture is passed, so the expectation is the common defaults with the word as both
        // type and name. For hostbpm this has to agree with its fixture in the table above, since
        // both tests look at the same tree.
        auto expected = expectedTree (word, nullptr, 3);
        expected.setProperty (ids::name, word, nullptr);

        TypeDefaultsFixture::expectIdenticalTrees (entryTree (word, 3), expected);
        // Another line number gives the same name: a host word is not numbered the way
        // csoundoutput12 is.
        EXPECT_EQ (entryTree (word, 4)[ids::name].toString(), word);
    }

    const auto tree = entryTree ("hostbpm", 9);
    // These properties must be absent, not merely empty. The soundfiler further down shows the
    // other case, a channel that is present but empty.
    for (const auto& absent : { ids::top, ids::left, ids::width, ids::height, ids::channel, ids::identchannel })
        EXPECT_FALSE (tree.hasProperty (absent)) << absent.toString();
}

TEST (WidgetLineEntry, WordsOutsideTheChainGetNoTypeDefaults)
{
    // Type words without defaults, other letter cases, and words that only
    // look like type words.
    for (const auto* word : { "directorylist", "hslider2", "hslider3", "json", "oscserver", "popupmenu", "vslider2", "vslider3",
                              "HSlider", "Form", "STEPPER", "hostBpm", "sliders", "hsliderx" })
    {
        SCOPED_TRACE (word);
        TypeDefaultsFixture::expectIdenticalTrees (entryTree (word, 5), expectedTree (word, nullptr, 5));
    }
}

TEST (WidgetLineEntry, TheTypeWordEndsAtTheFirstBlank)
{
    // A leading blank gives an empty first token.
    {
        juce::ValueTree expected ("expected");
        applyFixture (expected, "commonDefaults", 2);
        expected.setProperty (ids::type, "", nullptr);
        expected.setProperty (ids::widgetarray, "", nullptr);
        // The word after the blank is not taken as the type, so no slider defaults appear and the
        // tree equals that of an empty line.
        TypeDefaultsFixture::expectIdenticalTrees (entryTree (" hslider", 2), expected);
    }

    // A tab is no separator: the word runs on into the first item.
    const auto tabbed = entryTree ("hslider\tcaption(\"a\") visible(0)", 2);
    EXPECT_EQ (tabbed[ids::type].toString(), "hslider\tcaption(\"a\")");
    EXPECT_FALSE (tabbed.hasProperty (ids::kind));
    EXPECT_FALSE (tabbed.hasProperty (ids::channel));

    // A quoted blank does not end the word.
    EXPECT_EQ (entryTree ("\"my slider\" visible(0)", 2)[ids::type].toString(), "\"my slider\"");
}

TEST (WidgetLineEntry, LineItemsOverrideBothLayersOfDefaults)
{
    using WidgetLineTest::describe;

    // In these texts d marks a double, i an integer, and quotes mark a string. Numbers read from
    // the line are doubles, while untouched defaults keep their own kind: size gives d300 and
    // d200, but top is still i10.
    const auto form = entryTree ("form size(300, 200) caption(\"Synth\")", 4);
    EXPECT_EQ (describe (form[ids::width]), "d300");
    EXPECT_EQ (describe (form[ids::height]), "d200");
    EXPECT_EQ (describe (form[ids::top]), "i10");
    EXPECT_EQ (describe (form[ids::name]), "'form'");
    EXPECT_EQ (describe (form[ids::type]), "'form'");
    EXPECT_EQ (describe (form[ids::channel]), "'form'");
    EXPECT_EQ (describe (form[ids::caption]), "'Synth'");
    EXPECT_EQ (describe (form[ids::guirefresh]), "i128");
    // This is 0.15 held as a float and then widened to a double, so the digits after it are
    // expected and rounding them away would change the stored value.
    EXPECT_EQ (describe (form[ids::titlebargradient]), "d0.15000000596046448");
    EXPECT_EQ (describe (form[ids::fontcolour]), "''");

    const auto console = entryTree ("csoundoutput bounds(0, 0, 300, 100)", 12);
    // Name and channel are the type word followed by the line number, here 12, so two such lines
    // in one document do not collide.
    EXPECT_EQ (describe (console[ids::name]), "'csoundoutput12'");
    EXPECT_EQ (describe (console[ids::channel]), "'csoundoutput12'");
    EXPECT_EQ (describe (console[ids::text]), "'Csound output'");
    EXPECT_EQ (describe (console[ids::automatable]), "d0");
    EXPECT_EQ (describe (console[ids::width]), "d300");
    EXPECT_EQ (W::getStringProp (console, ids::channel), "csoundoutput12");

    const auto soundfiler = entryTree ("soundfiler", 12);
    // Both checks are needed: the first shows that the property is there, the second that it is
    // empty.
    EXPECT_TRUE (soundfiler.hasProperty (ids::channel));
    EXPECT_EQ (W::getStringProp (soundfiler, ids::channel), "");

    const auto named = entryTree ("soundfiler channel(\"pos\")", 12);
    // A channel from the line is stored as a list, even when there is only one, and the name takes
    // that channel's text.
    EXPECT_EQ (describe (named[ids::channel]), "['pos']");
    EXPECT_EQ (describe (named[ids::name]), "'pos'");

    EXPECT_EQ (describe (entryTree ("light colour(255, 0, 0)", 7)[ids::colour]), "'ffff0000'");
    EXPECT_EQ (describe (entryTree ("line lineThickness(2)", 7)[ids::linethickness]), "d2");
    // A screw is named by the bare line number, whereas a line has its word in front of it. A
    // negative number goes in with its sign, giving 'line-99'.
    EXPECT_EQ (describe (entryTree ("screw", -99)[ids::name]), "'-99'");
    EXPECT_EQ (describe (entryTree ("line", -99)[ids::channel]), "'line-99'");
    EXPECT_EQ (describe (entryTree ("hslider visible(0) manufacturer(\"Other\")", 1)[ids::manufacturer]), "'Other'");
    // The line's items come after the default set, so a type item replaces the type word that
    // chose the set.
    EXPECT_EQ (describe (entryTree ("hslider type(\"knob\")", 1)[ids::type]), "'knob'");
    EXPECT_EQ (describe (entryTree ("fftdisplay", 1)[ids::type]), "'signaldisplay'");
}

TEST (WidgetLineEntry, FunctionTableAmplitudeRangeUpdatesTheDefaultsElementByElement)
{
    using WidgetLineTest::describe;

    // The default is the list -1, 1, -1, 0.01. The three values given replace the first three
    // places and become doubles, and the fourth keeps 0.01. The four single properties must follow
    // the list, because they hold the same values once more.
    const auto tree = entryTree ("gentable bounds(0, 0, 200, 100) ampRange(-1, 1, 1)", 8);
    EXPECT_EQ (describe (tree[ids::amprange]), "[d-1, d1, d1, d0.01]");
    EXPECT_EQ (describe (tree[ids::amprange_min]), "d-1");
    EXPECT_EQ (describe (tree[ids::amprange_max]), "d1");
    EXPECT_EQ (describe (tree[ids::amprange_tablenumber]), "d1");
    EXPECT_EQ (describe (tree[ids::amprange_quantise]), "d0.01");

    // Two values are too few and change nothing. The integer kinds prove that the defaults were
    // left alone, since a value taken from the line would show as a double.
    const auto tooShort = entryTree ("gentable ampRange(0, 1)", 8);
    EXPECT_EQ (describe (tooShort[ids::amprange]), "[i-1, i1, i-1, d0.01]");
    EXPECT_EQ (describe (tooShort[ids::amprange_min]), "i-1");
}

TEST (WidgetLineEntry, SourceAndLoadButtonLinesGiveTheSameTree)
{
    // The whole trees are compared, so nothing that remains can tell which of the two words was on
    // the line.
    TypeDefaultsFixture::expectIdenticalTrees (entryTree ("sourcebutton", 6), entryTree ("loadbutton", 6));
    EXPECT_EQ (entryTree ("sourcebutton", 6)[ids::type].toString(), "loadbutton");
}

TEST (WidgetLineEntry, TheTreeIsFilledNotCleared)
{
    juce::ValueTree tree ("widget");
    // A property the entry knows nothing about must survive, and in its first place.
    tree.setProperty ("custom", 5, nullptr);
    tree.setProperty (ids::visible, 0.0, nullptr);
    W::setWidgetState (tree, "hslider", 1);

    EXPECT_EQ (tree.getPropertyName (0).toString(), "custom");
    EXPECT_EQ (tree.getPropertyName (1), ids::visible);
    // The 0 set beforehand gives way to the default 1, though the property keeps its place.
    // Defaults overwrite what a tree already holds, so a value meant to last has to stand on the
    // line or be set afterwards.
    EXPECT_TRUE (sameKindAndValue (tree[ids::visible], 1));

    // An invalid tree takes nothing, and nothing fails.
    W::setWidgetState (juce::ValueTree(), "hslider bounds(0, 0, 10, 10)", 1);
}
