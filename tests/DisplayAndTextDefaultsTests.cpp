// Per-type defaults of the launcher buttons, list widgets, keyboards, labels,
// images, group boxes, paths, text editors, meters, signal displays, function
// tables and the event sequencer.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <set>

#include "IdentifierTableReader.h"
#include "TypeDefaultsFixture.h"
#include "VorristWidgetData.h"

namespace
{
namespace ids = VorristIdentifierIds;
using DefaultsFunction = std::function<void (juce::ValueTree, int)>;

struct DefaultsCase
{
    const char* fixture;
    DefaultsFunction apply;
};

const std::vector<DefaultsCase>& allCases()
{
    using W = VorristWidgetData;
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

void PrintTo (const DefaultsCase& c, std::ostream* os) { *os << c.fixture; }

class DisplayAndTextDefaults : public ::testing::TestWithParam<DefaultsCase>
{
};

std::string caseName (const ::testing::TestParamInfo<DefaultsCase>& info)
{
    return juce::String (info.param.fixture).replace ("-", "_").toStdString();
}
} // namespace

TEST_P (DisplayAndTextDefaults, WritesItsTableInOrderWithExactKindsAndValues)
{
    for (const int lineNumber : { 12, 0, -99 })
    {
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
        once.setProperty (ids::name, "77", nullptr);
    }

    TypeDefaultsFixture::expectIdenticalTrees (twice, once);
}

TEST_P (DisplayAndTextDefaults, InvalidTreeIsLeftAlone)
{
    juce::ValueTree invalid;
    GetParam().apply (invalid, 3);
    EXPECT_FALSE (invalid.isValid());
}

TEST_P (DisplayAndTextDefaults, EveryWrittenNameIsInTheIdentifierTables)
{
    static const auto knownNames = []
    {
        const auto names = IdentifierTableReader::propertyNames();
        return std::set<juce::String> (names.begin(), names.end());
    }();

    ASSERT_TRUE (knownNames.count ("channel") == 1 && knownNames.count ("updaterate") == 1);

    juce::ValueTree tree ("temp");
    GetParam().apply (tree, 1);
    ASSERT_GT (tree.getNumProperties(), 0);

    for (int i = 0; i < tree.getNumProperties(); ++i)
        EXPECT_EQ (knownNames.count (tree.getPropertyName (i).toString()), 1u) << tree.getPropertyName (i).toString();
}

INSTANTIATE_TEST_SUITE_P (EachFunction, DisplayAndTextDefaults, ::testing::ValuesIn (allCases()), caseName);

//==============================================================================
namespace
{
// The type words handled here and the call the widget-line entry makes for
// each of them.
void applyDefaultsFor (const juce::String& word, juce::ValueTree tree, int lineNumber)
{
    using W = VorristWidgetData;

    if (word == "groupbox") W::setGroupBoxProperties (tree, lineNumber);
    else if (word == "keyboard" || word == "keyboarddisplay") W::setKeyboardProperties (tree, lineNumber, word != "keyboard");
    else if (word == "combobox") W::setComboBoxProperties (tree, lineNumber);
    else if (word == "label") W::setLabelProperties (tree, lineNumber);
    else if (word == "listbox") W::setListBoxProperties (tree, lineNumber);
    else if (word == "texteditor") W::setTextEditorProperties (tree, lineNumber);
    else if (word == "image") W::setImageProperties (tree, lineNumber);
    else if (word == "hmeter") W::setMeterProperties (tree, lineNumber, false);
    else if (word == "path") W::setPathProperties (tree, lineNumber);
    else if (word == "vmeter") W::setMeterProperties (tree, lineNumber, true);
    else if (word == "filebutton") W::setFileButtonProperties (tree, lineNumber);
    else if (word == "infobutton") W::setInfoButtonProperties (tree, lineNumber);
    else if (word == "presetbutton") W::setPresetButtonProperties (tree, lineNumber);
    else if (word == "signaldisplay" || word == "fftdisplay") W::setSignalDisplayProperties (tree, lineNumber);
    else if (word == "gentable") W::setGenTableProperties (tree, lineNumber);
    else if (word == "eventsequencer") W::setEventSequencerProperties (tree, lineNumber);
    else ADD_FAILURE() << "no defaults for " << word;
}

enum class Channel { array, string, absent };

struct IdentityRow
{
    const char* word;
    int width, height;
    const char* name;     // "{line}" stands for the line number
    const char* type;
    Channel channelShape;
    const char* channel;
    const char* channelType; // nullptr: not written
    bool writesIdentChannel;
    std::optional<double> automatable; // empty: the common default stays
};

const IdentityRow identityRows[] {
    { "filebutton", 80, 40, "filebutton{line}", "filebutton", Channel::array, "filebutton{line}", "string", true, {} },
    { "presetbutton", 80, 40, "presetbutton{line}", "presetbutton", Channel::array, "presetbutton{line}", "string", true, {} },
    { "infobutton", 80, 40, "infobutton{line}", "infobutton", Channel::string, "infobutton{line}", "number", true, 0.0 },
    { "combobox", 80, 20, "combobox{line}", "combobox", Channel::array, "combo{line}", "number", true, 1.0 },
    { "listbox", 180, 60, "listbox{line}", "listbox", Channel::array, "listbox{line}", "number", true, {} },
    { "keyboard", 400, 100, "keyboard{line}", "keyboard", Channel::string, "keyboard{line}", "number", false, 0.0 },
    { "keyboarddisplay", 400, 100, "keyboarddisplay{line}", "keyboarddisplay", Channel::string, "keyboarddisplay{line}", "number", false, 0.0 },
    { "label", 80, 16, "label{line}", "label", Channel::string, "label{line}", "number", true, 0.0 },
    { "image", 160, 120, "image{line}", "image", Channel::string, "image{line}", "number", true, 0.0 },
    { "groupbox", 180, 122, "groupbox{line}", "groupbox", Channel::string, "groupbox{line}", "number", true, 0.0 },
    { "path", 100, 30, "path{line}", "path", Channel::string, "Path{line}", nullptr, false, 0.0 },
    { "texteditor", 100, 30, "texteditor{line}", "texteditor", Channel::string, "texteditor{line}", "string", true, 0.0 },
    { "hmeter", 80, 16, "hmeter{line}", "hmeter", Channel::string, "hmeter{line}{line}", "number", true, 0.0 },
    { "vmeter", 80, 16, "vmeter{line}", "vmeter", Channel::string, "vmeter{line}{line}", "number", true, 0.0 },
    { "signaldisplay", 260, 100, "signaldisplay{line}", "signaldisplay", Channel::string, "signaldisplay{line}", "number", true, 0.0 },
    { "fftdisplay", 260, 100, "signaldisplay{line}", "signaldisplay", Channel::string, "signaldisplay{line}", "number", true, 0.0 },
    { "gentable", 300, 200, "gentable{line}", "gentable", Channel::string, "gentable{line}", "number", true, {} },
    { "eventsequencer", 160, 2, "{line}", "eventsequencer", Channel::absent, "", "number", true, {} },
};

// What the widget-line entry has written before it calls a default function:
// the common defaults these functions meet, then the type word.
juce::ValueTree treeAsTheLineEntryHandsItOver (const juce::String& word)
{
    juce::ValueTree tree ("temp");
    tree.setProperty (ids::automatable, 0, nullptr);
    tree.setProperty (ids::update, 0, nullptr);
    tree.setProperty (ids::presetignore, 0, nullptr);
    tree.setProperty (ids::visible, 0, nullptr);
    tree.setProperty (ids::decimalplaces, 0, nullptr);
    tree.setProperty (ids::valueprefix, "", nullptr);
    tree.setProperty (ids::valuepostfix, "", nullptr);
    tree.setProperty (ids::type, word, nullptr);
    return tree;
}
} // namespace

TEST (DisplayAndTextDefaultsIdentity, EveryTypeWordGetsItsIdentityBlock)
{
    for (const auto& row : identityRows)
    {
        for (const int lineNumber : { 12, 0, -99 })
        {
            SCOPED_TRACE (std::string (row.word) + " at line number " + std::to_string (lineNumber));
            const auto numbered = [lineNumber] (const char* pattern) { return juce::String (pattern).replace ("{line}", juce::String (lineNumber)); };

            auto tree = treeAsTheLineEntryHandsItOver (row.word);
            applyDefaultsFor (row.word, tree, lineNumber);

            EXPECT_TRUE (TypeDefaultsFixture::sameKindAndValue (tree[ids::top], 10));
            EXPECT_TRUE (TypeDefaultsFixture::sameKindAndValue (tree[ids::left], 10));
            EXPECT_TRUE (TypeDefaultsFixture::sameKindAndValue (tree[ids::width], row.width));
            EXPECT_TRUE (TypeDefaultsFixture::sameKindAndValue (tree[ids::height], row.height));
            EXPECT_TRUE (TypeDefaultsFixture::sameKindAndValue (tree[ids::name], numbered (row.name)))
                << TypeDefaultsFixture::describe (tree[ids::name]);
            EXPECT_TRUE (TypeDefaultsFixture::sameKindAndValue (tree[ids::type], juce::String (row.type)))
                << TypeDefaultsFixture::describe (tree[ids::type]);
            EXPECT_TRUE (TypeDefaultsFixture::sameKindAndValue (tree[ids::visible], 1));

            const auto& channel = tree[ids::channel];
            switch (row.channelShape)
            {
                case Channel::array:
                    ASSERT_TRUE (channel.isArray()) << TypeDefaultsFixture::describe (channel);
                    ASSERT_EQ (channel.size(), 1);
                    EXPECT_TRUE (TypeDefaultsFixture::sameKindAndValue (channel[0], numbered (row.channel)));
                    break;
                case Channel::string:
                    EXPECT_TRUE (TypeDefaultsFixture::sameKindAndValue (channel, numbered (row.channel)))
                        << TypeDefaultsFixture::describe (channel);
                    break;
                case Channel::absent:
                    EXPECT_FALSE (tree.hasProperty (ids::channel));
                    break;
            }

            if (row.channelType != nullptr)
                EXPECT_TRUE (TypeDefaultsFixture::sameKindAndValue (tree[ids::channeltype], juce::String (row.channelType)));
            else
                EXPECT_FALSE (tree.hasProperty (ids::channeltype));

            if (row.writesIdentChannel)
                EXPECT_TRUE (TypeDefaultsFixture::sameKindAndValue (tree[ids::identchannel], juce::String()));
            else
                EXPECT_FALSE (tree.hasProperty (ids::identchannel));

            // Not written: the integer 0 of the common defaults stays.
            const juce::var expectedAutomatable = row.automatable ? juce::var (*row.automatable) : juce::var (0);
            EXPECT_TRUE (TypeDefaultsFixture::sameKindAndValue (tree[ids::automatable], expectedAutomatable))
                << TypeDefaultsFixture::describe (tree[ids::automatable]);
        }
    }
}

TEST (DisplayAndTextDefaultsIdentity, SignalDisplayAndFftDisplayLinesGiveTheSameTree)
{
    auto signal = treeAsTheLineEntryHandsItOver ("signaldisplay");
    auto fft = treeAsTheLineEntryHandsItOver ("fftdisplay");
    applyDefaultsFor ("signaldisplay", signal, 5);
    applyDefaultsFor ("fftdisplay", fft, 5);

    TypeDefaultsFixture::expectIdenticalTrees (fft, signal);
    EXPECT_EQ (fft[ids::type].toString(), "signaldisplay");
}

TEST (DisplayAndTextDefaultsIdentity, ExtremeLineNumbersKeepAllTheirDigits)
{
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
    auto tree = treeAsTheLineEntryHandsItOver ("presetbutton");
    VorristWidgetData::setPresetButtonProperties (tree, 4);

    EXPECT_FALSE (tree.hasProperty (ids::userFolder));
    EXPECT_FALSE (tree.hasProperty (ids::factoryFolder));
    EXPECT_TRUE (TypeDefaultsFixture::sameKindAndValue (tree[ids::presetignore], 1));
}
