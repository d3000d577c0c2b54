/*
 * Runs each control type's defaults function on small value trees and checks what it leaves there.
 * A constant table pairs each function with the size, type word and channel prefixes expected of
 * it, and every test but the one on exact constants loops over that table, so a new row is covered
 * without further code. Expected values come either from the fixture, asked by function name and
 * line number, or from literals in the tests. Trees are made anew for each check, so the tests
 * share nothing but the table and can run in any order.
 */
#include "IdentifierTableReader.h"
#include "TypeDefaultsFixture.h"
#include "VorristWidgetData.h"

#include <limits>
#include <stdexcept>
#include <tuple>
#include <string>
#include <vector>

namespace
{
using DefaultsFunction = void (*) (juce::ValueTree, int);

// One row of expectations. A row uses one of two channel forms: with plainChannelPrefix null, the
// channel must be an array with one element per prefix; otherwise it must be a plain string and
// channelPrefixes goes unread, as for the option button, which leaves it empty.
struct ControlType
{
    const char* function; // also the fixture's name
    DefaultsFunction apply;
    const char* typeWord;
    int width, height;
    std::vector<const char*> channelPrefixes; // array channel, one element per prefix
    const char* plainChannelPrefix;            // plain string channel, or nullptr
};

const std::vector<ControlType>& controlTypes()
{
    // Built on the first call and kept until the program ends, so the references that typeNamed
    // hands out stay valid.
    static const std::vector<ControlType> types {
        { "setHSliderProperties", &VorristWidgetData::setHSliderProperties, "hslider", 150, 50, { "hslider" }, nullptr },
        { "setVSliderProperties", &VorristWidgetData::setVSliderProperties, "vslider", 50, 150, { "vslider" }, nullptr },
        { "setRSliderProperties", &VorristWidgetData::setRSliderProperties, "rslider", 60, 60, { "rslider" }, nullptr },
        { "setHRangeSliderProperties", &VorristWidgetData::setHRangeSliderProperties, "hrange", 250, 40,
          { "rangesliderMin", "rangesliderMax" }, nullptr },
        { "setVRangeSliderProperties", &VorristWidgetData::setVRangeSliderProperties, "vrange", 50, 150,
          { "rangesliderMin", "rangesliderMax" }, nullptr },
        { "setEncoderProperties", &VorristWidgetData::setEncoderProperties, "encoder", 60, 60, { "encoder" }, nullptr },
        { "setNumberSliderProperties", &VorristWidgetData::setNumberSliderProperties, "nslider", 100, 22, { "nslider" }, nullptr },
        { "setXYPadProperties", &VorristWidgetData::setXYPadProperties, "xypad", 200, 200, { "xChan", "yChan" }, nullptr },
        { "setButtonProperties", &VorristWidgetData::setButtonProperties, "button", 80, 40, { "button" }, nullptr },
        { "setOptionButtonProperties", &VorristWidgetData::setOptionButtonProperties, "optionbutton", 80, 40, {}, "optionbutton" },
        { "setCheckBoxProperties", &VorristWidgetData::setCheckBoxProperties, "checkbox", 100, 30, { "check" }, nullptr },
    };
    return types;
}

// Compares the whole name. An unknown one throws, so a misspelt row fails at once instead of
// checking some other type.
const ControlType& typeNamed (const std::string& function)
{
    for (const auto& type : controlTypes())
        if (function == type.function)
            return type;

    throw std::invalid_argument ("no control type " + function);
}

// A ValueTree is a handle to shared data: apply takes it by value and still fills the tree
// returned here.
juce::ValueTree freshTree (const ControlType& type, int lineNumber)
{
    juce::ValueTree tree ("temp");
    type.apply (tree, lineNumber);
    return tree;
}

} // namespace

