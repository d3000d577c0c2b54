/*
 * Checks how one line of widget text becomes properties of a widget tree: hashing of names,
 * splitting into items, conversion of arguments, and warnings for input that is cut or refused.
 * getSetofIdentifiersAndParameters does the splitting, and setCustomWidgetState applies the items
 * from left to right, so later items see what earlier ones wrote. Some tests parse a line twice or
 * onto a filled tree to show what is kept, replaced or added. Warnings are caught by CapturedLog
 * or, within a scope and thread, by ScopedLogSink; either has to exist before the call it watches.
 */
#include "WidgetLineTestHelpers.h"

#include <thread>

using namespace WidgetLineTest;
namespace ids = VorristIdentifierIds;

TEST (WidgetLineParser, HashStringToIntFollowsItsDefinition)
{
    EXPECT_EQ (HashStringToInt ("a", 0), 97);
    // The hash runs from the last character back, each step times 101: 99 * 101 + 98 = 10097, then
    // 10097 * 101 + 97 = 1019894. The second argument does not affect this result, but an empty
    // text returns it unchanged.
    EXPECT_EQ (HashStringToInt ("abc", 0), 1019894);
    EXPECT_EQ (HashStringToInt ("abc", 7), 1019894);
    EXPECT_EQ (HashStringToInt ("", 7), 7);
    // The bytes count as -61 and -87, so the result is -87 * 101 - 61 = -8848. Unsigned bytes
    // would give another number.
    EXPECT_EQ (HashStringToInt ("\xc3\xa9", 0), -8848); // e with acute accent, bytes as signed chars

    static_assert (HashStringToInt ("abc", 0) == 1019894, "usable as a switch label");
}

TEST (WidgetLineParser, LinesSplitIntoItems)
{
    struct Case
    {
        const char* line;
        juce::StringArray names;
        juce::StringArray arguments;
    };

    // A closing parenthesis within quotes does not end an item, and an unclosed quote takes in the
    // rest of the line, its last parenthesis included. An item whose own parenthesis is never
    // closed is dropped, as is one without a name. Blanks vanish from names, so "my ident" becomes
    // myident, and a stray parenthesis or comma between items is passed over. The quotes are gone
    // from argumentTexts, doubled ones too.
    const Case cases[] = {
        { R"(bounds(10, 10, 100, 30) channel("gain") range(0, 1, 0.5))",
          { "bounds", "channel", "range" }, { "10, 10, 100, 30", "gain", "0, 1, 0.5" } },
        { R"(text("a)b") channel("x"))", { "text", "channel" }, { "a)b", "x" } },
        { R"(text("abc) bounds(1, 2, 3, 4))", { "text" }, { "abc) bounds(1, 2, 3, 4)" } },
        { R"(bounds (0, 0, 10, 10) my ident(1))", { "bounds", "myident" }, { "0, 0, 10, 10", "1" } },
        { R"(bounds(1, 2, 3, 4)) channel("a"))", { "bounds", "channel" }, { "1, 2, 3, 4", "a" } },
        { R"(bounds(0, 0, 10, 10), channel("x"))", { "bounds", "channel" }, { "0, 0, 10, 10", "x" } },
        { R"(), visible(0) trailing text)", { "visible" }, { "0" } },
        { R"((1) alpha(2))", { "alpha" }, { "2" } },
        { R"(text(""quoted"", "b"))", { "text" }, { "quoted, b" } },
        { "visible(0", {}, {} },
        { "", {}, {} },
    };

    for (const auto& c : cases)
    {
        const auto items = WidgetData::getSetofIdentifiersAndParameters (c.line);
        EXPECT_EQ (items.names, c.names) << c.line;
        EXPECT_EQ (items.argumentTexts, c.arguments) << c.line;
        // The raw texts must run parallel to the names, as an item's text is found by its index.
        EXPECT_EQ (items.rawArgumentTexts.size(), items.names.size()) << c.line;
    }
}

