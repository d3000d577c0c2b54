/*
 * Checks how DocumentLoader collects macros from a document's lines and puts their values into
 * widget lines. getMacros fills a lookup table and two parallel lists and adds $SCREEN_WIDTH and
 * $SCREEN_HEIGHT from the loader's current screen size, so the size has to be set first.
 * expandMacroText then rewrites one line in place. The later tests cover what a second reading
 * resets, where load gets the screen size, and the limits on total growth and on the length of a
 * reference.
 */
#include "DocumentTestHelpers.h"

#include "DocumentLoader.h"

using namespace LoadingTest;

namespace
{
// A var that holds no array gives an empty list, which then fails the comparison with the expected
// names.
juce::StringArray toStrings (const juce::var& value)
{
    juce::StringArray strings;

    if (const auto* array = value.getArray())
        for (const auto& element : *array)
            strings.add (element.toString());

    return strings;
}

struct MacroLoader
{
    MacroLoader (const juce::StringArray& lines, int width = 400, int height = 300)
    {
        loader.screenWidth = width;
        loader.screenHeight = height;
        loader.getMacros (lines);
    }

    // Takes the line by value because expandMacroText changes it in place; the caller keeps its
    // own text to compare with.
    juce::String expand (juce::String line)
    {
        loader.expandMacroText (line);
        return line;
    }

    DocumentLoader loader;
};
} // namespace

TEST (WidgetMacros, DefinesFromEveryLineOfTheDocument)
{
    // The input mixes defines inside and after the section, an upper-case one, one with a tab and
    // no "#", and two without a name, which add nothing.
    MacroLoader macros ({
        "<Vorrist>",
        "#define SIZE 100, 50",
        "#define GREY colour(100, 100, 100) ; grey",
        "#define TITLE text(\"a; b\")",
        "#define",
        "#define   ",
        "</Vorrist>",
        "#DEFINE FREQ #440#",
        "\tdefine SIZE 7",
    });

    const auto& table = macros.loader.macroText;
    // The later SIZE replaces the earlier one, and its " 7" from macroStrings has gained a blank
    // on each side.
    EXPECT_EQ (table["$SIZE"], "  7 ");
    EXPECT_EQ (table["$GREY"], "  ");
    EXPECT_EQ (table["$TITLE"], "  text(\"a; b\") ");
    EXPECT_EQ (table["$FREQ"], "  #440# ");
    EXPECT_EQ (table["$SCREEN_WIDTH"], "400");
    EXPECT_EQ (table["$SCREEN_HEIGHT"], "300");
    // Four distinct defines and the two screen macros.
    EXPECT_EQ (table.size(), 6);

    // The lists keep one entry for each named define in reading order, so $SIZE stands twice here
    // though the table has it once.
    EXPECT_EQ (toStrings (macros.loader.macroNames),
               juce::StringArray ({ "$SIZE", "$GREY", "$TITLE", "$FREQ", "$SIZE", "$SCREEN_WIDTH", "$SCREEN_HEIGHT" }));
    EXPECT_EQ (toStrings (macros.loader.macroStrings),
               juce::StringArray ({ " 100, 50", " ", " text(\"a; b\")", " #440#", " 7", "400", "300" }));
}

