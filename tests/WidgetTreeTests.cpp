/*
 * Checks how widget properties are read from, written to and found in small juce::ValueTree
 * objects built in memory, with no processor or engine. The cases cover the text, number and
 * bounds read from each kind of stored var, the kind and change notifications that a write
 * produces, and the lookup of a child by name or channel. A ValueTree is a handle on shared data,
 * so a write through a found child shows in every other handle to it. The last test covers the
 * conversion of whitespace escapes in text.
 */
#include <gtest/gtest.h>

#include <limits>

#include "FileUtilities.h"
#include "WidgetData.h"

namespace ids = VorristIdentifierIds;

namespace
{
// Copies of the returned var share one reference-counted array, which matters wherever a test
// changes the array after storing it.
juce::var makeArray (std::initializer_list<juce::var> elements)
{
    juce::Array<juce::var> array;
    for (const auto& e : elements)
        array.add (e);
    return array;
}

// Counts property changes only. A ValueTree passes a child's changes up to its parents' listeners,
// so one counter on the root hears the widget below it.
struct ChangeCounter : juce::ValueTree::Listener
{
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++changes; }
    int changes = 0;
};
} // namespace

TEST (WidgetTreeAccessors, StringAndNumberReadsFollowTheFirstElementRule)
{
    struct Case { const char* what; juce::var stored; juce::String text; float number; };
    // An array reads through its first element: { 3, 4 } gives "3" and 3. An empty one has no such
    // element and falls back to the var's own text, "[Array]". The kind shows in the text too: the
    // double 10.0 reads "10.0", the integer 10 reads "10".
    const Case cases[] = {
        { "absent", juce::var(), "", 0.0f },
        { "array of strings", makeArray ({ "gain", "gain2" }), "gain", 0.0f },
        { "array of numbers", makeArray ({ 3, 4 }), "3", 3.0f },
        { "empty array", juce::var (juce::Array<juce::var>()), "[Array]", 0.0f },
        { "numeric string", "0.5", "0.5", 0.5f },
        { "double holding a whole number", 10.0, "10.0", 10.0f },
        { "integer", 10, "10", 10.0f },
    };

    for (const auto& c : cases)
    {
        juce::ValueTree tree ("widget");
        // A void value stands for a property that was never set, so the write is skipped.
        if (! c.stored.isVoid())
            WidgetData::setProperty (tree, ids::value, c.stored);

        EXPECT_EQ (WidgetData::getStringProp (tree, ids::value), c.text) << c.what;
        EXPECT_EQ (WidgetData::getNumProp (tree, ids::value), c.number) << c.what;
    }
}

TEST (WidgetTreeAccessors, SetNumPropStoresTheWidenedFloat)
{
    juce::ValueTree tree ("widget");
    WidgetData::setNumProp (tree, ids::value, 0.1f);

    const auto stored = WidgetData::getProperty (tree, ids::value);
    ASSERT_TRUE (stored.isDouble());
    // 0.1f is not exactly 0.1. Widened to double it is 0.10000000149011612, so a comparison with
    // the literal 0.1 would fail.
    EXPECT_EQ (static_cast<double> (stored), 0.10000000149011612);
}

TEST (WidgetTreeAccessors, NotificationsFollowValueAndKind)
{
    struct Case { const char* what; juce::var first; juce::var second; int expectedChanges; };
    const Case cases[] = {
        { "same int again", 1, 1, 0 },
        { "double over an equal int", 1, 1.0, 1 },
        { "same string again", "a", "a", 0 },
        { "different string", "a", "b", 1 },
        { "equal array again", makeArray ({ "x" }), makeArray ({ "x" }), 0 },
    };

    for (const auto& c : cases)
    {
        juce::ValueTree root ("WidgetData");
        juce::ValueTree tree ("widget");
        root.appendChild (tree, nullptr);
        // Written before the counter is attached, so that only the second write is counted.
        WidgetData::setProperty (tree, ids::value, c.first);

        ChangeCounter counter;
        root.addListener (&counter);
        WidgetData::setProperty (tree, ids::value, c.second);
        // The counter is destroyed before the root, which must not be left holding a pointer to
        // it.
        root.removeListener (&counter);

        EXPECT_EQ (counter.changes, c.expectedChanges) << c.what;
        // A plain comparison would take 1 and 1.0 as equal; this one also proves that the stored
        // kind became that of the second write.
        EXPECT_TRUE (WidgetData::getProperty (tree, ids::value).equalsWithSameType (c.second)) << c.what;
    }
}