TEST (WidgetLineParser, LinePreparation)
{
    // Tabs become blanks, inside quotes as well. With the same item twice the later value stands,
    // and a line holding just a Vorrist tag writes nothing.
    expectCases ({
        { "hslider", {}, "\tvisible(0)\talpha(1)", "visible=d0; alpha=d1" },
        { "label", {}, "caption(\"a\tb\")", "caption='a b'" },
        // A semicolon outside double quotes starts a comment.
        { "label", {}, R"(caption("x") text("a; b"))", "caption='x'; text=['a; b']; comborange=i1" },
        { "label", {}, R"(caption("x") ; text("a; b"))", "caption='x'" },
        { "label", {}, R"(caption("x;y") alpha(0.5) ;alpha(1))", "caption='x;y'; alpha=d0.5" },
        { "label", {}, R"(text("a; b") caption("populate"))", "text=['a; b']; comborange=i1; caption='populate'" },
        { "label", {}, "; visible(0)", "" },
        { "label", {}, "    ", "" },
        { "label", {}, "  <Vorrist> ", "" },
        { "label", {}, "</Vorrist>", "" },
        { "hslider", {}, "alpha(0.5) alpha(1)", "alpha=d1" },
    });
}

TEST (WidgetLineParser, OnlyAWholeLeadingTypeWordIsRemoved)
{
    // lineThickness starts with the type word line but must survive, so the match has to cover a
    // whole word. fftdisplay and sourcebutton are removed too, although their trees hold another
    // type.
    expectCases ({
        { "line", {}, "lineThickness(2)", "lineThickness=d2" },
        { "line", {}, "line lineThickness(2)", "lineThickness=d2" },
        { "hslider", {}, "hslider visible(0)", "visible=d0" },
        { "hslider", {}, "  hslider   visible(0)", "visible=d0" },
        { "hslider", {}, "visible(0)", "visible=d0" },
        { "", {}, "visible(0)", "visible=d0" },
        // The stored type differs from the line's own type word.
        { "signaldisplay", {}, R"(fftdisplay channel("sig"))", "channel=['sig']; name='sig'" },
        { "loadbutton", {}, R"(sourcebutton channel("load"))", "channel=['load']; name='load'" },
        // A type word the entry did not know is still the tree's type.
        { "HSlider", {}, "HSlider visible(0)", "visible=d0" },
    });
}

TEST (WidgetLineParser, PlainValueKinds)
{
    // A number is read as far as it goes, so 0.5x gives 0.5 and abc gives 0. The string channel
    // rule looks at the tree as it is at that moment: with channelType before it, value keeps
    // 'saw'; with channelType after it, the value has already become 0.
    expectCases ({
        { "hslider", {}, "alpha(0.5)", "alpha=d0.5" },
        { "hslider", {}, "alpha(0.1)", "alpha=d0.10000000149011612" },
        { "hslider", {}, "alpha(0.5x)", "alpha=d0.5" },
        { "hslider", {}, "value()", "value=d0" },
        { "hslider", {}, "visible(abc)", "visible=d0" },
        { "hslider", {}, "velocity(5)", "velocity=d5" },
        // On a string channel the number family keeps the text.
        { "texteditor", { { "channelType", "string" } }, "visible(0)", "channelType='string'; visible='0'" },
        { "combobox", {}, R"(channelType("string") value("saw"))", "channelType='string'; value='saw'" },
        { "combobox", {}, R"(value("saw") channelType("string"))", "value=d0; channelType='string'" },
        { "form", {}, "guiRefresh(64)", "guiRefresh=d64" },
        // The integer family truncates and clamps to the int range.
        { "label", {}, "fontSize(12.7)", "fontSize=i12" },
        { "label", {}, "bpm(abc)", "bpm=i0" },
        { "label", {}, "popup( 1)", "popup=i1" },
        { "label", {}, "fontSize(-3)", "fontSize=i-3" },
        { "label", {}, "fontSize(99999999999)", "fontSize=i2147483647" },
        { "label", {}, "fontSize(-99999999999999999999999)", "fontSize=i-2147483648" },
        // The text family takes the first piece, trimmed.
        { "label", {}, R"(caption("  Filter  "))", "caption='Filter'" },
        { "label", {}, R"(caption("Low, High"))", "caption='Low'" },
        { "label", {}, "caption()", "caption=''" },
        { "hslider", {}, R"(type("rslider") name("knob"))", "name='knob'" },
    });

    auto tree = makeWidget ("hslider");
    WidgetData::setCustomWidgetState (tree, R"(type("rslider"))");
    // The description leaves out the type, so the change is checked on the property itself.
    EXPECT_EQ (tree.getProperty (ids::type).toString(), "rslider");
}