TEST (WidgetMacros, ExpandsWholeReferencesOnly)
{
    MacroLoader macros ({ "#define SIZE 100, 50", "#define A 1", "#define AB 2", "#define Y 5" }, -12, 300);

    struct Case
    {
        const char* line;
        const char* expanded;
    };

    // A defined value brings its own padding, so $SIZE gives "  100, 50 " inside the brackets,
    // while the screen macros go in bare, the negative width included.
    const Case cases[] = {
        { "hslider size($SIZE)", "hslider size(  100, 50 )" },
        { "hslider bounds(0, 0, $SCREEN_WIDTH, 20)", "hslider bounds(0, 0, -12, 20)" },
        { "hslider bounds($SCREEN_HEIGHT, 0, 1, 1)", "hslider bounds(300, 0, 1, 1)" },
        // Only where a token begins, and not inside quotes.
        { "hslider bounds(0,$Y, 10, 10)", "hslider bounds(0,$Y, 10, 10)" },
        { "label text(\"$SIZE\")", "label text(\"$SIZE\")" },
        // Undefined references go with their glued punctuation.
        { "hslider channel($NOPE)", "hslider channel(" },
        { "hslider bounds($NOPE, 0, 10, 10)", "hslider bounds( 0, 10, 10)" },
        // A name never replaces part of a longer one.
        { "label alpha($A) visible($AB)", "label alpha(  1 ) visible(  2 )" },
        { "label visible($AB) alpha($A)", "label visible(  2 ) alpha(  1 )" },
        { "label alpha($AB)", "label alpha(  2 )" },
        { "label alpha($ABC) visible($A)", "label alpha( visible(  1 )" },
        { "label alpha($A_2) visible($A)", "label alpha( visible(  1 )" },
        // A resolved reference is replaced wherever it stands whole.
        { "label text(\"$A\") alpha($A)", "label text(\"  1 \") alpha(  1 )" },
        { "label alpha(2)", "label alpha(2)" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (macros.expand (c.line), juce::String (c.expanded)) << c.line;
}

TEST (WidgetMacros, AReloadForgetsDeletedDefines)
{
    MacroLoader macros ({ "#define GONE alpha(0)", "#define KEPT alpha(1)" });
    // The blank after "label" and the two that lead the stored value make three.
    EXPECT_EQ (macros.expand ("label $GONE"), "label   alpha(0) ");

    // The new width is only picked up by the next getMacros; the height stays 300.
    macros.loader.screenWidth = 800;
    macros.loader.getMacros ({ "#define KEPT alpha(0.5)" });

    // $GONE is now undefined and vanishes, leaving the blanks on both sides of it; with the two
    // that lead the value of $KEPT they make four.
    EXPECT_EQ (macros.expand ("label $GONE $KEPT"), "label    alpha(0.5) ");
    EXPECT_EQ (macros.expand ("label bounds(0, 0, $SCREEN_WIDTH, 1)"), "label bounds(0, 0, 800, 1)");
    EXPECT_EQ (toStrings (macros.loader.macroNames), juce::StringArray ({ "$KEPT", "$SCREEN_WIDTH", "$SCREEN_HEIGHT" }));
}

TEST (WidgetMacros, ScreenSizeComesFromTheLastFormLineOfTheSection)
{
    ScratchFolder folder;
    LogCapture quiet;

    // The second form line overrides the first, and its 400.7 is cut to 400; the line added after
    // the section does not count.
    const auto document = folder.write ("Screen.csd", makeDocument ("form size(200, 100)\n"
                                                                    "form size(400.7, 300)\n"
                                                                    "hslider bounds(0, 0, $SCREEN_WIDTH, $SCREEN_HEIGHT) channel(\"s\")")
                                                          + "form size(999, 999)\n");
    DocumentLoader loader;
    const auto loaded = loader.load (document, document.loadFileAsString());

    EXPECT_EQ (loader.screenWidth, 400);
    EXPECT_EQ (loader.screenHeight, 300);
    EXPECT_EQ (WidgetData::getBounds (findWidget (loaded.section.widgets, "s")), juce::Rectangle<int> (0, 0, 400, 300));

    // Without a form line both stay 0 on the first load.
    const auto formless = folder.write ("Formless.csd", makeDocument ("hslider bounds(0, 0, $SCREEN_WIDTH, 5) channel(\"s\")"));
    DocumentLoader other;
    other.load (formless, formless.loadFileAsString());
    EXPECT_EQ (other.screenWidth, 0);
    EXPECT_EQ (other.screenHeight, 0);
}

// What the expansions after one reading of the macros add is bounded: the
// lines past the bound keep their references, and that is said once.
TEST (WidgetMacros, ExpansionStopsAtTheDocumentsBound)
{
    LogCapture log;
    // 8000 times nine characters, so one expansion adds about 72,000.
    const auto big = juce::String::repeatedString ("alpha(1) ", 8000);
    MacroLoader macros (juce::StringArray { "#define BIG " + big });

    using Expansion = DocumentLoader::MacroExpansion;
    ASSERT_EQ (macros.loader.macroExpansion.limit, Expansion::minimum);

    const juce::String line ("label $BIG");
    // Growth is measured on a first real expansion, which already uses up part of the bound.
    // "fitting" is how many more go in: with a growth of 100 and a bound of 1050, (1050 - 100) /
    // 100 gives 9, so ten in all.
    const auto growth = static_cast<juce::int64> (macros.expand (line).length() - line.length());
    const auto fitting = static_cast<int> ((Expansion::minimum - growth) / growth);

    int expanded = 1;

    // Ten rounds more than fit, so that refused expansions follow the last accepted one.
    for (int i = 0; i < fitting + 10; ++i)
        if (macros.expand (line) != line)
            ++expanded;

    EXPECT_EQ (expanded, fitting + 1);
    // Once the bound is hit, even a reference whose value is shorter than its name is left alone.
    EXPECT_EQ (macros.expand ("label $SCREEN_WIDTH"), "label $SCREEN_WIDTH");

    // Equal first and last positions mean a single message, but they are also equal (-1) when
    // there is none, hence the next check.
    EXPECT_EQ (log.text().indexOf ("macros expand to more than 16 MB"), log.text().lastIndexOf ("macros expand to more than 16 MB"));
    EXPECT_TRUE (log.text().contains ("macros expand to more than 16 MB")) << log.text();

    // Reading the macros again starts a new bound; a large document gets a
    // larger one.
    macros.loader.getMacros ({ "#define BIG " + big });
    EXPECT_NE (macros.expand (line), line);

    // A hundred lines of 72,000 characters: the limit has to be at least "factor" times these 7.2
    // million.
    juce::StringArray large;

    for (int i = 0; i < 100; ++i)
        large.add (big);

    macros.loader.getMacros (large);
    EXPECT_GE (macros.loader.macroExpansion.limit, Expansion::factor * 100 * big.length());
}

// A reference is at most so long; a longer "$" word is no reference and
// stays where it stands.
TEST (WidgetMacros, AnOverlongReferenceIsLeftAsItStands)
{
    LogCapture log;
    MacroLoader macros ({ "#define A 1" });
    // The "$" counts towards the length, so one "x" less makes the word exactly as long as
    // allowed.
    const auto longest = "$" + juce::String::repeatedString ("x", static_cast<int> (DocumentLoader::maxMacroReferenceLength) - 1);

    // At the limit it is still a reference, though an undefined one: it is dropped without a
    // message and the two blanks around it remain.
    EXPECT_EQ (macros.expand ("label " + longest + " alpha($A)"), "label  alpha(  1 )");
    EXPECT_TRUE (log.lines.isEmpty()) << log.text();

    // With one character more the word stays and is logged, while $A on the same line is still
    // expanded.
    EXPECT_EQ (macros.expand ("label " + longest + "y alpha($A)"), "label " + longest + "y alpha(  1 )");
    ASSERT_EQ (log.lines.size(), 1);
    EXPECT_TRUE (log.lines[0].contains ("longer than 256 characters")) << log.lines[0];
}
