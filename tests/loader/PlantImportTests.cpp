// Imports, plants and plant scripts, as the loader reads them.

#include "DocumentTestHelpers.h"

#include "DocumentLoader.h"

using namespace LoadingTest;
namespace ids = VorristIdentifierIds;
using W = WidgetData;

namespace
{
// Checks how DocumentLoader expands a document's import list: plants are fitted into their
// instances, plain files are inserted as lines, and plant scripts add the lines they print. The
// import tests write files into a scratch folder, pass the document through importInto and read
// the expanded lines back with parse and channelsOf. Most script tests skip the files and call the
// script step directly through ScriptRun, which collects the errors. The remaining cases cover the
// limits on folders, links, import depth, XML nesting, script time, call depth and printed lines.
const juce::String knobLines { "image bounds(0, 0, 200, 200) {\n\trslider bounds(20, 20, 160, 160) channel(\"gain\")\n}" };

// The document's lines after the import, the plant records in the loader.
juce::StringArray importInto (DocumentLoader& loader, const juce::File& document, bool* namesImports = nullptr)
{
    // The loader must know the document before it reads the imports: addImportFiles receives only
    // the lines, while the files are looked up in the document's folder.
    loader.document = document;
    auto lines = linesOf (document);
    // The lines are expanded in place, so the list returned below is the document after the
    // import, and the result tells only whether it names any imports.
    const auto result = loader.addImportFiles (lines);

    if (namesImports != nullptr)
        *namesImports = result;

    return lines;
}

// Line lists compared as text, so that a failure shows them.
juce::String listed (const juce::StringArray& lines)
{
    return "{ " + lines.joinIntoString (" | ") + " }";
}

// Reads one widget line into a tree of its own, so that a test can compare values instead of the
// exact text the loader writes. The line is trimmed because lines inside a plant come out
// indented.
juce::ValueTree parse (const juce::String& line)
{
    juce::ValueTree tree ("parsed");
    W::setWidgetState (tree, line.trim(), 0);
    return tree;
}

// A widget with several channels holds them as an array, one with a single channel as a plain
// value. Both come back as a list, so callers compare them in the same way.
juce::StringArray channelsOf (const juce::ValueTree& tree)
{
    const auto value = W::getProperty (tree, ids::channel);
    juce::StringArray channels;

    if (const auto* elements = value.getArray())
        for (const auto& channel : *elements)
            channels.add (channel.toString());
    else
        channels.add (value.toString());

    return channels;
}

// For scripts that end by themselves: a sanitizer's build runs the
// interpreter many times slower than the plug-in's limit allows, and a busy
// machine as many times again (a recursion 5,000 calls deep took over five
// minutes so).
const juce::RelativeTime unhurried = juce::RelativeTime::minutes (30.0);

// A loader whose script errors are collected.
struct ScriptRun
{
    // The handler keeps a pointer to this object, so a ScriptRun must stay where it was built: in
    // a copy, the handler would still add to the first object's errors.
    ScriptRun()
    {
        loader.scriptErrorHandler = [this] (const juce::String& message) { errors.add (message); };
    }

    // Gives the script a fresh plant that already holds the passed lines, and returns those lines
    // followed by what the script printed. The loader and the errors are shared by successive runs
    // on one object, so errors from an earlier run remain in the list.
    juce::StringArray run (const juce::String& script, juce::StringArray widgetLines = {})
    {
        PlantImportStruct plant;
        plant.widgetLines = widgetLines;
        loader.generateVorristCodeFromJS (plant, script);
        return plant.widgetLines;
    }

    DocumentLoader loader;
    juce::StringArray errors;
};
} // namespace