TEST (WidgetLineParser, NumbersStayFiniteWithinTheFloatRange)
{
    // Widgets read their numbers as floats: beyond the largest one they would
    // be infinite, and no reader takes the inf or nan a writer would give.
    struct Case
    {
        const char* type;
        const char* line;
        const char* expected;
        int warnings;
    };

    // Numbers beyond the largest float are cut to it with a warning, and nan becomes 0.
    // 3.4028235e38 rounds to that limit and 1e-50 to 0, both without a warning. A refused range
    // with two cut bounds logs three times, once for each bound and once for the refusal.
    // min(-3e38) stays, but max(3e38) would make the width 6e38, so neither maxenabled nor max is
    // written.
    const Case cases[] {
        { "hslider", "value(1e300)", "value=d3.4028234663852886e+38", 1 },
        { "hslider", "value(-1e39)", "value=d-3.4028234663852886e+38", 1 },
        { "hslider", "alpha(inf)", "alpha=d3.4028234663852886e+38", 1 },
        { "hslider", "alpha(nan)", "alpha=d0", 1 },
        { "hslider", "value(3.4028235e38)", "value=d3.4028234663852886e+38", 0 },
        { "hslider", "value(1e-50)", "value=d0", 0 },
        { "hslider", "range(-1e300, 0, 0)",
          "min=d-3.4028234663852886e+38; max=d0; value=d0; decimalplaces=i2; range=d3.4028234663852886e+38", 1 },
        { "xypad", "rangeX(-1e300, 0, 1e300)",
          "minxX=d-3.4028234663852886e+38; maxX=d0; valueX=d3.4028234663852886e+38; "
          "rangeX=d3.4028234663852886e+38; decimalplaces=d0", 2 },
        // A range whose width is beyond the largest float is refused whole.
        { "hslider", "range(-1e300, 1e300, 0)", "", 3 },
        { "xypad", "rangeX(-1e300, 1e300, 1e300)", "", 3 },
        { "hslider", "min(-3e38) max(3e38)", "minenabled=i1; min=d-3.0000000054977558e+38", 1 },
        { "gentable", "ampRange(0, 1e40, 1)", "ampRange=[d0, d3.4028234663852886e+38, d1]; amprange_min=d0; "
                                             "amprange_max=d3.4028234663852886e+38; amprange_tablenumber=d1", 1 },
    };

    for (const auto& c : cases)
    {
        CapturedLog log;
        auto tree = makeWidget (c.type);
        WidgetData::setCustomWidgetState (tree, c.line);

        EXPECT_EQ (describeProperties (tree), c.expected) << c.line;
        EXPECT_EQ (log.lines.size(), c.warnings) << c.line << "\n" << log.text();
    }
}

TEST (WidgetLineParser, UnknownIdentifiers)
{
    // An unknown name is kept as a list of text if it contains an underscore and dropped
    // otherwise. Names are case-sensitive, and alpha:1 does not count as alpha. In my_flag:3 the
    // digit goes, but the colon stays in the property name.
    expectCases ({
        { "hslider", {}, "my_flag(1, 2)", "my_flag=['1', ' 2']" },
        { "hslider", {}, "my_flag()", "my_flag=[]" },
        { "hslider", {}, "my_flag:3(x)", "my_flag:=['x']" },
        { "hslider", {}, "myflag(1)", "" },
        { "hslider", {}, "Alpha(0.5)", "" },
        { "hslider", {}, "alpha:1(0.5)", "" },
    });
}

