/*
 * Feeds colour items to the widget line parser and checks which property each one lands in and
 * with what text. Most tests give expectCases rows of a type word, the properties the widget
 * starts with, the line, and the properties the line should leave, an empty text meaning none. The
 * others build a widget and call WidgetData directly, to see the log or a single function's
 * result. Colours are stored as hexadecimal text in the order alpha, red, green, blue, without
 * leading zeros, and colour lists as arrays of such texts.
 */
#include "WidgetLineTestHelpers.h"

using namespace WidgetLineTest;
namespace ids = VorristIdentifierIds;

TEST (WidgetLineColours, ColourTextsFromItems)
{
    // Alpha 128 is 80 in hexadecimal, and blue with alpha 0 shrinks to 'ff' as its leading zeros
    // go. Values wrap at 256: 300 becomes 44, or 2c, and -1 becomes ff. A single 128 is a grey,
    // but a single 0, 256 or -5 gives white, like an unknown name. Two or five values give '0'.
    // Numbers are read up to the first character that does not fit, so 10abc is 10, or 0a.
    expectCases ({
        { "hslider", {}, "colour(255, 0, 0)", "colour='ffff0000'" },
        { "hslider", {}, "colour(255, 0, 0, 128)", "colour='80ff0000'" },
        { "hslider", {}, "colour(0, 0, 255, 0)", "colour='ff'" },
        { "hslider", {}, "colour(300, 0, 0)", "colour='ff2c0000'" },
        { "hslider", {}, "colour(-1, 0, 0)", "colour='ffff0000'" },
        { "hslider", {}, "colour(128)", "colour='ff808080'" },
        { "hslider", {}, "colour(0)", "colour='ffffffff'" },
        { "hslider", {}, "colour(256)", "colour='ffffffff'" },
        { "hslider", {}, "colour(-5)", "colour='ffffffff'" },
        { "hslider", {}, R"(colour("Red"))", "colour='ffff0000'" },
        { "hslider", {}, R"(colour(" grey "))", "colour='ff808080'" },
        { "hslider", {}, R"(colour("nocolour"))", "colour='ffffffff'" },
        { "hslider", {}, "colour()", "colour='ffffffff'" },
        { "hslider", {}, "colour(255, 0)", "colour='0'" },
        { "hslider", {}, "colour(1, 2, 3, 4, 5)", "colour='0'" },
        // A trailing comma makes a fourth, empty value: alpha 0.
        { "hslider", {}, "colour(255, 0, 0,)", "colour='ff0000'" },
        { "hslider", {}, "colour(0x, 10abc, 0)", "colour='ff000a00'" },
    });

    EXPECT_EQ (WidgetData::getColourFromText ({}), juce::Colours::white);
    EXPECT_EQ (WidgetData::getColourText (juce::Colour (0xff00ff00)), "ff00ff00");
}

TEST (WidgetLineColours, RoutingByIdentifierAndWidgetType)
{
    // On checkboxes and buttons a bare colour means the on state, the same as colour:1, whereas a
    // bare fontColour on a button means the off state, the same as fontColour:0. A slider has no
    // states, so 0 and 1 both reach colour and 2 sets nothing.
    expectCases ({
        { "checkbox", {}, "colour(255, 0, 0)", "onColour='ffff0000'" },
        { "checkbox", {}, "colour:1(255, 0, 0)", "onColour='ffff0000'" },
        { "checkbox", {}, "colour:0(255, 0, 0)", "colour='ffff0000'" },
        { "button", {}, "colour(255, 0, 0)", "onColour='ffff0000'" },
        { "button", {}, "colour:1(255, 0, 0)", "onColour='ffff0000'" },
        { "button", {}, "colour:0(255, 0, 0)", "colour='ffff0000'" },
        { "filebutton", {}, "colour(255, 0, 0)", "onColour='ffff0000'" },
        { "hslider", {}, "colour(255, 0, 0)", "colour='ffff0000'" },
        { "hslider", {}, "colour:1(255, 0, 0)", "colour='ffff0000'" },
        { "hslider", {}, "colour:0(255, 0, 0)", "colour='ffff0000'" },
        { "hslider", {}, "colour:2(255, 0, 0)", "" },
        { "button", {}, R"(fontColour("white"))", "fontColour='ffffffff'" },
        { "button", {}, R"(fontColour:0("white"))", "fontColour='ffffffff'" },
        { "button", {}, R"(fontColour:1("white"))", "onFontColour='ffffffff'" },
        { "label", {}, R"(backgroundColour("blue") fillColour(1, 2, 3))",
          "backgroundColour='ff0000ff'; fillColour='ff010203'" },
        { "label", {}, R"(TextColour("blue"))", "" },
    });

    auto tree = makeWidget ("checkbox");
    // Called directly with "colours(", the function writes the off colour even on a checkbox,
    // where a bare colour item would set onColour.
    WidgetData::setColourByNumber ("0, 255, 0", tree, "colours(");
    EXPECT_EQ (WidgetData::getStringProp (tree, ids::colour), "ff00ff00");
}