// The plant is 200 by 200 and its instance 100 by 100, so both axes scale by 0.5. The outer image
// takes the instance's own bounds, while the slider inside goes from 20, 20, 160, 160 to 10, 10,
// 80, 80, measured from the image.
TEST (PlantImport, AnInstanceGetsThePlantLinesInFrontOfItFittedIntoItsBounds)
{
    ScratchFolder folder;
    LogCapture quiet;
    folder.write ("knob.plant", makePlant ("myknob", "lib", knobLines));
    const auto document = folder.write ("Doc.csd", "<Vorrist>\nform size(400, 300) import(\"knob.plant\")\n"
                                                   "myknob bounds(10, 10, 100, 100) channel(\"k1\") namespace(\"lib\")\n</Vorrist>\n");
    DocumentLoader loader;
    bool namesImports = false;
    const auto lines = importInto (loader, document, &namesImports);
    EXPECT_TRUE (namesImports);

    ASSERT_GE (lines.size(), 7) << lines.joinIntoString ("\n");
    EXPECT_EQ (lines[2], "");
    EXPECT_TRUE (lines[3].startsWith ("image ") && lines[3].endsWith (" {")) << lines[3];
    EXPECT_TRUE (lines[4].startsWith (" rslider ")) << lines[4];
    EXPECT_EQ (lines[5], "}");
    // The instance line itself is kept unchanged, behind the lines that were made from it.
    EXPECT_EQ (lines[6], "myknob bounds(10, 10, 100, 100) channel(\"k1\") namespace(\"lib\")");

    const auto image = parse (lines[3]);
    const auto slider = parse (lines[4]);
    EXPECT_EQ (W::getBounds (image), juce::Rectangle<int> (10, 10, 100, 100));
    EXPECT_EQ (W::getBounds (slider), juce::Rectangle<int> (10, 10, 80, 80));
    EXPECT_EQ (listed (channelsOf (slider)), listed ({ "k1gain" }));

    for (const auto& tree : { image, slider })
    {
        EXPECT_EQ (W::getStringProp (tree, ids::plant), "5");
        EXPECT_EQ (W::getNumProp (tree, ids::surrogatelinenumber), 2.0f);
    }
}

// Both parts must agree: an instance without a namespace does not match a plant that has one, and
// a plant without one matches an instance without one. A line commented out with a semicolon is no
// instance.
TEST (PlantImport, InstancesMatchByNameAndNamespace)
{
    struct Case
    {
        const char* plantNamespace;
        const char* instance;
        bool expanded;
    };

    for (const auto& c : { Case { "lib", "myknob bounds(0, 0, 10, 10) channel(\"k\") namespace(\"lib\")", true },
                           Case { "lib", "myknob bounds(0, 0, 10, 10) channel(\"k\")", false },
                           Case { "", "myknob bounds(0, 0, 10, 10) channel(\"k\")", true },
                           Case { "lib", "myknob bounds(0, 0, 10, 10) channel(\"k\") namespace(\"other\")", false },
                           Case { "lib", ";myknob bounds(0, 0, 10, 10) channel(\"k\") namespace(\"lib\")", false },
                           Case { "", "otherknob bounds(0, 0, 10, 10) channel(\"k\")", false } })
    {
        // Each case gets a new folder and a new loader, so no plant record or file from the case
        // before can cause a match.
        ScratchFolder folder;
        LogCapture quiet;
        folder.write ("knob.plant", makePlant ("myknob", c.plantNamespace, knobLines));
        const auto document = folder.write ("Doc.csd", "<Vorrist>\nform import(\"knob.plant\")\n" + juce::String (c.instance) + "\n</Vorrist>\n");
        DocumentLoader loader;
        const auto lines = importInto (loader, document);

        // "kgain" can only arise from expansion, as the instance's "k" joined to the plant's
        // "gain"; neither file contains it.
        EXPECT_EQ (lines.joinIntoString ("\n").contains ("kgain"), c.expanded) << c.instance;
        // Matched or not, the instance line must survive the import.
        EXPECT_TRUE (lines.contains (c.instance)) << c.instance;
    }
}