TEST (WidgetLineParser, IdentifiersWithTheSameHashStayApart)
{
    // U+0729 in place of "Ar" gives the hash of "widgetArray".
    const auto colliding = juce::String::fromUTF8 ("widget\xdc\xa9tay");
    // The t that follows is part of the exchange. With bytes -36, -87 and 116 the sum is -36 + 101
    // * (-87 + 101 * 116) = 1174493, the same as 65 + 101 * (114 + 101 * 114) for "Arr", and the
    // other letters are equal. Should the hash change, this stops the test before it could pass
    // without a collision.
    ASSERT_EQ (HashStringToInt (colliding.toRawUTF8(), 0), HashStringToInt ("widgetArray", 0));

    auto tree = makeWidget ("hslider");
    WidgetData::setCustomWidgetState (tree, colliding + "(\"osc\", 3) alpha(0.5)");
    EXPECT_EQ (describeProperties (tree), "alpha=d0.5");
}

TEST (WidgetLineParser, ChannelLists)
{
    // Two names also fill xChannel and yChannel; one or three leave them alone, which is why
    // 'oldX' stays. The first name becomes the widget's name, even over one given earlier in the
    // line.
    expectCases ({
        { "rslider", { { "xChannel", "oldX" } }, R"(channel("freq"))", "xChannel='oldX'; channel=['freq']; name='freq'" },
        { "rslider", {}, R"(channel("x", "y"))", "channel=['x', 'y']; xChannel='x'; yChannel='y'; name='x'" },
        { "rslider", {}, R"(channel("a", " b ", "c"))", "channel=['a', 'b', 'c']; name='a'" },
        { "rslider", {}, "channel()", "channel=['']; name=''" },
        { "rslider", {}, R"(channels("a"))", "channel=['a']; name='a'" },
        { "rslider", { { "name", "rslider3" } }, R"(name("n") channel("c"))", "name='c'; channel=['c']" },
    });
}

TEST (WidgetLineParser, WidgetArrays)
{
    // Names are numbered from 1. A missing count reads as 0, and a count of 0 or less gives void
    // lists while arraySize keeps the number. The widget's own channel and name are not touched.
    expectCases ({
        { "rslider", { { "channel", array ({ "keep" }) }, { "name", "keep" } }, R"(widgetArray("osc", 3))",
          "channel=['keep']; name='keep'; widgetArray=['osc1', 'osc2', 'osc3']; arraySize=i3; baseChannel='osc'; "
          "identChannelArray=['osc_ident1', 'osc_ident2', 'osc_ident3']" },
        { "rslider", {}, R"(widgetArray("osc"))", "widgetArray=void; arraySize=i0; baseChannel='osc'; identChannelArray=void" },
        { "rslider", {}, R"(widgetArray("osc", -2))", "widgetArray=void; arraySize=i-2; baseChannel='osc'; identChannelArray=void" },
        { "rslider", {}, R"(channelArray("v", 2))",
          "widgetArray=['v1', 'v2']; arraySize=i2; baseChannel='v'; identChannelArray=['v_ident1', 'v_ident2']" },
    });

    auto tree = makeWidget ("rslider");
    WidgetData::setCustomWidgetState (tree, R"(widgetArray("osc", 12))");
    EXPECT_EQ (WidgetData::getProperty (tree, ids::widgetarray)[11].toString(), "osc12");
    EXPECT_EQ (WidgetData::getProperty (tree, ids::identchannelarray)[9].toString(), "osc_ident10");
}