TEST (WidgetLineColours, ColourLists)
{
    // Writing at index 2 of a missing list fills places 0 and 1 with '0'. An item without a number
    // writes place 0 and leaves the others alone, so the order of items on a line does not lose
    // earlier colours.
    expectCases ({
        { "gentable", {}, "tableColour:2(0, 0, 255)", "tableColour=['0', '0', 'ff0000ff']" },
        { "gentable", {}, "tableColour:2(0, 0, 255) tableColour(255, 0, 0)", "tableColour=['ffff0000', '0', 'ff0000ff']" },
        { "gentable", {}, R"(tableColours("lime"))", "tableColour=['ff00ff00']" },
        { "vmeter", { { "meterColour", array ({ "ff000000", "ff111111", "ff222222" }) } }, "meterColour:1(255, 255, 255)",
          "meterColour=['ff000000', 'ffffffff', 'ff222222']" },
        // A single colour counts as a list of one.
        { "signaldisplay", { { "tableColour", "ff00ff00" } }, "tableColour:1(255, 0, 0)", "tableColour=['ff00ff00', 'ffff0000']" },
    });
}

TEST (WidgetLineColours, ColourListIndicesAreBounded)
{
    // A size of 0 means that no list may be made.
    struct Case
    {
        const char* line;
        int expectedSize;
        int logLines;
    };

    // Places 0 to 255 exist. A negative index is dropped with one log line. An index above 255 is
    // held at 255, also with one log line, so 256 fills the same place as 255 and the list never
    // grows past 256. The eleven-digit numbers do not fit in 32 bits and must not wrap into the
    // valid range.
    const Case cases[] = {
        { "tableColour:-1(255, 0, 0)", 0, 1 },
        { "meterColour:-99999999999(255, 0, 0)", 0, 1 },
        { "tableColour:255(255, 0, 0)", 256, 0 },
        { "tableColour:256(255, 0, 0)", 256, 1 },
        { "meterColour:99999999999(255, 0, 0)", 256, 1 },
    };

    for (const auto& c : cases)
    {
        CapturedLog log;
        auto tree = makeWidget ("gentable");
        WidgetData::setCustomWidgetState (tree, c.line);

        // The rows use two different properties, so the one to look up is taken from the text
        // before the colon.
        const auto name = juce::String (c.line).upToFirstOccurrenceOf (":", false, false);
        const auto colours = WidgetData::getProperty (tree, juce::Identifier (name));

        // A var that holds no array has size 0, which covers the rows where the property was never
        // set.
        EXPECT_EQ (colours.size(), c.expectedSize) << c.line;
        EXPECT_EQ (log.lines.size(), c.logLines) << c.line;

        if (c.expectedSize > 0)
        {
            EXPECT_EQ (colours[c.expectedSize - 1].toString(), "ffff0000") << c.line;
        }
    }
}

TEST (WidgetLineColours, OnSvgLinesColourNamesAreNotCut)
{
    // Beside an svgElement item, fontColour:0 keeps its number and becomes a property of that very
    // name, while colour:1 and tableColour:1 leave nothing. A bare colour works as usual.
    expectCases ({
        { "image", {}, R"(svgElement("<g/>") fontColour:0(255, 0, 0) colour:1(0, 255, 0) tableColour:1(1, 2, 3))",
          "svgElement='<g/>'; fontColour:0='ffff0000'" },
        { "image", {}, R"(svgElement("<g/>") colour(0, 255, 0))", "svgElement='<g/>'; colour='ff00ff00'" },
    });
}
