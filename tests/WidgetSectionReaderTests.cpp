/*
 * Checks how a document's widget lines become a tree of widgets and how its form line sets up the
 * processor. Each test makes a document, hands it to a processor through parseCsdFile or
 * createCsound, then reads back the tree, the fonts, the log files or the state that inspect()
 * exposes. Settings live on the processor and some outlast a parse, so the tests take a fresh
 * processor unless carrying over is the point. LogCapture stands in as the process-wide logger,
 * which separates its lines from those in a document's own log.
 */
#include "LoadingTestHelpers.h"

#include <limits>

using namespace LoadingTest;
namespace ids = VorristIdentifierIds;

namespace
{
// Parses the widget lines of a document written to the folder.
std::unique_ptr<VorristPluginProcessor> parse (const ScratchFolder& folder, const juce::String& widgetLines,
                                               const juce::String& name = "Reader.csd")
{
    // Calls that keep the default name all use Reader.csd, so a test that looks for a file named
    // after the document passes its own name.
    const auto document = folder.write (name, makeDocument (widgetLines));
    auto processor = makeProcessor (document);
    processor->parseCsdFile (linesOf (document));
    return processor;
}

// A missing or non-array text property gives an empty list, because getArray returns null for it,
// so a comparison fails instead of crashing.
juce::StringArray textOf (const juce::ValueTree& widget)
{
    juce::StringArray texts;

    if (const auto* array = widget.getProperty (ids::text).getArray())
        for (const auto& t : *array)
            texts.add (t.toString());

    return texts;
}
} // namespace

TEST (WidgetSectionReader, ReadsTheFixtureIntoNestedWidgets)
{
    const juce::File document (VORRIST_TEST_FIXTURES "/loading/WidgetSection.csd");
    // Declared before the processor, so it is destroyed after it and still receives what the
    // processor logs while going away.
    LogCapture quiet;
    auto processor = makeProcessor (document);
    processor->createCsound (document, true);

    const auto& tree = processor->getWidgetTree();

    // tree type | name | parent | isparent | lineNumber
    EXPECT_EQ (describeWidgets (tree), juce::StringArray ({
                                           "form|form||0|1.0",
                                           "gain|gain||0|3.0",
                                           "panel|panel||1|4.0",
                                           "brace|brace|panel|0|6.0",
                                           "inner|inner|panel|1|7.0",
                                           "on|on|inner|0|8.0",
                                           "after|after|panel|0|10.0",
                                           "WidgetFromLine_12|12||0|12.0",
                                           "wide|wide||0|13.0",
                                           "continued|continued||0|14.0",
                                           "rslider17|rslider17||0|17.0",
                                           "osc_ident1|rslider179999||0|17.0",
                                           "osc_ident2|rslider1710000||0|17.0",
                                           "osc_ident3|rslider1710001||0|17.0",
                                       }));

    // The line number is held as a double, which is why the rows above end in 1.0 and not 1.
    EXPECT_TRUE (findWidget (tree, "gain").getProperty (ids::linenumber).isDouble());
    EXPECT_EQ (findWidget (tree, "gain").getProperty (ids::csdfile).toString(), document.getFullPathName());

    // Quoted braces neither open nor close a block.
    EXPECT_FALSE (findWidget (tree, "brace").hasProperty (ids::containsOpeningCurlyBracket));
    EXPECT_FALSE (findWidget (tree, "on").hasProperty (ids::containsClosingCurlyBracket));
    // The counterpart to brace: a real opening brace sets the mark, and on, the next widget, has
    // inner as its parent.
    EXPECT_EQ (findWidget (tree, "inner").getProperty (ids::containsOpeningCurlyBracket), juce::var (1));
    EXPECT_EQ (textOf (findWidget (tree, "brace")), juce::StringArray ("{"));

    // Indentation, tabs read as blanks.
    EXPECT_EQ (findWidget (tree, "brace").getProperty ("precedingCharacters").toString(), " ");
    EXPECT_EQ (findWidget (tree, "on").getProperty ("precedingCharacters").toString(), "  ");
    EXPECT_EQ (findWidget (tree, "gain").getProperty ("precedingCharacters").toString(), "");

    EXPECT_EQ (WidgetData::getBounds (findWidget (tree, "wide")), juce::Rectangle<int> (0, 0, 400, 20));

    // All three lines of the continued widget, and its quoted semicolon.
    const auto continued = findWidget (tree, "continued");
    EXPECT_EQ (WidgetData::getBounds (continued), juce::Rectangle<int> (10, 40, 60, 20));
    EXPECT_EQ (textOf (continued), juce::StringArray ("a; b"));
    EXPECT_EQ (continued.getProperty (ids::fontcolour).toString(), "ffff0000");

    // The tree is flat and nesting is only a property, so child indices follow the rows above: 0
    // to 10 run from form to rslider17, and 11 to 13 are the array elements. With k = 0, child 11
    // has channel osc1 and identchannel osc_ident1.
    for (int k = 0; k < 3; ++k)
    {
        const auto element = tree.getChild (11 + k);
        EXPECT_EQ (element.getProperty (ids::channel).toString(), "osc" + juce::String (k + 1));
        EXPECT_EQ (element.getProperty (ids::identchannel).toString(), "osc_ident" + juce::String (k + 1));
    }

    // Indexed from the end, so the number of macros listed before it does not matter.
    const auto macroNames = findWidget (tree, "wide").getProperty (ids::macronames);
    ASSERT_TRUE (macroNames.isArray());
    EXPECT_EQ (macroNames[macroNames.size() - 2].toString(), "$SCREEN_WIDTH");

    // None of these three is what a form with only a size gives (1, 128 and 0, see FormSettings),
    // so each was read from the fixture.
    EXPECT_EQ (processor->inspect().guiUpdateMode(), 0);
    EXPECT_EQ (processor->inspect().guiRefreshRate(), 64);
    EXPECT_EQ (processor->inspect().preCycleCount(), 3);
}