TEST (WidgetLineParser, HugeWidgetArraysAreCutAndLogged)
{
    CapturedLog log;
    auto tree = makeWidget ("rslider");
    // The count exceeds the int range as well, so it has to be limited before it can serve as an
    // array size.
    WidgetData::setCustomWidgetState (tree, R"(widgetArray("osc", 99999999999))");

    const auto channels = WidgetData::getProperty (tree, ids::widgetarray);
    ASSERT_TRUE (channels.isArray());
    EXPECT_EQ (channels.size(), WidgetData::maxWidgetArraySize);
    EXPECT_EQ (channels[channels.size() - 1].toString(), "osc1024");
    EXPECT_EQ (WidgetData::getProperty (tree, ids::identchannelarray).size(), WidgetData::maxWidgetArraySize);
    // arraySize holds the cut count, so it agrees with the length of both lists.
    EXPECT_EQ (WidgetData::getProperty (tree, ids::arraysize), juce::var (WidgetData::maxWidgetArraySize));

    ASSERT_EQ (log.lines.size(), 1);
    EXPECT_TRUE (log.lines[0].contains ("osc")) << log.lines[0];
    EXPECT_TRUE (log.lines[0].contains ("1024")) << log.lines[0];
}

TEST (WidgetLineParser, ItemTexts)
{
    // A button or filebutton given one text stores it twice, but comborange still counts the one
    // written. Commas split even inside quotes, except for a texteditor. A group stores its title
    // behind subM: and titles count too, so groups with 2 and 1 items give 5. A plain list in
    // mid-line discards group A before it, and group B then discards the plain list.
    expectCases ({
        { "button", {}, R"(text("Go"))", "text=['Go', 'Go']; comborange=i1" },
        { "filebutton", {}, R"(text("Open"))", "text=['Open', 'Open']; comborange=i1" },
        { "label", {}, R"(text("Go"))", "text=['Go']; comborange=i1" },
        { "button", {}, R"(text("Off", "On"))", "text=['Off', 'On']; comborange=i2" },
        { "combobox", {}, R"(items("one", "two", "three"))", "text=['one', 'two', 'three']; comborange=i3" },
        { "label", {}, R"(text("a, b"))", "text=['a', 'b']; comborange=i2" },
        { "texteditor", {}, R"(text("a, b"))", "text=['a, b']; comborange=i1" },
        { "texteditor", {}, R"(texteditor text("Hello, world"))", "text=['Hello, world']; comborange=i1" },
        { "label", {}, "text()", "text=void; comborange=i0" },
        // Sub-menu groups drop the plain items and add up within the line.
        { "combobox", { { "text", array ({ "a", "b" }) } },
          R"(text:1("Waves", "sine", "saw") text:2("Noise", "white"))",
          "text=['subM:Waves', 'sine', 'saw', 'subM:Noise', 'white']; comborange=i5" },
        { "combobox", {}, R"(items:1(" Waves ", " sine"))", "text=['subM:Waves', 'sine']; comborange=i2" },
        { "combobox", {}, R"(text:1("A", "x") text("p", "q") text:2("B", "y"))", "text=['subM:B', 'y']; comborange=i2" },
        // Two groups of one line with the same title stay two groups.
        { "combobox", {}, R"(text:1("A", "x") text:2("A", "y"))", "text=['subM:A', 'x', 'subM:A', 'y']; comborange=i4" },
    });
}

TEST (WidgetLineParser, SubMenuGroupsSentAtRunTimeAddToTheWidgetsGroups)
{
    const Presets twoGroups { { "text", array ({ "subM:A", "x", "subM:B", "y" }) } };

    // comborange is the length of the whole list after the merge, not of the group sent. D shows
    // that a title without items is a group too.
    expectCases ({
        // A new title is added after the groups the widget holds.
        { "combobox", twoGroups, R"(text:3("C", "z"))", "text=['subM:A', 'x', 'subM:B', 'y', 'subM:C', 'z']; comborange=i6" },
        { "combobox", twoGroups, R"(items:3("C", "z") items:4("D"))",
          "text=['subM:A', 'x', 'subM:B', 'y', 'subM:C', 'z', 'subM:D']; comborange=i7" },
        // A title the widget holds has its items replaced where it stands.
        { "combobox", twoGroups, R"(text:1("A", "w", "v"))", "text=['subM:A', 'w', 'v', 'subM:B', 'y']; comborange=i5" },
        // A plain list sent with the groups starts them afresh.
        { "combobox", twoGroups, R"(text("p") text:3("C", "z"))", "text=['subM:C', 'z']; comborange=i2" },
    });
}