TEST (WidgetTreeAccessors, StoredArrayIsIndependentOfTheCallersArray)
{
    juce::ValueTree tree ("widget");
    juce::var channels = makeArray ({ "x", "y" });
    WidgetData::setProperty (tree, ids::channel, channels);

    // Changes an element in place and then the length. If the tree shared this array, it would
    // read "changed" with three elements.
    channels.getArray()->set (0, "changed");
    channels.append ("z");

    const auto stored = WidgetData::getProperty (tree, ids::channel);
    ASSERT_TRUE (stored.isArray());
    EXPECT_EQ (stored.size(), 2);
    EXPECT_EQ (stored[0].toString(), "x");
}

TEST (WidgetTreeAccessors, InvalidTreeReadsEmptyAndIgnoresWrites)
{
    // A default-constructed ValueTree has no data behind it: writes do nothing and reads give the
    // empty value of their type.
    juce::ValueTree invalid;
    WidgetData::setProperty (invalid, ids::value, 3);
    WidgetData::setBounds (invalid, { 1, 2, 3, 4 });

    EXPECT_TRUE (WidgetData::getProperty (invalid, ids::value).isVoid());
    EXPECT_EQ (WidgetData::getStringProp (invalid, ids::value), "");
    EXPECT_EQ (WidgetData::getNumProp (invalid, ids::value), 0.0f);
    EXPECT_EQ (WidgetData::getBounds (invalid), juce::Rectangle<int>());
}

TEST (WidgetTreeAccessors, BoundsTruncateOnReadAndAreIntegersOnWrite)
{
    struct Case { const char* what; juce::var left; int x; };
    // Fractions are cut toward zero, so -3.9 gives -3 and not -4. 1.0e10 lies beyond the int
    // range, where a bare C++ cast would be undefined, hence the clamped limits.
    const Case cases[] = {
        { "double is truncated", 10.7, 10 },
        { "negative double truncates toward zero", -3.9, -3 },
        { "string gives its leading integer", "12abc", 12 },
        { "array gives zero", makeArray ({ 5 }), 0 },
        { "void gives zero", juce::var(), 0 },
        { "huge double is clamped", 1.0e10, std::numeric_limits<int>::max() },
        { "huge negative double is clamped", -1.0e10, std::numeric_limits<int>::min() },
        { "infinity is clamped", std::numeric_limits<double>::infinity(), std::numeric_limits<int>::max() },
        { "NaN gives zero", std::numeric_limits<double>::quiet_NaN(), 0 },
    };

    for (const auto& c : cases)
    {
        juce::ValueTree tree ("widget");
        WidgetData::setProperty (tree, ids::left, c.left);
        EXPECT_EQ (WidgetData::getBounds (tree).getX(), c.x) << c.what;
    }

    juce::ValueTree tree ("widget");
    // Starts from doubles, so the isInt checks below show that setBounds replaces the kind as well
    // as the number.
    for (const auto* id : { &ids::left, &ids::top, &ids::width, &ids::height })
        WidgetData::setProperty (tree, *id, 1.5);

    WidgetData::setBounds (tree, { 1, 2, 30, 40 });
    EXPECT_EQ (WidgetData::getBounds (tree), juce::Rectangle<int> (1, 2, 30, 40));

    for (const auto* id : { &ids::left, &ids::top, &ids::width, &ids::height })
        EXPECT_TRUE (tree.getProperty (*id).isInt()) << id->toString();

    // The loop above added the four properties in this order, and overwriting a property keeps its
    // position.
    EXPECT_EQ (tree.getPropertyName (0), ids::left);
    EXPECT_EQ (tree.getPropertyName (3), ids::height);
}