// Uses one plant twice, under the channels p and q, to show that each instance gets its own set of
// prefixed names. Without the prefix both copies would share the same channels.
TEST (PlantImport, ChannelListsIdentChannelsAndSurrogateLines)
{
    ScratchFolder folder;
    LogCapture quiet;
    folder.write ("pair.plant", makePlant ("pair", "", "groupbox bounds(0, 0, 100, 50) identChannel(\"look\") {\n"
                                                       "xypad bounds(0, 0, 100, 50) channel(\"a\", \"b\")\n"
                                                       "checkbox bounds(0, 0, 10, 10) channel(\"cx\", \"cy\") channel(\"ch\")\n}"));
    const auto document = folder.write ("Doc.csd", "<Vorrist>\nform import(\"pair.plant\")\n"
                                                   "pair bounds(0, 0, 200, 100) channel(\"p\")\n"
                                                   "  pair bounds(0, 0, 200, 100) channel(\"q\")\n</Vorrist>\n");
    DocumentLoader loader;
    const auto lines = importInto (loader, document);

    juce::Array<juce::ValueTree> xypads, groups, checkboxes;

    // The lines are sorted by widget type in document order, so index 0 belongs to the instance p
    // and index 1 to q. The instance lines contain none of the three type names and are passed
    // over.
    for (const auto& line : lines)
    {
        if (line.contains ("xypad"))
            xypads.add (parse (line));
        else if (line.contains ("groupbox"))
            groups.add (parse (line));
        else if (line.contains ("checkbox"))
            checkboxes.add (parse (line));
    }

    ASSERT_EQ (xypads.size(), 2) << lines.joinIntoString ("\n");
    ASSERT_EQ (groups.size(), 2);
    ASSERT_EQ (checkboxes.size(), 2);
    EXPECT_EQ (listed (channelsOf (xypads[0])), listed ({ "pa", "pb" }));
    EXPECT_EQ (listed (channelsOf (xypads[1])), listed ({ "qa", "qb" }));
    // The ident channel is prefixed like an ordinary channel, so "look" becomes "plook" for the
    // first instance.
    EXPECT_EQ (W::getStringProp (groups[0], ids::identchannel), "plook");
    EXPECT_EQ (W::getStringProp (groups[1], ids::identchannel), "qlook");

    // Of repeated channel items the later is the widget's channel and the
    // pair before it gives the axis channels: each one is prefixed.
    for (const auto& [checkbox, prefix] : { std::pair { checkboxes[0], "p" }, std::pair { checkboxes[1], "q" } })
    {
        EXPECT_EQ (listed (channelsOf (checkbox)), listed ({ prefix + juce::String ("ch") })) << lines.joinIntoString ("\n");
        EXPECT_EQ (W::getStringProp (checkbox, ids::xchannel), prefix + juce::String ("cx"));
        EXPECT_EQ (W::getStringProp (checkbox, ids::ychannel), prefix + juce::String ("cy"));
    }

    EXPECT_FALSE (quiet.text().contains ("Widget code writer")) << quiet.text();

    // An indented instance line is no line of the document as written.
    EXPECT_EQ (W::getNumProp (xypads[0], ids::surrogatelinenumber), 2.0f);
    EXPECT_EQ (W::getNumProp (xypads[1], ids::surrogatelinenumber), -1.0f);
}

// The scale is the instance's size divided by that of the plant's first widget, so a zero there
// would divide by zero. With a width of 0, x and width keep 20 and 160, while the height still
// scales by 100 / 200, turning 20 and 160 into 10 and 80. The second case swaps the axes; in the
// third the instance has no bounds and nothing is scaled.
TEST (PlantImport, AZeroWidthOrHeightScalesByOne)
{
    struct Case
    {
        const char* instance;
        const char* firstPlantLine;
        juce::Rectangle<int> slider;
    };

    for (const auto& c : { Case { "knob bounds(10, 10, 100, 100) channel(\"k\")", "image bounds(0, 0, 0, 200) {", { 20, 10, 160, 80 } },
                           Case { "knob bounds(10, 10, 100, 100) channel(\"k\")", "image bounds(0, 0, 200, 0) {", { 10, 20, 80, 160 } },
                           Case { "knob channel(\"k\")", "image bounds(0, 0, 200, 200) {", { 20, 20, 160, 160 } } })
    {
        ScratchFolder folder;
        LogCapture quiet;
        folder.write ("knob.plant", makePlant ("knob", "", juce::String (c.firstPlantLine) + "\nrslider bounds(20, 20, 160, 160) channel(\"gain\")\n}"));
        const auto document = folder.write ("Doc.csd", "<Vorrist>\nform import(\"knob.plant\")\n" + juce::String (c.instance) + "\n</Vorrist>\n");
        DocumentLoader loader;
        const auto lines = importInto (loader, document);

        // The slider is the last widget before the closing brace. Had no brace been found, the
        // index would be out of range and give an empty string, which the next check reports.
        const auto sliderLine = lines[lines.indexOf ("}") - 1];
        ASSERT_TRUE (sliderLine.contains ("rslider")) << lines.joinIntoString ("\n");
        EXPECT_EQ (W::getBounds (parse (sliderLine)), c.slider) << c.instance << " / " << c.firstPlantLine;
    }
}