TEST (WidgetSectionReader, FormSettings)
{
    struct Case
    {
        const char* form;
        int guiMode;
        int refresh;
        int preCycles;
    };

    // The size-only row shows the defaults. Fractions are cut towards zero, so -7.9 gives -7 and
    // 2.99 gives 2, and values beyond the int range stop at its ends. In the last row the second
    // form brings guiMode back to its default 1: the lines are not merged.
    const Case cases[] = {
        { R"(form guiMode("queue"))", 0, 128, 0 },
        { R"(form guiMode("polling"))", 1, 128, 0 },
        { R"(form guiMode("both"))", 2, 128, 0 },
        { "form size(100, 100)", 1, 128, 0 },
        { "form guiRefresh(-7.9) preCycles(2.99)", 1, -7, 2 },
        { "form guiRefresh(1e30) preCycles(-1e30)", 1, std::numeric_limits<int>::max(), std::numeric_limits<int>::min() },
        // The last form line wins.
        { "form guiMode(\"queue\") guiRefresh(16)\nform guiRefresh(32)", 1, 32, 0 },
    };

    ScratchFolder folder;

    for (const auto& c : cases)
    {
        auto processor = parse (folder, c.form);
        EXPECT_EQ (processor->inspect().guiUpdateMode(), c.guiMode) << c.form;
        EXPECT_EQ (processor->inspect().guiRefreshRate(), c.refresh) << c.form;
        EXPECT_EQ (processor->inspect().preCycleCount(), c.preCycles) << c.form;
    }

    // A document without a form keeps what the processor had.
    const auto document = folder.write ("NoForm.csd", makeDocument ("rslider channel(\"a\")"));
    auto processor = makeProcessor (document);
    // 0 differs from the 1 that a form without guiMode would set, so a reset to the default would
    // show.
    processor->inspect().guiUpdateMode() = 0;
    processor->parseCsdFile (linesOf (document));
    EXPECT_EQ (processor->inspect().guiUpdateMode(), 0);
}