TEST (ControlDefaults, FreshTreesHoldTheirTypeTables)
{
    // The same line number goes to the function and to the fixture, because the name and the
    // channels end in it.
    for (const auto& type : controlTypes())
        for (const int lineNumber : { 12, 0, -99 })
            TypeDefaultsFixture::expectTreeMatches (freshTree (type, lineNumber), type.function, lineNumber);
}

TEST (ControlDefaults, IdentityBlockFollowsTypeWordAndLineNumber)
{
    for (const auto& type : controlTypes())
    {
        // The lowest int has no positive counterpart, so a suffix made by negating the number
        // would break on it. The suffix is the plain decimal text with its sign: hslider at -99 is
        // named hslider-99.
        for (const int lineNumber : { 12, 0, -99, std::numeric_limits<int>::min() })
        {
            SCOPED_TRACE (std::string (type.typeWord) + " at line number " + std::to_string (lineNumber));
            const auto tree = freshTree (type, lineNumber);
            const auto suffix = std::to_string (lineNumber);

            for (const auto& [property, expected] : { std::pair { "top", 10 }, { "left", 10 }, { "width", type.width },
                                                      { "height", type.height }, { "visible", 1 } })
            {
                // The kind is checked besides the value because a juce::var converts when cast: a
                // double 10.0 or the text "10" would pass the comparison below.
                EXPECT_TRUE (tree[property].isInt()) << property;
                EXPECT_EQ (static_cast<int> (tree[property]), expected) << property;
            }

            EXPECT_EQ (tree["name"].toString().toStdString(), type.typeWord + suffix);
            EXPECT_EQ (tree["type"].toString().toStdString(), type.typeWord);
            EXPECT_TRUE (tree["channelType"].isString());
            EXPECT_EQ (tree["channelType"].toString(), "number");
            EXPECT_TRUE (tree["identChannel"].isString());
            EXPECT_EQ (tree["identChannel"].toString(), "");
            // A double, unlike visible above, which must be an int. The cast alone would accept
            // either.
            EXPECT_TRUE (tree["automatable"].isDouble());
            EXPECT_EQ (static_cast<double> (tree["automatable"]), 1.0);

            const auto& channel = tree["channel"];

            if (type.plainChannelPrefix != nullptr)
            {
                EXPECT_TRUE (channel.isString());
                EXPECT_EQ (channel.toString().toStdString(), type.plainChannelPrefix + suffix);
            }
            else
            {
                // These two stop the test on failure, since the loop below indexes channelPrefixes
                // by the array's size and would run past its end on a longer array. At line number
                // 12, the range sliders must give rangesliderMin12 and rangesliderMax12.
                ASSERT_TRUE (channel.isArray());
                ASSERT_EQ (channel.size(), static_cast<int> (type.channelPrefixes.size()));

                for (int i = 0; i < channel.size(); ++i)
                {
                    EXPECT_TRUE (channel[i].isString());
                    EXPECT_EQ (channel[i].toString().toStdString(), type.channelPrefixes[(size_t) i] + suffix);
                }
            }
        }
    }
}

TEST (ControlDefaults, SecondCallLeavesTheTreeAsOneCallDoes)
{
    for (const auto& type : controlTypes())
    {
        SCOPED_TRACE (type.function);
        auto twice = freshTree (type, 12);
        // With the same line number nothing may differ. A function that added to the channel array
        // instead of replacing it would leave a longer one here.
        type.apply (twice, 12);
        TypeDefaultsFixture::expectIdenticalTrees (twice, freshTree (type, 12));
    }
}