// Imports four files at once, each treated differently: a plant becomes a record, text that is no
// valid XML is inserted line by line, and XML that is no plant or declares entities is ignored
// with a message. One rejected file must not stop the others.
TEST (PlantImport, PlantFilesAreReadAsWritten)
{
    ScratchFolder folder;
    LogCapture log;

    // Two records of one plant file, in file order: lines, then what the script printed.
    folder.write ("twice.plant", "<plant>\n<name>twice</name>\n<vorristcode>\nlabel bounds(0, 0, 10, 10)\n</vorristcode>\n"
                                 "<vorristcodescript>\nif (1 < 2 && \"a\" != 'b') Vorrist.print(\"button bounds(0, 0, 10, 10)\");\n</vorristcodescript>\n"
                                 "<vorristcode>checkbox bounds(0, 0, 10, 10)</vorristcode>\n<Name>ignored</Name>\n</plant>\n");
    // Raw "&" in widget lines: not XML, so inserted as plain lines.
    folder.write ("broken.plant", "<plant>\n<name>broken</name>\n<vorristcode>\nlabel text(\"a & b\") channel(\"amp\")\n</vorristcode>\n</plant>\n");
    // XML but no plant.
    folder.write ("other.xml", "<something><name>x</name></something>\n");
    // An entity that names itself.
    folder.write ("entity.plant", "<!DOCTYPE plant [<!ENTITY loop \"&loop;\">]>\n<plant><name>&loop;</name></plant>\n");

    const auto document = folder.write ("Doc.csd", "<Vorrist>\nform import(\"twice.plant\", \"broken.plant\", \"other.xml\", \"entity.plant\")\n</Vorrist>\n");
    DocumentLoader loader;
    const auto lines = importInto (loader, document);

    // Only twice.plant may leave a record; broken.plant counts as plain text although it looks
    // like a plant.
    ASSERT_EQ (loader.importedPlants.size(), 1);
    const auto& plant = loader.importedPlants.getReference (0);
    // Element names are case-sensitive, so the later <Name> does not replace the name read from
    // <name>.
    EXPECT_EQ (plant.plantName, "twice");
    EXPECT_EQ (plant.plantNamespace, "");
    // The script sits between the two code elements, and so does the button it prints. Its raw <
    // and && would not pass as XML, yet the plant is read.
    EXPECT_EQ (listed (plant.widgetLines), listed ({ "label bounds(0, 0, 10, 10)", "button bounds(0, 0, 10, 10)", "checkbox bounds(0, 0, 10, 10)" }));

    EXPECT_TRUE (lines.contains ("label text(\"a & b\") channel(\"amp\")"));
    EXPECT_TRUE (log.lines.joinIntoString ("\n").contains ("other.xml is XML but not a plant; ignored"));
    EXPECT_TRUE (log.lines.joinIntoString ("\n").contains ("entity.plant declares XML entities; ignored"));
}

//==============================================================================

