// Documents made to take a host down: names that lead to devices, FIFOs or
// files outside the document's folder, files too large or nested too deeply,
// lines built to be slow to read, macros, widget arrays and scripts that grow.
// Each one loads with a log line that names what was refused or cut, and the
// processor goes on rendering, all within a bounded amount of memory above
// what the process held before the row.

#include "EngineTestHelpers.h"
#include "LoadingTestHelpers.h"

#include <cmath>
#include <fcntl.h>
#include <functional>
#include <malloc.h>
#include <unistd.h>

using namespace LoadingTest;
namespace ids = VorristIdentifierIds;

namespace
{
const juce::String soundingInstrument { "instr 1\naOut oscili 0.1, 440\nouts aOut, aOut\nendin" };

juce::File writeDocument (const ScratchFolder& scratch, const juce::String& widgetLines)
{
    return scratch.write ("Hostile.csd", makeDocument (widgetLines, soundingInstrument));
}

// A file of the given size that takes no room on disk.
juce::File sparse (const juce::File& file, juce::int64 size)
{
    file.create();
    EXPECT_EQ (::truncate (file.getFullPathName().toRawUTF8(), size), 0) << file.getFullPathName();
    return file;
}

// Built in a stream: appending to a long String measures it each time.
juce::String repeated (const juce::String& piece, int count)
{
    juce::MemoryOutputStream text;

    for (int i = 0; i < count; ++i)
        text << piece;

    return text.toString();
}

juce::String numberedLines (const juce::String& before, const juce::String& after, int count)
{
    juce::MemoryOutputStream text;

    for (int i = 0; i < count; ++i)
        text << before << i << after << "\n";

    return text.toString();
}

constexpr int oneMegabyte = 1024 * 1024;

// A field of /proc/self/status, in kB.
long statusKilobytes (const char* field)
{
    const auto status = juce::File ("/proc/self/status").loadFileAsString();
    return status.fromFirstOccurrenceOf (field, false, false).trim().getLargeIntValue();
}

// The resident memory a row makes the process hold at its peak, above what
// the process held when the row began: the heap is trimmed first, and
// writing 5 to clear_refs starts the peak afresh at the present size.
struct ResidentGrowth
{
    ResidentGrowth()
    {
        ::malloc_trim (0);

        if (const auto fd = ::open ("/proc/self/clear_refs", O_WRONLY); fd >= 0)
        {
            [[maybe_unused]] const auto written = ::write (fd, "5", 1);
            ::close (fd);
        }

        baseline = statusKilobytes ("VmRSS:");
    }

    long peakKilobytes() const { return statusKilobytes ("VmHWM:") - baseline; }

    long baseline = 0;
};

struct Rendered
{
    bool finite = true;
    float peak = 0.0f;
};

Rendered render (VorristPluginProcessor& processor)
{
    processor.prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> buffer (juce::jmax (2, processor.getTotalNumOutputChannels()), 256);
    juce::MidiBuffer midi;
    Rendered rendered;

    for (int block = 0; block < 40; ++block)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto sample = buffer.getSample (channel, i);
                rendered.finite = rendered.finite && std::isfinite (sample);
                rendered.peak = juce::jmax (rendered.peak, std::abs (sample));
            }
    }

    return rendered;
}

// The rows fall into groups, each run by a test of its own.
enum class Rows
{
    filesThatAreNotRegularOrTooLarge,
    linesBuiltToBeSlowToRead,
    widgetsAndMacrosByTheThousand,
    plantsAndImportsThatAddUp,
    scriptsThatGrow
};

struct Fixture
{
    Rows group;
    const char* name;
    std::function<juce::File (const ScratchFolder&)> make;
    juce::String logged; // a logged line contains this; empty when nothing is refused or cut
    bool sounds;         // the orchestra compiles
    std::function<void (const VorristPluginProcessor&)> check = {};
    bool compilesNearlyTheCap = false; // Csound reads a document of almost 16 MB
};

// Csound copies a document it reads into a buffer that grows 100 bytes per
// realloc. The usual allocator grows a large block in place; the sanitizers'
// allocators copy it every time, which makes a document near the cap take
// longer to read than a test may run.
constexpr bool reallocCopiesEveryTime = TestSupport::underSanitizer;

// A line of a megabyte takes the sanitizers' allocators a minute to read the
// same way: under them the long lines are a sixteenth as long, still far past
// the item cap.
constexpr int longLine = reallocCopiesEveryTime ? oneMegabyte / 16 : oneMegabyte;

juce::String plantWithScript (const juce::String& script)
{
    return makePlant ("grower", "", "label bounds(0, 0, 10, 10)", {}, script);
}

