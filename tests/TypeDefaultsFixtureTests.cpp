/*
 * Tests the fixture reader and the strict comparison on their own, with a tree built by hand,
 * before the widget default tests depend on both.
 */
#include "TypeDefaultsFixture.h"

TEST (TypeDefaultsFixture, ReaderMatchesAHandBuiltTree)
{
    juce::ValueTree tree ("widget");
    tree.setProperty ("type", "hslider", nullptr);
    tree.setProperty ("name", "hslider7", nullptr);
    tree.setProperty ("width", 150, nullptr);
    tree.setProperty ("skew", 0.5, nullptr);
    // Widening 0.1f gives 0.10000000149011612, the value a "float" line yields through the same
    // cast.
    tree.setProperty ("velocity", static_cast<double> (0.1f), nullptr);
    tree.setProperty ("colour", "ff3a3a3a", nullptr);
    tree.setProperty ("empty", "", nullptr);
    tree.setProperty ("ampRange", juce::Array<juce::var> { -1, 1, -1, 0.01 }, nullptr);
    tree.setProperty ("tableColour", juce::Array<juce::var> { juce::var ("ff0000ff"), juce::var (static_cast<double> (0.25f)) }, nullptr);
    tree.setProperty ("keyPressed", juce::var(), nullptr);

    TypeDefaultsFixture::expectTreeMatches (tree, "selftest", 7);

    const auto expected = TypeDefaultsFixture::load ("selftest", 7);
    // Ends the test when entries are missing, since the lookups of elements 4 and 2 below have no
    // bounds check.
    ASSERT_EQ (expected.size(), 10u);
    EXPECT_FALSE (TypeDefaultsFixture::sameKindAndValue (juce::var (0.1), expected[4].value)); // 0.1 is not the widened float
    EXPECT_FALSE (TypeDefaultsFixture::sameKindAndValue (juce::var (150.0), expected[2].value)); // kinds count
}