TEST (PlainImport, NamesThatLeaveTheDocumentsFolderAreRefused)
{
    // The file to be kept out lies in a second scratch folder and really exists, so a name that
    // got through would bring "stolen" into the lines.
    ScratchFolder outside;
    outside.write ("secret.txt", "rslider channel(\"stolen\")");
    ScratchFolder folder;
    folder.folder.getChildFile ("sub").createDirectory();
    folder.write ("sub/inner.txt", "rslider channel(\"inner\")");
    LogCapture log;

    const auto secret = outside.folder.getChildFile ("secret.txt").getFullPathName();
    // This path relies on both scratch folders having the same parent; otherwise it would lead to
    // no file.
    const auto relativeSecret = "../" + outside.folder.getFileName() + "/secret.txt";

    // The names cover an absolute path, a step up, a step up hidden behind a subfolder, a home
    // folder and a backslash path. The last two lead to no file made here, so for them the logged
    // refusal is the real evidence.
    for (const auto& name : { secret, relativeSecret, juce::String ("sub/../../" + outside.folder.getFileName() + "/secret.txt"),
                              juce::String ("~/secret.txt"), juce::String ("..\\secret.txt") })
    {
        // The capture spans all the cases, so it is emptied to make sure that the message found
        // below belongs to this name.
        log.lines.clear();
        const auto document = folder.write ("Doc.csd", makeDocument ("form import(\"" + name + "\", \"sub/inner.txt\")"));
        DocumentLoader loader;
        bool namesImports = false;
        const auto lines = importInto (loader, document, &namesImports);

        EXPECT_TRUE (namesImports);
        EXPECT_FALSE (lines.joinIntoString ("\n").contains ("stolen")) << name;
        // The second name in the same list is still imported: a refusal skips one file, not the
        // whole list, and a subfolder is allowed.
        EXPECT_TRUE (lines.contains ("rslider channel(\"inner\")")) << name;
        EXPECT_TRUE (log.lines.contains ("The import file name \"" + name + "\" leaves the document's folder; refused"))
            << name << "\n" << log.lines.joinIntoString ("\n");
    }
}

// The name may stay inside the folder while a link leads out of it: what
// counts is where the link leads. Two names for one file import it once.
TEST (PlainImport, LinksAreFollowedOnlyInsideTheDocumentsFolder)
{
    ScratchFolder outside;
    outside.write ("secret.txt", "rslider channel(\"stolen\")");
    ScratchFolder folder;
    folder.write ("parts.txt", "rslider channel(\"linked\")");
    LogCapture log;

    // The links must exist before the import runs, since a link that was not made would also keep
    // "stolen" out and the test would prove nothing.
    ASSERT_TRUE (TestSupport::makeLink (folder.folder.getChildFile ("inside.txt"), "parts.txt").exists());
    ASSERT_TRUE (TestSupport::makeLink (folder.folder.getChildFile ("outside.txt"), outside.folder.getChildFile ("secret.txt").getFullPathName()).exists());
    ASSERT_TRUE (TestSupport::makeLink (folder.folder.getChildFile ("relative-outside.txt"), "../" + outside.folder.getFileName() + "/secret.txt").exists());

    const auto document = folder.write ("Doc.csd", makeDocument ("form import(\"inside.txt\", \"outside.txt\", "
                                                                 "\"relative-outside.txt\", \"parts.txt\")"));
    DocumentLoader loader;
    const auto text = importInto (loader, document).joinIntoString ("\n");

    EXPECT_FALSE (text.contains ("stolen"));
    // Equal first and last positions mean that the text occurs at most once. Both are -1 when it
    // is missing, so the next check is needed to show that it occurs at all.
    EXPECT_EQ (text.indexOf ("channel(\"linked\")"), text.lastIndexOf ("channel(\"linked\")"));
    EXPECT_TRUE (text.contains ("channel(\"linked\")"));

    for (const auto* name : { "outside.txt", "relative-outside.txt" })
        EXPECT_TRUE (log.lines.contains ("The import file " + folder.folder.getChildFile (name).getFullPathName()
                                         + " leads outside the document's folder; refused"))
            << name << "\n" << log.text();

    // The import list names inside.txt first, and that link leads to parts.txt. When parts.txt
    // follows under its own name, it is the one reported as a duplicate.
    EXPECT_TRUE (log.lines.contains ("The import file " + folder.folder.getChildFile ("parts.txt").getFullPathName()
                                     + " is already imported; skipped"))
        << log.text();
}