TEST (WidgetSectionReader, LoggerOneWritesALogBesideTheDocument)
{
    ScratchFolder folder;

    // Only the value 1 turns the log on; 2 leaves the logger null and creates no file. The log
    // takes the document's name without its extension, plus _Log.txt.
    auto quietProcessor = parse (folder, "form logger(2)", "Quiet.csd");
    EXPECT_EQ (quietProcessor->inspect().fileLogger(), nullptr);
    EXPECT_FALSE (folder.folder.getChildFile ("Quiet_Log.txt").exists());

    LogCapture global;
    auto processor = parse (folder, "form logger(1)", "Noisy.csd");
    ASSERT_NE (processor->inspect().fileLogger(), nullptr);

    processor->logMessage ("into the file");
    const auto log = folder.folder.getChildFile ("Noisy_Log.txt");
    ASSERT_TRUE (log.existsAsFile());
    EXPECT_TRUE (log.loadFileAsString().contains ("Vorrist Log.."));
    EXPECT_TRUE (log.loadFileAsString().contains ("into the file"));

    // The log belongs to this instance: the process-wide logger is untouched.
    EXPECT_EQ (juce::Logger::getCurrentLogger(), &global);
    EXPECT_FALSE (global.lines.contains ("into the file"));
}

TEST (WidgetSectionReader, WidgetLineWarningsGoToTheLogOfTheDocumentThatHasThem)
{
    ScratchFolder folder;
    // Three double quotes: the one before l closes the first, and the one after l opens a string
    // that nothing closes.
    const auto faulty = folder.write ("Faulty.csd", makeDocument ("form logger(1)\nlabel bounds(0, 0, 80, 16) text(\"unclosed) channel(\"l\")"));
    const auto sound = folder.write ("Sound.csd", makeDocument ("form logger(1)\nlabel bounds(0, 0, 80, 16) channel(\"l\")"));

    LogCapture global;
    // Both processors exist before either document is loaded, so a warning sent through anything
    // they share could reach the wrong log.
    auto first = makeProcessor (faulty);
    auto second = makeProcessor (sound);
    first->createCsound (faulty, true);
    second->createCsound (sound, true);

    const auto faultyLog = folder.folder.getChildFile ("Faulty_Log.txt").loadFileAsString();
    const auto soundLog = folder.folder.getChildFile ("Sound_Log.txt").loadFileAsString();

    // Equal first and last positions mean at most one occurrence. Both are -1 when the text is
    // absent, so the next check proves that it is there.
    EXPECT_EQ (faultyLog.indexOf ("unclosed double quote"), faultyLog.lastIndexOf ("unclosed double quote")) << "logged once";
    EXPECT_TRUE (faultyLog.contains ("unclosed double quote") && faultyLog.contains ("text(\"unclosed)")) << faultyLog;
    EXPECT_FALSE (soundLog.contains ("unclosed")) << soundLog;
    EXPECT_FALSE (global.text().contains ("unclosed")) << global.text();
}

TEST (WidgetSectionReader, TypefaceAndAutomaticUpdate)
{
    ScratchFolder folder;
    const juce::File dejaVu ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    // Copied under another name, so the typeface name checked below has to come from inside the
    // font and not from the file name.
    ASSERT_TRUE (dejaVu.copyFileTo (folder.folder.getChildFile ("Face.ttf")));

    // Resolved against the document's folder, not the working directory.
    auto processor = parse (folder, "form typeface(\"Face.ttf\") autoUpdate()");
    EXPECT_EQ (processor->getCustomFontFile(), folder.folder.getChildFile ("Face.ttf").getFullPathName());
    EXPECT_EQ (processor->getCustomFont().getHeight(), 14.0f);
    EXPECT_EQ (processor->getCustomFont().getTypefaceName(), "DejaVu Sans");
    EXPECT_TRUE (processor->inspect().autoUpdateEnabled());

    // A missing face falls back and keeps the last face file; a later
    // document without autoUpdate() does not clear the flag.
    const auto document = folder.write ("Missing.csd", makeDocument ("form typeface(\"Gone.ttf\")"));
    // parseCsdFile receives only the lines, so the path of the new document is set on the
    // processor first.
    processor->inspect().currentCsdFile() = document;
    processor->parseCsdFile (linesOf (document));
    // The height tells the outcomes apart: 14 for a face that loaded, 999 for the fallback.
    EXPECT_EQ (processor->getCustomFont().getHeight(), 999.0f);
    EXPECT_EQ (processor->getCustomFontFile(), folder.folder.getChildFile ("Face.ttf").getFullPathName());
    EXPECT_TRUE (processor->inspect().autoUpdateEnabled());

    // A new processor starts with the flag off, so the true above was kept from the first parse.
    EXPECT_FALSE (parse (folder, "form size(10, 10)")->inspect().autoUpdateEnabled());
}