juce::String formImporting (const juce::String& file)
{
    return "form size(400, 300) import(\"" + file + "\")\n";
}

int countWidgets (const VorristPluginProcessor& processor)
{
    return processor.getWidgetTree().getNumChildren();
}

const std::vector<Fixture>& fixtures()
{
    static const juce::String notRegular = " is not a regular file (a device, FIFO or socket); not read";

    static const std::vector<Fixture> table {
        { Rows::filesThatAreNotRegularOrTooLarge, "document that links to a device",
          [] (const ScratchFolder& s) { return TestSupport::makeLink (s.folder.getChildFile ("Hostile.csd"), "/dev/zero"); },
          juce::String ("Hostile.csd") + notRegular, false },
        { Rows::filesThatAreNotRegularOrTooLarge, "document that is a FIFO", [] (const ScratchFolder& s) { return TestSupport::makeFifo (s.folder.getChildFile ("Hostile.csd")); },
          juce::String ("Hostile.csd") + notRegular, false },
        { Rows::filesThatAreNotRegularOrTooLarge, "document larger than 16 MB",
          [] (const ScratchFolder& s) { return sparse (writeDocument (s, "form size(400, 300)"), BoundedFile::textCap + 1); },
          "Hostile.csd is larger than 16 MB", false },
        { Rows::filesThatAreNotRegularOrTooLarge, "import that links to a device",
          [] (const ScratchFolder& s)
          {
              TestSupport::makeLink (s.folder.getChildFile ("zero.txt"), "/dev/zero");
              return writeDocument (s, formImporting ("zero.txt"));
          },
          "zero.txt leads outside the document's folder; refused", true },
        { Rows::filesThatAreNotRegularOrTooLarge, "import that is a FIFO",
          [] (const ScratchFolder& s)
          {
              TestSupport::makeFifo (s.folder.getChildFile ("fifo.txt"));
              return writeDocument (s, formImporting ("fifo.txt"));
          },
          juce::String ("fifo.txt") + notRegular, true },
        { Rows::filesThatAreNotRegularOrTooLarge, "import larger than 16 MB",
          [] (const ScratchFolder& s)
          {
              sparse (s.folder.getChildFile ("large.txt"), BoundedFile::textCap + 1);
              return writeDocument (s, formImporting ("large.txt"));
          },
          "large.txt is larger than 16 MB", true },
        { Rows::filesThatAreNotRegularOrTooLarge, "import that links outside the document's folder",
          [] (const ScratchFolder& s)
          {
              TestSupport::makeLink (s.folder.getChildFile ("passwd.txt"), "/etc/passwd");
              return writeDocument (s, formImporting ("passwd.txt"));
          },
          "passwd.txt leads outside the document's folder; refused", true },
        { Rows::filesThatAreNotRegularOrTooLarge, "typeface that links to a device",
          [] (const ScratchFolder& s) { return writeDocument (s, "form size(400, 300) typeface(\"/dev/zero\")"); },
          juce::String ("Could not read a font: /dev/zero") + notRegular, true },
        { Rows::filesThatAreNotRegularOrTooLarge, "typeface larger than 64 MB",
          [] (const ScratchFolder& s)
          {
              sparse (s.folder.getChildFile ("huge.ttf"), BoundedFile::mediaCap + 1);
              return writeDocument (s, "form size(400, 300) typeface(\"huge.ttf\")");
          },
          "huge.ttf is larger than 64 MB", true },
        { Rows::plantsAndImportsThatAddUp, "plant nested 5,000 levels deep",
          [] (const ScratchFolder& s)
          {
              s.write ("deep.plant", "<plant><name>deep</name>" + repeated ("<a>", 5000) + repeated ("</a>", 5000) + "</plant>");
              return writeDocument (s, formImporting ("deep.plant") + "deep bounds(0, 0, 10, 10)");
          },
          "nests XML elements more than 256 levels deep; ignored", true },
        { Rows::linesBuiltToBeSlowToRead, "1 MB widget line",
          [] (const ScratchFolder& s) { return writeDocument (s, "hslider channel(\"x\") " + repeated ("bounds(1, 2, 3, 4) ", longLine / 19)); },
          "items; the rest of the line is ignored", true,
          [] (const VorristPluginProcessor& p) { EXPECT_TRUE (findWidget (p.getWidgetTree(), "x").isValid()); } },
        { Rows::linesBuiltToBeSlowToRead, "1 MB line with an unclosed quote",
          [] (const ScratchFolder& s) { return writeDocument (s, "label channel(\"q\") text(\"" + repeated ("a) b( \"c\" ", longLine / 11)); },
          "Widget line has an unclosed double quote", true,
          [] (const VorristPluginProcessor& p) { EXPECT_TRUE (findWidget (p.getWidgetTree(), "q").isValid()); } },
        { Rows::linesBuiltToBeSlowToRead, "1 MB line of opening parentheses",
          [] (const ScratchFolder& s) { return writeDocument (s, "hslider channel(\"p\") bounds(" + repeated ("(", longLine)); },
          {}, true, [] (const VorristPluginProcessor& p) { EXPECT_TRUE (findWidget (p.getWidgetTree(), "p").isValid()); } },
        { Rows::linesBuiltToBeSlowToRead, "100,000 nested braces",
          [] (const ScratchFolder& s)
          { return writeDocument (s, "image bounds(0, 0, 10, 10) channel(\"outer\")\n" + repeated ("{\n", 100000) + repeated ("}\n", 100000)); },
          {}, true, [] (const VorristPluginProcessor& p) { EXPECT_EQ (countWidgets (p), 1); } },
        { Rows::widgetsAndMacrosByTheThousand, "20,000 widget lines",
          [] (const ScratchFolder& s) { return writeDocument (s, numberedLines ("hslider bounds(10, 10, 200, 20) range(0, 1, 0.5) channel(\"g", "\")", 20000)); },
          {}, true, [] (const VorristPluginProcessor& p) { EXPECT_EQ (countWidgets (p), 20000); } },
        { Rows::widgetsAndMacrosByTheThousand, "macros that expand into megabytes",
          [] (const ScratchFolder& s)
          {
              return writeDocument (s, "#define BIG " + repeated ("alpha(1) ", 64 * 1024 / 9) + "\n"
                                           + numberedLines ("label channel(\"l", "\") $BIG $BIG", 400));
          },
          "The widget section's macros expand to more than 16 MB", true,
          [] (const VorristPluginProcessor& p) { EXPECT_EQ (countWidgets (p), 400); } },
        { Rows::widgetsAndMacrosByTheThousand, "10,000 macros and 10,000 widgets",
          [] (const ScratchFolder& s)
          {
              return writeDocument (s, numberedLines ("#define COLOUR", " colour(255, 0, 0)", 10000)
                                           + numberedLines ("label bounds(0, 0, 10, 10) channel(\"m", "\") $COLOUR1", 10000));
          },
          {}, true,
          [] (const VorristPluginProcessor& p)
          {
              ASSERT_EQ (countWidgets (p), 10000);
              const auto* first = p.getWidgetTree().getChild (0).getProperty (ids::macronames).getArray();
              ASSERT_NE (first, nullptr);
              EXPECT_EQ (first->size(), 10002);
              EXPECT_EQ (p.getWidgetTree().getChild (9999).getProperty (ids::macronames).getArray(), first);
              EXPECT_EQ (p.getWidgetTree().getChild (0).getProperty (ids::colour).toString(), "ffff0000");
          } },
        { Rows::plantsAndImportsThatAddUp, "plant instances that add megabytes",
          [] (const ScratchFolder& s)
          {
              const auto line = "label bounds(0, 0, 10, 10) text(\"" + repeated ("abcdefghij", 1000) + "\")\n";
              s.write ("wide.plant", makePlant ("wide", "", repeated (line, 16)));
              return writeDocument (s, formImporting ("wide.plant") + numberedLines ("wide bounds(0, 0, 10, 10) channel(\"w", "\")", 120));
          },
          "The plant instances would make the document larger than 16 MB; no later instance is expanded", true, {}, true },
        { Rows::plantsAndImportsThatAddUp, "imports that add up to more than 16 MB",
          [] (const ScratchFolder& s)
          {
              const auto comments = repeated ("; " + repeated ("comment ", 128) + "\n", 9 * 1024);
              s.write ("one.txt", comments);
              s.write ("two.txt", comments);
              return writeDocument (s, "form size(400, 300) import(\"one.txt\", \"two.txt\")");
          },
          "The document with its imports is larger than 16 MB; it is not compiled", false },
        { Rows::widgetsAndMacrosByTheThousand, "widget array of ten million",
          [] (const ScratchFolder& s) { return writeDocument (s, "hslider channel(\"w\") widgetArray(\"w\", 10000000)"); },
          "asks for 10000000 widgets; only the first 1024 are made", true,
          [] (const VorristPluginProcessor& p) { EXPECT_EQ (countWidgets (p), 1025); } },
        { Rows::widgetsAndMacrosByTheThousand, "widget arrays beyond the document's total",
          [] (const ScratchFolder& s) { return writeDocument (s, numberedLines ("hslider channel(\"a", "\") widgetArray(\"a\", 1024)", 20)); },
          "widgets in all", true,
          [] (const VorristPluginProcessor& p) { EXPECT_EQ (countWidgets (p), 20 + DocumentLoader::maxWidgetArrayElements); } },
        { Rows::scriptsThatGrow, "script that doubles a string",
          [] (const ScratchFolder& s)
          {
              s.write ("grower.plant", plantWithScript ("var s = \"x\";\nwhile (true) s = s + s;"));
              return writeDocument (s, formImporting ("grower.plant") + "grower bounds(0, 0, 10, 10)");
          },
          "(the script used more than 32 MB of memory)", true },
        { Rows::scriptsThatGrow, "script that grows an array",
          [] (const ScratchFolder& s)
          {
              s.write ("grower.plant", plantWithScript ("var a = [];\nwhile (true) a.push(\"element \" + a.length);"));
              return writeDocument (s, formImporting ("grower.plant") + "grower bounds(0, 0, 10, 10)");
          },
          "(the script used more than 32 MB of memory)", true },
    };

    return table;
}