TEST (WidgetLineParser, TableLists)
{
    // A piece with a colon becomes a nested list in tableConfig and is flattened in tableNumber,
    // so "1, 2:3" yields three entries there. Its parts stay text, ' 2' keeping its blank, while a
    // plain piece is a number and x reads as 0.
    expectCases ({
        { "gentable", {}, "tableNumber(1, 2:3)", "tableConfig=[d1, [' 2', '3']]; tableNumber=[d1, ' 2', '3']" },
        { "gentable", {}, "tableNumbers(1.7)", "tableConfig=[d1.7000000476837158]; tableNumber=[d1.7000000476837158]" },
        { "gentable", {}, "tableNumber(x, 4)", "tableConfig=[d0, d4]; tableNumber=[d0, d4]" },
        { "gentable", {}, "tableNumber()", "tableConfig=void; tableNumber=void" },
    });
}

TEST (WidgetLineParser, ParsingALineAgainChangesNothing)
{
    // These lines mix items that append to, expand or rebuild lists, where a second parse could
    // double entries. Two groups titled A are the hard case, since a title the widget already
    // holds is otherwise replaced where it stands.
    const char* const lines[] = {
        R"(combobox text:1("Waves", "sine", "saw") text:2("Noise", "white") channel("wave") value(2))",
        R"(combobox text:1("A", "x") text:2("A", "y") text:3("B"))",
        R"(rslider widgetArray("osc", 3) channel("x", "y") fontSize(12) caption("Osc") my_flag(1, 2))",
        R"(gentable tableNumber(1, 2:3) text("a", "b") alpha(0.1))",
        R"(fftdisplay channel("sig") identChannel("sigIdent"))",
        R"(gentable tableColour:2(0, 0, 255) meterColour:1("red") valuePrefix("a\n") populate("*.wav", "x"))",
    };

    for (const auto* line : lines)
    {
        const auto type = juce::String (line).upToFirstOccurrenceOf (" ", false, false);
        // The text list set beforehand gives the first parse something plain to drop; the second
        // finds the groups instead.
        auto tree = makeWidget (type == "fftdisplay" ? "signaldisplay" : type, { { "text", array ({ "a", "b" }) } });

        WidgetData::setCustomWidgetState (tree, line);
        const auto once = describeProperties (tree);
        WidgetData::setCustomWidgetState (tree, line);

        EXPECT_EQ (describeProperties (tree), once) << line;
    }
}

TEST (WidgetLineParser, AnUnclosedQuoteSwallowsTheRestAndIsLogged)
{
    CapturedLog log;
    auto tree = makeWidget ("label");
    WidgetData::setCustomWidgetState (tree, R"(caption("abc) alpha(0.5))");

    // The last parenthesis has become part of the text, and alpha was never an item.
    EXPECT_EQ (describeProperties (tree), "caption='abc) alpha(0.5)'");
    ASSERT_EQ (log.lines.size(), 1);
    EXPECT_TRUE (log.lines[0].contains ("quote")) << log.lines[0];
}