TEST (ControlDefaults, DefaultsReplaceWhatTheTreeHeldBefore)
{
    for (const auto& type : controlTypes())
    {
        SCOPED_TRACE (type.function);

        // Roughly what the common defaults and an earlier line leave behind.
        juce::ValueTree tree ("temp");
        // Some of these differ from the defaults in kind as well as in value: automatable is an
        // int here, height a double, and channel an array even for the option button, whose
        // default is a string.
        tree.setProperty ("automatable", 0, nullptr);
        tree.setProperty ("update", 0, nullptr);
        tree.setProperty ("presetIgnore", 0, nullptr);
        tree.setProperty ("visible", 0, nullptr);
        tree.setProperty ("decimalplaces", 3, nullptr);
        tree.setProperty ("valuePrefix", "$", nullptr);
        tree.setProperty ("valuePostfix", "Hz", nullptr);
        tree.setProperty ("type", "stale", nullptr);
        tree.setProperty ("name", "stale7", nullptr);
        tree.setProperty ("channel", juce::Array<juce::var> { "old" }, nullptr);
        tree.setProperty ("height", 99.0, nullptr);
        tree.setProperty ("text", juce::Array<juce::var> { "a", "b", "c", "d" }, nullptr);

        type.apply (tree, 7);

        // Goes through the expected properties, not the tree's own, so anything else left in the
        // tree does not count as a failure.
        for (const auto& expected : TypeDefaultsFixture::load (type.function, 7))
        {
            const auto& actual = tree[juce::Identifier (expected.name)];
            EXPECT_TRUE (TypeDefaultsFixture::sameKindAndValue (actual, expected.value))
                << expected.name << ": expected " << TypeDefaultsFixture::describe (expected.value) << ", got "
                << TypeDefaultsFixture::describe (actual);
        }

        // The zeros set before the call must survive it.
        EXPECT_EQ (tree["update"], juce::var (0));
        EXPECT_EQ (tree["presetIgnore"], juce::var (0));
    }
}

TEST (ControlDefaults, WidenedConstantsKeepTheirExactBits)
{
    // Some of these are floats widened to double: 0.1f becomes 0.10000000149011612, while
    // trackerThickness is the double 0.1. The comparison is exact, so exchanging one literal form
    // for the other fails, though both look like 0.1 in source.
    for (const auto& [function, property, stored] : { std::tuple { "setHSliderProperties", "trackerStart", 0.10000000149011612 },
                                                      { "setHSliderProperties", "trackerEnd", 0.8999999761581421 },
                                                      { "setHSliderProperties", "increment", 0.001 },
                                                      { "setHSliderProperties", "trackerThickness", 0.1 },
                                                      { "setRSliderProperties", "trackerInsideRadius", 0.699999988079071 },
                                                      { "setRSliderProperties", "markerEnd", 0.8999999761581421 },
                                                      { "setEncoderProperties", "trackerThickness", 0.05 },
                                                      { "setCheckBoxProperties", "corners", 3.0 } })
    {
        const auto tree = freshTree (typeNamed (function), -99);
        EXPECT_TRUE (tree[property].isDouble()) << function << " " << property;
        EXPECT_EQ (static_cast<double> (tree[property]), stored) << function << " " << property;
    }
}

TEST (ControlDefaults, InvalidTreeIsLeftAlone)
{
    for (const auto& type : controlTypes())
    {
        // A default-constructed ValueTree refers to no node, so there is nothing to write to, and
        // the call has to return without failing.
        juce::ValueTree none;
        type.apply (none, 12);
        EXPECT_FALSE (none.isValid()) << type.function;
    }
}

TEST (ControlDefaults, EveryWrittenNameIsInTheIdentifierTables)
{
    const auto known = IdentifierTableReader::propertyNames();
    // Two names that must be there are asked for first, so an empty list stops the test here
    // instead of giving one failure per property.
    ASSERT_TRUE (known.contains ("trackerBackgroundColour"));
    ASSERT_TRUE (known.contains ("numberOfSteps"));

    for (const auto& type : controlTypes())
    {
        const auto tree = freshTree (type, 12);

        for (int i = 0; i < tree.getNumProperties(); ++i)
            EXPECT_TRUE (known.contains (tree.getPropertyName (i).toString()))
                << type.function << " writes " << tree.getPropertyName (i).toString();
    }
}