// Each part imports the next and adds one slider numbered like itself. The document's own import
// counts as depth 1, so part k lies k imports deep.
TEST (PlainImport, AChainOfImportsStopsAtTheDepthLimit)
{
    ScratchFolder folder;
    LogCapture log;
    // Four parts more than the limit make sure that the chain ends because of the limit and not
    // for lack of files.
    constexpr int chain = DocumentLoader::maxImportDepth + 4;

    for (int k = 1; k <= chain; ++k)
        folder.write ("part" + juce::String (k) + ".txt",
                      "form import(\"part" + juce::String (k + 1) + ".txt\")\nrslider channel(\"w" + juce::String (k) + "\")");

    const auto document = folder.write ("Deep.csd", makeDocument ("form import(\"part1.txt\")"));
    DocumentLoader loader;
    const auto lines = importInto (loader, document);

    const auto text = lines.joinIntoString ("\n");
    // The limit is inclusive: the part at exactly the greatest depth is still inserted, and the
    // first one beyond it is skipped with a message.
    EXPECT_TRUE (text.contains ("channel(\"w" + juce::String (DocumentLoader::maxImportDepth) + "\")"));
    EXPECT_FALSE (text.contains ("channel(\"w" + juce::String (DocumentLoader::maxImportDepth + 1) + "\")"));
    EXPECT_TRUE (log.lines.contains ("The import file " + folder.folder.getChildFile ("part" + juce::String (DocumentLoader::maxImportDepth + 1) + ".txt").getFullPathName()
                                     + " is more than " + juce::String (DocumentLoader::maxImportDepth) + " imports deep; skipped"));
}

//==============================================================================

TEST (PlantScripts, PrintedTextsBecomeWidgetLinesInCallOrder)
{
    struct Case
    {
        const char* script;
        juce::StringArray lines;
    };

    const juce::StringArray four { "rslider bounds(0, 0, 50, 50) channel(\"k0\")", "rslider bounds(60, 0, 50, 50) channel(\"k1\")",
                                   "rslider bounds(120, 0, 50, 50) channel(\"k2\")", "rslider bounds(180, 0, 50, 50) channel(\"k3\")" };

    // The cases in turn: a loop; a line break in the text, which makes two lines; a number, turned
    // into text, and an empty call, which adds nothing; 5,000 nested calls, which must stay within
    // the call guard; a call through a variable, which is lost, and a second argument, which is
    // ignored; and escaped characters, turned back before the script runs.
    for (const auto& c : { Case { "for (var i = 0; i < 4; i++)\n  Vorrist.print(\"rslider bounds(\" + (i * 60) + \", 0, 50, 50) channel(\\\"k\" + i + \"\\\")\");", four },
                           Case { "Vorrist.print(\"label bounds(0, 0, 1, 1)\\nbutton bounds(0, 0, 1, 1)\");", { "label bounds(0, 0, 1, 1)", "button bounds(0, 0, 1, 1)" } },
                           Case { "Vorrist.print(42); Vorrist.print();", { "42" } },
                           Case { "function depth(n) { if (n == 0) return 0; return depth(n - 1) + 1; }\nVorrist.print(depth(5000));", { "5000" } },
                           Case { "var p = Vorrist.print; p(\"lost\"); Vorrist.print(\"kept\", \"ignored\");", { "kept" } },
                           Case { "if (1 $lt; 2 &amp;&amp; 3 $gt; 2) Vorrist.print($quote;label text(\\$quote;q\\$quote;)$quote;);", { "label text(\"q\")" } } })
    {
        ScriptRun run;
        run.loader.scriptTimeLimit = unhurried;
        // The plant already holds one line, to show that printed lines are added behind existing
        // ones and do not replace them.
        juce::StringArray expected { "image bounds(0, 0, 10, 10)" };
        expected.addArray (c.lines);
        EXPECT_EQ (listed (run.run (c.script, { "image bounds(0, 0, 10, 10)" })), listed (expected)) << c.script;
        EXPECT_TRUE (run.errors.isEmpty()) << c.script << ": " << run.errors.joinIntoString ("\n");
    }

    // Each plant gets only its own script's lines.
    ScriptRun run;
    // Both scripts run on the same loader, so a line kept from the first would turn up in the
    // second result.
    EXPECT_EQ (listed (run.run ("Vorrist.print(\"one\");")), listed ({ "one" }));
    EXPECT_EQ (listed (run.run ("Vorrist.print(\"two\");")), listed ({ "two" }));
}