// What a row may make the process hold above what it held before the row.
// The rows take up to about 120 MB now (20,000 widgets; a script that the
// memory watch stops a little past its 32 MB); a row that keeps 300 MB fails.
constexpr long rowMemoryBoundKilobytes = 256 * 1024;

// Libraries, fonts and Csound's opcode modules load with the first engine:
// one benign load before the rows keeps them out of the first row's figure.
void loadABenignDocument()
{
    ScratchFolder scratch;
    const auto document = writeDocument (scratch, "form size(400, 300)\nhslider bounds(0, 0, 100, 20) channel(\"g\")");
    auto processor = makeProcessor (document);
    processor->createCsound (document, true);
    render (*processor);
}

void loadEachRowOf (Rows group)
{
    loadABenignDocument();

    for (const auto& fixture : fixtures())
    {
        if (fixture.group != group)
            continue;

        SCOPED_TRACE (fixture.name);

        if (fixture.compilesNearlyTheCap && reallocCopiesEveryTime)
            continue;

        const ResidentGrowth growth;

        {
            ScratchFolder scratch;
            const auto document = fixture.make (scratch);

            LogCapture log;
            auto processor = makeProcessor (document);
            processor->inspect().scriptErrorHandler() = [] (const juce::String&) {}; // the log has the message

            // The scripts here end only on the memory watch; a sanitizer's build
            // runs them too slowly to reach it within the usual time limit,
            // and a busy machine slower again.
            if (TestSupport::underSanitizer)
                processor->inspect().documentLoader().scriptTimeLimit = juce::RelativeTime::minutes (30.0);
            processor->createCsound (document, true);

            // A start that a sanitizer's build or a busy machine makes longer
            // than the host's call waits for goes on by itself.
            EXPECT_TRUE (EngineTest::waitForStarts());

            if (fixture.logged.isNotEmpty())
            {
                EXPECT_TRUE (log.text().contains (fixture.logged)) << log.text().substring (0, 2000);
            }

            if (fixture.check)
                fixture.check (*processor);

            EXPECT_EQ (processor->inspect().compileResult() == 0, fixture.sounds);
            const auto rendered = render (*processor);
            EXPECT_TRUE (rendered.finite);
            EXPECT_EQ (rendered.peak > 0.05f, fixture.sounds) << rendered.peak;
        }

        // A sanitizer's shadow memory counts in the resident size (under
        // ThreadSanitizer four times the heap), and its allocator keeps
        // what was freed: the bound holds for the plug-in's own build.
        if (! TestSupport::underSanitizer)
        {
            EXPECT_LT (growth.peakKilobytes(), rowMemoryBoundKilobytes);
        }
    }
}
} // namespace

TEST (HostileDocuments, FilesThatAreNotRegularOrTooLargeAreRefused)
{
    loadEachRowOf (Rows::filesThatAreNotRegularOrTooLarge);
}

TEST (HostileDocuments, LinesBuiltToBeSlowToReadAreCut)
{
    loadEachRowOf (Rows::linesBuiltToBeSlowToRead);
}

TEST (HostileDocuments, WidgetsAndMacrosByTheThousandStayBounded)
{
    loadEachRowOf (Rows::widgetsAndMacrosByTheThousand);
}

TEST (HostileDocuments, PlantsAndImportsThatAddUpAreStopped)
{
    loadEachRowOf (Rows::plantsAndImportsThatAddUp);
}

TEST (HostileDocuments, ScriptsThatGrowAreStoppedByTheMemoryWatch)
{
    loadEachRowOf (Rows::scriptsThatGrow);
}
