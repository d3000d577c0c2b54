/*
 * Parses items that label, size or fill the rows, columns and cells of matrix-like widgets, along
 * with some small lists, flags and scales, and checks the stored properties. The prefix tests look
 * at list entries by index, since such a list has at least 64 entries and grows when a line names
 * a somewhat higher one. CapturedLog counts the warnings that a refused index leaves behind.
 */
#include "WidgetLineTestHelpers.h"

#include <map>

using namespace WidgetLineTest;
namespace ids = VorristIdentifierIds;

TEST (WidgetLineMatrix, PrefixLists)
{
    struct Case
    {
        const char* line;
        int expectedSize;
        std::map<int, juce::String> labels; // every other entry is empty
        int logLines;
    };

    // The first piece names one or more indices split by colons, so 0:2 labels entries 0 and 2 but
    // not 1. The last piece is the label, which makes 5 both index and label in colPrefix(5). A
    // negative index is skipped silently, 5000 is skipped with a warning, and backslashes become
    // double quotes.
    const Case cases[] = {
        { "colPrefix(0:2, Step)", 64, { { 0, " Step" }, { 2, " Step" } }, 0 },
        { "colPrefix(3, a, b)", 64, { { 3, " b" } }, 0 },
        { "colPrefix(5)", 64, { { 5, "5" } }, 0 },
        { "colPrefix(-1, x)", 64, {}, 0 },
        { R"(colPrefix(1, say \hi\))", 64, { { 1, R"( say "hi")" } }, 0 },
        // A row or column beyond the 64 gets its label at its own index.
        { "colPrefix(70, Far)", 71, { { 70, " Far" } }, 0 },
        { "colPrefix(0:5000, Far)", 64, { { 0, " Far" } }, 1 },
        { "rowPrefix(1, A) rowPrefix(2, B)", 64, { { 1, " A" }, { 2, " B" } }, 0 },
    };

    for (const auto& c : cases)
    {
        CapturedLog log;
        auto tree = makeWidget ("eventsequencer");
        WidgetData::setCustomWidgetState (tree, c.line);

        const auto name = juce::String (c.line).upToFirstOccurrenceOf ("(", false, false);
        const auto entries = WidgetData::getProperty (tree, juce::Identifier (name));
        ASSERT_TRUE (entries.isArray()) << c.line;
        EXPECT_EQ (entries.size(), c.expectedSize) << c.line;
        EXPECT_EQ (log.lines.size(), c.logLines) << c.line;

        for (int i = 0; i < entries.size(); ++i)
        {
            const auto label = c.labels.count (i) > 0 ? c.labels.at (i) : juce::String();
            // Entries without a label are compared with empty text, so a label written to a wrong
            // index fails too.
            EXPECT_EQ (entries[i].toString(), label) << c.line << ", entry " << i;
        }
    }
}

TEST (WidgetLineMatrix, PrefixListsKeepTheirEntriesAndParseTheSameTwice)
{
    auto tree = makeWidget ("eventsequencer");
    const juce::String line = "colPrefix(1, A) colPrefix(70, Z) rowPrefix(3, B)";

    WidgetData::setCustomWidgetState (tree, line);
    const auto once = describeProperties (tree);
    WidgetData::setCustomWidgetState (tree, line);
    // The second parse finds the 71 column entries of the first and must neither extend nor empty
    // them.
    EXPECT_EQ (describeProperties (tree), once);

    // A shorter list is discarded, a full one kept.
    auto shortList = makeWidget ("eventsequencer", { { "colPrefix", array ({ "keep" }) } });
    WidgetData::setCustomWidgetState (shortList, "colPrefix(1, A)");
    // The line names column 1, so "keep" would still stand at entry 0 had the short list been
    // extended.
    EXPECT_EQ (WidgetData::getProperty (shortList, ids::colprefix)[0].toString(), "");
}

TEST (WidgetLineMatrix, CellsListsFlagsAndScales)
{
    // cellData takes its last piece as the text, so cellData(2) stores 2, 0 and '2'. keyPressed
    // reads a letter as 0, refreshFiles is 1 even for an argument of 0, and a missing scaleY
    // becomes 0, not a copy of scaleX.
    expectCases ({
        { "eventsequencer", {}, "matrixSize(8, 16)", "matrixRows=d8; matrixCols=d16" },
        { "eventsequencer", {}, "matrixSize(8)", "matrixRows=d8; matrixCols=d0" },
        { "eventsequencer", {}, "cellData(2, 3, Go)", "celldata=[i2, i3, ' Go']" },
        { "eventsequencer", {}, "cellData(2)", "celldata=[i2, i0, '2']" },
        { "eventsequencer", {}, R"(cellData(0, 1, \x\))", R"(celldata=[i0, i1, ' "x"'])" },
        { "signaldisplay", {}, R"(signalVariable("aL", " aR"))", "signalVariable=['aL', 'aR']" },
        { "path", {}, "points(1, 2, 3)", "points=['1', '2', '3']" },
        { "path", {}, "points()", "points=['']" },
        { "keyboard", {}, "keyPressed(a, 65)", "keyPressed=[i0, i65]" },
        { "keyboard", {}, "keyPressed()", "keyPressed=[i0]" },
        { "combobox", {}, "refreshFiles()", "refreshFiles=i1" },
        { "combobox", {}, "refreshFiles(0)", "refreshFiles=i1" },
        { "form", {}, "rescale(0.5)", "scaleX=d0.5; scaleY=d0" },
        { "form", {}, "rescale(0.1, 2)", "scaleX=d0.10000000149011612; scaleY=d2" },
    });
}