TEST (WidgetTreeAccessors, LookupByNameAndChannel)
{
    juce::ValueTree root ("WidgetData");
    juce::ValueTree slider ("x");
    slider.setProperty (ids::name, "xypad3", nullptr);
    slider.setProperty (ids::channel, makeArray ({ "x", "y" }), nullptr);
    juce::ValueTree form ("form");
    form.setProperty (ids::name, "form", nullptr);
    form.setProperty (ids::channel, "form", nullptr);
    // Its name is an array, unlike its siblings' plain strings, so the lookup of "gain" by name
    // has to miss.
    juce::ValueTree arrayNamed ("gain");
    arrayNamed.setProperty (ids::name, makeArray ({ "gain" }), nullptr);
    root.appendChild (slider, nullptr);
    root.appendChild (form, nullptr);
    root.appendChild (arrayNamed, nullptr);

    struct Case { const char* name; bool byChannel; juce::ValueTree expected; };
    const Case cases[] = {
        { "form", false, slider },  // the first child, whatever it is
        { "xypad3", false, slider },
        { "x", true, slider },
        { "form", true, form },     // plain string channel
        { "gain", false, {} },      // names compare as whole text
    };

    for (const auto& c : cases)
    {
        const auto found = WidgetData::getValueTreeForComponent (root, c.name, c.byChannel);

        // An invalid expected tree marks a miss. For a hit, == on ValueTrees asks whether both
        // refer to the same node, not whether their contents match.
        if (c.expected.isValid())
            EXPECT_EQ (found, c.expected) << c.name;
        else
            EXPECT_EQ (found.getType().toString(), "empty") << c.name;
    }

    auto found = WidgetData::getValueTreeForComponent (root, "x", true);
    WidgetData::setProperty (found, ids::value, 7);
    EXPECT_EQ (static_cast<int> (slider.getProperty (ids::value)), 7);
}

TEST (WidgetTreeAccessors, MissGivesADetachedEmptyTree)
{
    juce::ValueTree root ("WidgetData");
    // "form" by name means the first child, so a root without children has nothing to give.
    EXPECT_EQ (WidgetData::getValueTreeForComponent (root, "form", false).getType().toString(), "empty");

    juce::ValueTree slider ("gain");
    slider.setProperty (ids::channel, makeArray ({ "gain" }), nullptr);
    root.appendChild (slider, nullptr);

    for (const bool byChannel : { false, true })
    {
        auto miss = WidgetData::getValueTreeForComponent (root, "y", byChannel);
        ASSERT_TRUE (miss.isValid());
        EXPECT_EQ (miss.getType().toString(), "empty");
        EXPECT_EQ (miss.getNumProperties(), 0);
        EXPECT_FALSE (miss.getParent().isValid());

        // The miss is valid and accepts the write, but it has no parent, so neither the root nor
        // the slider changes.
        WidgetData::setProperty (miss, ids::value, 1);
        EXPECT_EQ (root.getNumChildren(), 1);
        EXPECT_FALSE (slider.hasProperty (ids::value));
    }
}

TEST (Utilities, ConvertWhitespaceEscapeChars)
{
    // The doubled backslash puts two characters, a backslash and a letter, into the input. Only
    // the lower-case letter is converted: "\\N" stays as it is.
    EXPECT_EQ (FileUtilities::convertWhitespaceEscapeChars ("a\\nb"), "a\nb");
    EXPECT_EQ (FileUtilities::convertWhitespaceEscapeChars ("a\\tb\\n"), "a\tb\n");
    EXPECT_EQ (FileUtilities::convertWhitespaceEscapeChars ("a\\Nb"), "a\\Nb");
}
