/*
 * Holds the identifier and widget-type tables of WidgetData.h to their texts. Some tests compare
 * named constants with literal strings; the last one walks what IdentifierTableReader lists for
 * VorristIdentifierIds, so it also covers entries that no test names. Texts matter to the letter,
 * since a ValueTree finds a property by its exact name.
 */
#include <gtest/gtest.h>

#include <map>

#include "IdentifierTableReader.h"
#include "WidgetData.h"

namespace ids = VorristIdentifierIds;

TEST (IdentifierTables, AliasesAndSpecialTexts)
{
    EXPECT_EQ (ids::minx.toString(), "minxX");
    EXPECT_EQ (ids::miny.toString(), "minY");
    EXPECT_EQ (ids::maxx.toString(), "maxX");
    EXPECT_EQ (ids::maxy.toString(), "maxY");
    EXPECT_EQ (ids::parentcomponent.toString(), "parent");
    EXPECT_EQ (ids::ignorelastdir.toString(), "ignoreLastOpenedDir");
    EXPECT_EQ (ids::trackerbgcolour.toString(), "trackerBackgroundColour");
    EXPECT_EQ (ids::currentWidgetChannel.toString(), "CURRENT_WIDGET");
    EXPECT_EQ (ids::polling.toString(), "polling");
    EXPECT_EQ (ids::svgElement.toString(), "svgElement");
    EXPECT_EQ (ids::nsp, "namespace");
    EXPECT_EQ (ids::timeSigNum, "TIME_SIG_NUM");
}

TEST (IdentifierTables, PropertyNamesAreCaseSensitive)
{
    // The property is stored under the all-lower-case name and looked up through the constant,
    // which has the same letters in another case. A lookup that ignored case would find it.
    juce::ValueTree tree ("widget");
    tree.setProperty ("showstepnumbers", 1, nullptr);
    EXPECT_FALSE (tree.hasProperty (ids::showstepnumbers));
    EXPECT_NE (juce::Identifier (ids::showstepnumbers), juce::Identifier ("showstepnumbers"));
}

TEST (IdentifierTables, TypeWordsAreUniqueAndIncludeTheExtraWords)
{
    const auto& all = VorristWidgetTypes::all;
    juce::StringArray unique (all);
    // Passing false makes the comparison case-sensitive, so two words that differ in case alone
    // count as two.
    unique.removeDuplicates (false);
    EXPECT_EQ (unique.size(), all.size());

    for (const auto* word : { "hslider", "fftdisplay", "sourcebutton", "directorylist", "hslider2", "hslider3", "json",
                              "oscserver", "popupmenu", "vslider2", "vslider3", "xypad" })
        EXPECT_TRUE (all.contains (word)) << word;

    EXPECT_EQ (VorristWidgetTypes::keyboarddisplay, "keyboarddisplay");
}

TEST (IdentifierTables, MembersFollowTheNamingRuleAndTextsAreUnique)
{
    const std::map<juce::String, juce::String> renamed {
        { "minx", "minxX" }, { "parentcomponent", "parent" }, { "ignorelastdir", "ignoreLastOpenedDir" },
        { "trackerbgcolour", "trackerBackgroundColour" }, { "currentWidgetChannel", "CURRENT_WIDGET" }
    };
    const juce::StringArray keepCase { "containsOpeningCurlyBracket", "containsClosingCurlyBracket", "filmStripRemoveFrom1",
                                       "filmStripRemoveFrom2", "factoryFolder", "defaultValue", "openGL", "userFolder",
                                       "svgElement" };

    juce::StringArray members, texts;

    for (const auto& entry : IdentifierTableReader::entriesOf ("VorristIdentifierIds"))
    {
        if (! entry.isIdentifier)
            continue;

        const auto& member = entry.member;
        const auto& text = entry.text;
        members.add (member);
        texts.add (text);

        // The renamed members must be looked up first: "minxX" in lower case is "minxx", not
        // "minx", so the general rule in the last branch would reject it.
        if (auto it = renamed.find (member); it != renamed.end())
            EXPECT_EQ (text, it->second);
        else if (keepCase.contains (text))
            EXPECT_EQ (member, text);
        else
            EXPECT_EQ (member, text.toLowerCase()) << text;
    }

    // With no entries the loop and both size comparisons would pass without testing anything.
    EXPECT_FALSE (texts.isEmpty());
    juce::StringArray uniqueTexts (texts), uniqueMembers (members);
    uniqueTexts.removeDuplicates (false);
    uniqueMembers.removeDuplicates (false);
    EXPECT_EQ (uniqueTexts.size(), texts.size());
    EXPECT_EQ (uniqueMembers.size(), members.size());
}