TEST (PlantScripts, AFailingScriptKeepsWhatItPrintedAndReportsTheError)
{
    struct Case
    {
        const char* script;
        juce::StringArray lines;
        const char* error;
    };

    // The first script fails while running, on its second line, so the label printed before it is
    // kept. The second lacks a closing parenthesis and is rejected before anything runs, hence no
    // lines. The column is left open in the expected text.
    for (const auto& c : { Case { "Vorrist.print(\"label bounds(0, 0, 1, 1)\");\nnoSuchFunction();", { "label bounds(0, 0, 1, 1)" },
                                  "javaScript Error:Line 2, column " },
                           Case { "Vorrist.print(\"x\"", {}, "javaScript Error:Line 1, column " } })
    {
        LogCapture log;
        ScriptRun run;
        EXPECT_EQ (listed (run.run (c.script)), listed (c.lines));
        ASSERT_EQ (run.errors.size(), 1) << c.script;
        EXPECT_TRUE (run.errors[0].startsWith (c.error)) << run.errors[0];
        // The same message must reach both the handler and the log.
        EXPECT_TRUE (log.lines.contains (run.errors[0]));
    }
}

// Leaves the loader's time limit at its default, so this test takes about five seconds. The line
// printed before the endless loop must survive the stop.
TEST (PlantScripts, AnEndlessScriptIsStoppedAfterFiveSeconds)
{
    LogCapture quiet;
    ScriptRun run;

    const auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (listed (run.run ("Vorrist.print(\"before\");\nwhile (true) {}")), listed ({ "before" }));
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

    // Not before the limit; past it only by the interpreter's way out, which
    // a busy machine stretches (a limit left unapplied would never end).
    EXPECT_GE (elapsed, 4900.0);
    EXPECT_LT (elapsed, 10000.0);
    ASSERT_EQ (run.errors.size(), 1);
    EXPECT_TRUE (run.errors[0].startsWith ("javaScript Error:") && run.errors[0].contains ("timed-out")) << run.errors[0];
}

TEST (PlantScripts, AScriptThatCallsItselfWithoutEndIsStopped)
{
    LogCapture quiet;
    ScriptRun run;
    run.loader.scriptTimeLimit = unhurried; // the guard stops it, not the time limit

    // A sanitizer's build runs the interpreter's calls ever slower as they
    // nest (minutes to the usual guard): there the guard lies shallower.
    if (TestSupport::underSanitizer)
        run.loader.scriptStackGuardDepth = 2u * 1024u * 1024u;

    // Each call passes the function on to itself and has no end condition, so only the guard can
    // end it. The line printed beforehand is kept.
    EXPECT_EQ (listed (run.run ("Vorrist.print(\"before\");\nfunction down(self) { return self(self); }\ndown(down);")), listed ({ "before" }));
    ASSERT_EQ (run.errors.size(), 1);
    EXPECT_TRUE (run.errors[0].startsWith ("javaScript Error:") && run.errors[0].contains ("Interrupted")) << run.errors[0];
    // Both the call guard and the line limit report "Interrupted"; the ending in parentheses tells
    // which of them stopped the script.
    EXPECT_TRUE (run.errors[0].endsWith ("(the script's calls nested too deeply)")) << run.errors[0];
}

TEST (PlantScripts, AScriptThatPrintsWithoutEndIsStoppedAtTheLineLimit)
{
    LogCapture quiet;
    ScriptRun run;

    const auto lines = run.run ("while (true) Vorrist.print(\"label bounds(0, 0, 1, 1)\");");
    // The count is exact: the lines up to the limit are kept and the script is stopped when it
    // tries to go beyond it.
    EXPECT_EQ (lines.size(), DocumentLoader::maxScriptLines);
    ASSERT_EQ (run.errors.size(), 1);
    EXPECT_TRUE (run.errors[0].contains ("Interrupted")) << run.errors[0];
    EXPECT_TRUE (run.errors[0].contains ("more than " + juce::String (DocumentLoader::maxScriptLines) + " lines")) << run.errors[0];
}