// Items past the line's limit are dropped at once, whatever they would cost:
// here distinct own names, each of which would be another property.
TEST (WidgetLineParser, ItemsPastTheLimitAreDroppedAndLogged)
{
    // At the limit, one past it and far past it: the first must not log, the others log once and
    // keep the same items.
    for (const auto count : { WidgetData::maxItemsPerLine, WidgetData::maxItemsPerLine + 1, 100000 })
    {
        CapturedLog log;
        juce::MemoryOutputStream line;

        for (int i = 0; i < count; ++i)
            line << "my_" << i << "(" << i << ") ";

        const auto items = WidgetData::getSetofIdentifiersAndParameters (line.toString());
        ASSERT_EQ (items.names.size(), juce::jmin (count, WidgetData::maxItemsPerLine)) << count;
        EXPECT_EQ (items.names[items.names.size() - 1], "my_" + juce::String (items.names.size() - 1));

        const auto cut = count > WidgetData::maxItemsPerLine;
        // Counted before setCustomWidgetState parses the same line again below, as that parse
        // meets the limit too.
        ASSERT_EQ (log.lines.size(), cut ? 1 : 0) << count;
        EXPECT_TRUE (! cut || log.lines[0].contains ("more than 1024 items")) << log.lines[0];

        auto tree = makeWidget ("label");
        WidgetData::setCustomWidgetState (tree, line.toString());
        // Names count from 0, so the last one kept is my_1023 and the first one dropped is
        // my_1024.
        EXPECT_TRUE (tree.hasProperty ("my_" + juce::String (WidgetData::maxItemsPerLine - 1))) << count;
        EXPECT_FALSE (tree.hasProperty ("my_" + juce::String (WidgetData::maxItemsPerLine))) << count;
    }
}

TEST (WidgetLineParser, WarningsGoToTheLatestLogSinkOfTheirThread)
{
    const juce::String faulty = R"(caption("abc) alpha(0.5))";
    CapturedLog global;
    juce::StringArray outer, inner, elsewhere;

    {
        // Receives nothing while the inner sink lives, and takes over again once that one is
        // destroyed.
        const WidgetData::ScopedLogSink outerSink ([&outer] (const juce::String& m) { outer.add (m); });

        {
            const WidgetData::ScopedLogSink innerSink ([&inner] (const juce::String& m) { inner.add (m); });
            WidgetData::setCustomWidgetState (makeWidget ("label"), faulty);

            // The code writer's own warnings take the same way.
            auto tree = makeWidget ("label");
            // The double quote inside the text makes the writer warn, naming both the item and the
            // text.
            WidgetData::setProperty (tree, ids::popuptext, "a\"b");
            WidgetData::getVorristCodeForIdentifier (tree, "popupText");

            // A sink belongs to its thread: another instance's thread logs as before.
            std::thread other ([&faulty, &elsewhere]
                               {
                                   const WidgetData::ScopedLogSink sink ([&elsewhere] (const juce::String& m) { elsewhere.add (m); });
                                   WidgetData::setCustomWidgetState (makeWidget ("label"), faulty);
                               });
            // Joined within the inner scope, so the sinks of both threads are alive at once, and
            // elsewhere is complete before it is read.
            other.join();
        }

        WidgetData::setCustomWidgetState (makeWidget ("label"), "alpha(1e300)");
    }

    // With no sink left on this thread, the warning reaches the global log.
    WidgetData::setCustomWidgetState (makeWidget ("label"), "alpha(-1e300)");

    ASSERT_EQ (inner.size(), 2) << inner.joinIntoString ("\n");
    EXPECT_TRUE (inner[0].contains ("unclosed double quote")) << inner[0];
    EXPECT_TRUE (inner[1].contains ("popupText") && inner[1].contains ("a\"b")) << inner[1];
    ASSERT_EQ (elsewhere.size(), 1) << elsewhere.joinIntoString ("\n");
    EXPECT_TRUE (elsewhere[0].contains ("unclosed double quote"));
    ASSERT_EQ (outer.size(), 1) << outer.joinIntoString ("\n");
    EXPECT_TRUE (outer[0].contains ("1e300"));
    ASSERT_EQ (global.lines.size(), 1) << global.text();
    EXPECT_TRUE (global.lines[0].contains ("-1e300"));
}
