// Per-type defaults of the launcher buttons, list widgets, keyboards, labels,
// images, group boxes, paths, text editors, meters, signal displays, function
// tables and the event sequencer.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <set>

#include "IdentifierTableReader.h"
#include "TypeDefaultsFixture.h"
#include "VorristWidgetData.h"

namespace
{
namespace ids = VorristIdentifierIds;
using DefaultsFunction = std::function<void (juce::ValueTree, int)>;

// Pairs the key of an expected table with the call that should produce it. The key also gives the
// test its name and picks out the event sequencer's exception, so renaming one means renaming it
// in all three places.
struct DefaultsCase
{
    const char* fixture;
    DefaultsFunction apply;
};

const std::vector<DefaultsCase>& allCases()
{
    using W = VorristWidgetData;
    // Built on the first call and kept for the whole run. The lambdas fix the third argument of
    // the keyboard and meter functions, since DefaultsFunction passes only a tree and a number;
    // the part after the hyphen tells the two variants' tables apart.
    static const std::vector<DefaultsCase> cases {
        { "setFileButtonProperties", W::setFileButtonProperties },
        { "setPresetButtonProperties", W::setPresetButtonProperties },
        { "setInfoButtonProperties", W::setInfoButtonProperties },
        { "setComboBoxProperties", W::setComboBoxProperties },
        { "setListBoxProperties", W::setListBoxProperties },
        { "setKeyboardProperties-keyboard", [] (juce::ValueTree t, int id) { W::setKeyboardProperties (t, id, false); } },
        { "setKeyboardProperties-display", [] (juce::ValueTree t, int id) { W::setKeyboardProperties (t, id, true); } },
        { "setLabelProperties", W::setLabelProperties },
        { "setImageProperties", W::setImageProperties },
        { "setGroupBoxProperties", W::setGroupBoxProperties },
        { "setPathProperties", W::setPathProperties },
        { "setTextEditorProperties", W::setTextEditorProperties },
        { "setMeterProperties-horizontal", [] (juce::ValueTree t, int id) { W::setMeterProperties (t, id, false); } },
        { "setMeterProperties-vertical", [] (juce::ValueTree t, int id) { W::setMeterProperties (t, id, true); } },
        { "setSignalDisplayProperties", W::setSignalDisplayProperties },
        { "setGenTableProperties", W::setGenTableProperties },
        { "setEventSequencerProperties", W::setEventSequencerProperties },
    };
    return cases;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DefaultsCase. Without it a failure would print the struct's raw bytes.
void PrintTo (const DefaultsCase& c, std::ostream* os) { *os << c.fixture; }

class DisplayAndTextDefaults : public ::testing::TestWithParam<DefaultsCase>
{
};

// GoogleTest accepts only letters, digits and underscores in a parameter name, so
// "setMeterProperties-vertical" becomes "setMeterProperties_vertical". Names must also stay unique
// within the suite.
std::string caseName (const ::testing::TestParamInfo<DefaultsCase>& info)
{
    return juce::String (info.param.fixture).replace ("-", "_").toStdString();
}
} // namespace

TEST_P (DisplayAndTextDefaults, WritesItsTableInOrderWithExactKindsAndValues)
{
    // A positive, a zero and a negative number, because the line number becomes part of the
    // generated names.
    for (const int lineNumber : { 12, 0, -99 })
    {
        // A fresh tree for each number keeps properties of the last round from hiding one that was
        // not written. ValueTree is a handle to shared data, so what the function writes to its
        // by-value copy shows up here.
        juce::ValueTree tree ("temp");
        GetParam().apply (tree, lineNumber);
        TypeDefaultsFixture::expectTreeMatches (tree, GetParam().fixture, lineNumber);
    }
}

TEST_P (DisplayAndTextDefaults, SecondCallLeavesTheTreeAsTheFirstLeftIt)
{
    juce::ValueTree once ("temp"), twice ("temp");
    GetParam().apply (once, 7);
    GetParam().apply (twice, 7);
    GetParam().apply (twice, 7);

    // The event sequencer never writes a bare name, so each call appends the
    // line number once more; everything else stays as it was.
    if (juce::String (GetParam().fixture) == "setEventSequencerProperties")
    {
        EXPECT_EQ (twice[ids::name].toString(), "77");
        // Brings the single-call tree to the one accepted difference, so that the comparison below
        // still covers every other property.
        once.setProperty (ids::name, "77", nullptr);
    }

    TypeDefaultsFixture::expectIdenticalTrees (twice, once);
}

TEST_P (DisplayAndTextDefaults, InvalidTreeIsLeftAlone)
{
    // A default-constructed ValueTree refers to no data at all; the function must neither fail on
    // it nor turn it into a real tree.
    juce::ValueTree invalid;
    GetParam().apply (invalid, 3);
    EXPECT_FALSE (invalid.isValid());
}

TEST_P (DisplayAndTextDefaults, EveryWrittenNameIsInTheIdentifierTables)
{
    // Static, so the tables are read once although this body runs for each case.
    static const auto knownNames = []
    {
        const auto names = IdentifierTableReader::propertyNames();
        return std::set<juce::String> (names.begin(), names.end());
    }();

    ASSERT_TRUE (knownNames.count ("channel") == 1 && knownNames.count ("updaterate") == 1);

    juce::ValueTree tree ("temp");
    GetParam().apply (tree, 1);
    // An empty tree would pass the loop below without checking anything.
    ASSERT_GT (tree.getNumProperties(), 0);

    for (int i = 0; i < tree.getNumProperties(); ++i)
        EXPECT_EQ (knownNames.count (tree.getPropertyName (i).toString()), 1u) << tree.getPropertyName (i).toString();
}

INSTANTIATE_TEST_SUITE_P (EachFunction, DisplayAndTextDefaults, ::testing::ValuesIn (allCases()), caseName);

//==============================================================================
namespace
{
// Goes through setWidgetState, so the choice of defaults by the line's first word is tested too,
// not just the defaults function.
juce::ValueTree treeFromLine (const juce::String& line, int lineNumber)
{
    juce::ValueTree tree ("temp");
    VorristWidgetData::setWidgetState (tree, line, lineNumber);
    return tree;
}
} // namespace

TEST (DisplayAndTextDefaultsIdentity, SignalDisplayAndFftDisplayLinesGiveTheSameTree)
{
    const auto signal = treeFromLine ("signaldisplay", 5);
    const auto fft = treeFromLine ("fftdisplay", 5);

    TypeDefaultsFixture::expectIdenticalTrees (fft, signal);
    EXPECT_EQ (fft[ids::type].toString(), "signaldisplay");
}

TEST (DisplayAndTextDefaultsIdentity, ExtremeLineNumbersKeepAllTheirDigits)
{
    // The lowest int has no positive counterpart in an int, so code that negates it before
    // printing would go wrong. The meter's channel is its name with the number added a second
    // time, while the sequencer, having no name yet, gets the number alone.
    const int lowest = std::numeric_limits<int>::min();
    juce::ValueTree meter ("temp"), sequencer ("temp");
    VorristWidgetData::setMeterProperties (meter, lowest, true);
    VorristWidgetData::setEventSequencerProperties (sequencer, lowest);

    EXPECT_EQ (meter[ids::name].toString(), "vmeter-2147483648");
    EXPECT_EQ (meter[ids::channel].toString(), "vmeter-2147483648-2147483648");
    EXPECT_EQ (sequencer[ids::name].toString(), "-2147483648");
}

TEST (DisplayAndTextDefaultsIdentity, PresetButtonLeavesItsFoldersAbsent)
{
    const auto tree = treeFromLine ("presetbutton", 4);

    // Asks for presence, not value: reading an absent property gives a void var, whose text is
    // empty just like that of a property set to "".
    EXPECT_FALSE (tree.hasProperty (ids::userFolder));
    EXPECT_FALSE (tree.hasProperty (ids::factoryFolder));
    EXPECT_TRUE (TypeDefaultsFixture::sameKindAndValue (tree[ids::presetignore], 1));
}