// Takes a script plant through a whole load. Its group is opened by the plant's widget line and
// closed by the script's last print, so the two must be joined before the braces are matched.
TEST (PlantScripts, AScriptPlantLoadsIntoTheWidgetTree)
{
    ScratchFolder folder;
    LogCapture quiet;
    folder.write ("row.plant", makePlant ("row", "", "groupbox bounds(0, 0, 240, 50) {", {},
                                          "for (var i = 0; i < 4; i++) Vorrist.print(\"rslider bounds(\" + (i * 60) + \", 0, 50, 50) channel(\\\"k\" + i + \"\\\")\");\n"
                                          "Vorrist.print(\"}\");"));
    const auto document = folder.write ("Row.csd", makeDocument ("form size(400, 300) import(\"row.plant\")\nrow bounds(0, 0, 480, 100) channel(\"r\")"));
    DocumentLoader loader;
    // Any script error fails the test with its own message, instead of showing up only as missing
    // sliders.
    loader.scriptErrorHandler = [] (const juce::String& message) { ADD_FAILURE() << message; };
    const auto loaded = loader.load (document, document.loadFileAsString());

    juce::StringArray sliders;

    for (const auto& widget : loaded.section.widgets)
        if (W::getStringProp (widget, ids::type) == "rslider")
            sliders.add (widget.getProperty (ids::name).toString() + " " + W::getBounds (widget).toString());

    // The instance is 480 by 100 and the plant 240 by 50, so everything doubles: the third slider
    // goes from x = 120 to 240, and each size from 50 to 100. The names join the instance's "r" to
    // the printed "k0" to "k3".
    EXPECT_EQ (listed (sliders), listed ({ "rk0 0 0 100 100", "rk1 120 0 100 100", "rk2 240 0 100 100", "rk3 360 0 100 100" }));
}

//==============================================================================

// The XML reader recurses once per level, so nesting is counted before the
// plant file is parsed: up to 256 levels are read, deeper files refused.
// Comments, CDATA sections and empty elements open no level.
TEST (PlantImport, NestingBeyondTheBoundIsRefusedBeforeParsing)
{
    const auto repeated = [] (const juce::String& piece, int count) { return juce::String::repeatedString (piece, count); };

    struct Case
    {
        const char* name;
        juce::String body; // inside the root, after the name
        bool imported;
    };

    // The plant element is itself level 1, so 255 nested elements reach 256 and 256 reach 257. The
    // unclosed case is also broken XML, but must be refused for its depth. In the last case the
    // slash inside the attribute value must not be mistaken for the end of the tag.
    const Case cases[] {
        { "256 levels", repeated ("<a>", 255) + repeated ("</a>", 255), true },
        { "257 levels", repeated ("<a>", 256) + repeated ("</a>", 256), false },
        { "never closed", repeated ("<a>", 100000), false },
        { "tags in a comment", "<!-- " + repeated ("<a>", 1000) + " -->", true },
        { "tags in CDATA", "<junk><![CDATA[" + repeated ("<a>", 1000) + "]]></junk>", true },
        { "empty elements", repeated ("<a x=\"/\"/>", 1000), true },
    };

    for (const auto& c : cases)
    {
        ScratchFolder folder;
        LogCapture log;
        folder.write ("deep.plant", "<plant><name>deep</name>" + c.body + "</plant>");
        const auto document = folder.write ("Doc.csd", makeDocument ("form import(\"deep.plant\")"));
        DocumentLoader loader;
        // The returned lines are not needed: a plant without widget code still leaves a record in
        // the loader, and that record shows whether the file was read.
        importInto (loader, document);

        EXPECT_EQ (loader.importedPlants.size(), c.imported ? 1 : 0) << c.name;
        // The message must appear exactly when the plant is refused, so a file that failed for
        // another reason would not pass as a depth refusal.
        EXPECT_EQ (log.text().contains ("nests XML elements more than 256 levels deep; ignored"), ! c.imported)
            << c.name << "\n" << log.text();
    }
}
