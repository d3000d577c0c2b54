/*
 * Checks how graphs drawn by a Csound engine become the samples and counts that signal displays
 * read. A set-up callback adds a record for a caption, a draw callback replaces that record's
 * points and raises its variable's count, and readers look records up by variable name and display
 * type. Set-up therefore has to come before drawing, and a copy holds samples while the compile
 * result is 0. The first tests call the callbacks by hand on hand-made graphs; the last ones
 * compile a fixture and run its control periods. One test draws on a second thread, since points
 * are written and copied concurrently.
 */
#include <gtest/gtest.h>

#include <cwindow.h>

#include "EngineTestHelpers.h"
#include "VorristPluginEditor.h"
#include "VorristPluginProcessor.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
// A processor with an engine whose host data is the processor, as the
// compile step sets it up, so that the graph callbacks can be called by hand.
struct GraphHost
{
    GraphHost()
    {
        // Host data travels as a void pointer, which loses the type. The cast to the base class
        // comes first because base and derived addresses may differ under multiple inheritance.
        csoundSetHostData (engine.GetCsound(), static_cast<EngineProcessor*> (&processor));
        // Stands in for a successful compile; with a result of -1 the editor's copies come back
        // empty.
        processor.inspect().setCompileResult (0);
    }

    CSOUND* csound() { return engine.GetCsound(); }

    // Declared before the engine, so destroyed after it: the engine's host data points here for as
    // long as the engine lives.
    VorristPluginProcessor processor { juce::File(), VorristPluginProcessor::getBusesForDocument ({}) };
    Csound engine;
};

// A graph record as the engine hands it over.
struct Graph
{
    explicit Graph (const char* caption, std::vector<MYFLT> samples = {})
        : data (std::move (samples))
    {
        // Zeroing first also ends the caption: strncpy writes at most CAPSIZE - 1 bytes and adds
        // no terminator to a text that fills them.
        std::memset (&windat, 0, sizeof (windat));
        std::strncpy (windat.caption, caption, CAPSIZE - 1);
        windat.npts = static_cast<int32> (data.size());
        windat.fdata = data.empty() ? nullptr : data.data();
    }

    void setSamples (std::vector<MYFLT> samples)
    {
        // The move may free the old buffer, so the count and the pointer in the record are set
        // again straight after it.
        data = std::move (samples);
        windat.npts = static_cast<int32> (data.size());
        windat.fdata = data.data();
    }

    std::vector<MYFLT> data;
    // Its fdata points into the vector above. Change the samples through setSamples, and do not
    // copy a Graph: the copy's record would still point at the first one's samples.
    WINDAT windat;
};

void make (GraphHost& host, Graph& graph) { EngineProcessor::makeGraphCallback (host.csound(), &graph.windat, "name"); }
void draw (GraphHost& host, Graph& graph) { EngineProcessor::drawGraphCallback (host.csound(), &graph.windat); }

// A std::vector gives the expectations element-wise comparison and readable failure output.
std::vector<float> samplesOf (const juce::Array<float, juce::CriticalSection>& points)
{
    return { points.begin(), points.end() };
}
} // namespace

// The variable name is what follows "signal " up to a comma or colon; the last caption has
// neither, so its name is empty.
TEST (SignalCapture, SetUpRecordsTheGraphAndItsVariableName)
{
    const struct
    {
        const char* caption;
        const char* variable;
    } cases[] = {
        { "instr 1, signal asig:", "asig" },
        { "instr 1, signal asig, fft (mag):", "asig" },
        { "instr 12, signal aLeft, fft (db):", "aLeft" },
        { "instr 2, pvs-signal fsig:", "fsig" },
        { "instr 3, signal kenv", "" },
    };

    GraphHost host;

    for (const auto& c : cases)
    {
        Graph graph (c.caption);
        // All five graphs share this id and still get a record each, so an id alone does not
        // identify a record.
        graph.windat.windid = 7;
        graph.windat.min = -0.9;
        graph.windat.max = 2.7;
        graph.windat.oabsmax = 1.5;
        // A count without samples: set-up takes over the number of points but leaves the record's
        // points empty until a drawing.
        graph.windat.npts = 512;
        make (host, graph);

        const auto* record = host.processor.inspect().signalArrays().getLast();
        ASSERT_NE (record, nullptr);
        EXPECT_EQ (record->caption, c.caption);
        EXPECT_EQ (record->variableName, c.variable) << c.caption;
        EXPECT_EQ (record->windowId, 7);
        // The limits are cut towards zero, not rounded: -0.9 gives 0 and 2.7 gives 2, where
        // rounding would give -1 and 3.
        EXPECT_EQ (record->minimum, 0);
        EXPECT_EQ (record->maximum, 2);
        EXPECT_EQ (record->yScale, 1.5f);
        EXPECT_EQ (record->numPoints, 512);
        EXPECT_TRUE (record->points.isEmpty());
    }

    EXPECT_EQ (host.processor.inspect().signalArrays().size(), 5);

    // A new variable's count starts at 0; the nameless graph has none.
    EXPECT_EQ (host.processor.getSignalDisplayUpdateCount ("fsig"), 0u);
    // Five captions, but "asig" occurs twice and one graph is nameless, which leaves asig, aLeft
    // and fsig.
    EXPECT_EQ (host.processor.inspect().signalDisplayUpdates().size(), 3);
}

TEST (SignalCapture, FunctionTablesAndRepeatedSetUpsAddNoRecord)
{
    GraphHost host;
    Graph table ("ftable 1:", { 1.0, 2.0 });
    Graph first ("instr 1, signal asig:");
    Graph second ("instr 1, signal asig:");

    make (host, table);
    make (host, first);
    make (host, second);
    // An assertion rather than an expectation, because the lines below dereference the first
    // record.
    ASSERT_EQ (host.processor.inspect().signalArrays().size(), 1);

    // Both instances draw into the one record.
    first.setSamples ({ 0.25, 0.5 });
    draw (host, first);
    EXPECT_EQ (samplesOf (host.processor.inspect().signalArrays()[0]->points), (std::vector<float> { 0.25f, 0.5f }));

    second.setSamples ({ -1.0 });
    draw (host, second);
    // One sample after two: a drawing replaces the points and their number, it does not append or
    // overwrite in part.
    EXPECT_EQ (samplesOf (host.processor.inspect().signalArrays()[0]->points), (std::vector<float> { -1.0f }));

    // Drawings of graphs that were never captured are dropped.
    draw (host, table);
    Graph stray ("instr 9, signal astray:", { 1.0 });
    draw (host, stray);
    EXPECT_EQ (host.processor.inspect().signalArrays().size(), 1);
    EXPECT_FALSE (host.processor.inspect().signalDisplayUpdates().contains ("astray"));
}

TEST (SignalCapture, LookupMatchesTheWholeVariableNameAndTheDisplayType)
{
    GraphHost host;
    Graph wave ("instr 1, signal asig:");
    Graph spectrum ("instr 1, signal asig, fft (mag):");
    Graph other ("instr 2, signal a:");

    for (auto* graph : { &wave, &spectrum, &other })
        make (host, *graph);

    // Points into the array's own storage, so it is taken after the last set-up; adding a record
    // could move that storage.
    const auto* records = host.processor.inspect().signalArrays().begin();
    // A miss gives a real, empty record instead of null, and the last line of this test expects
    // the same address for a repeated miss.
    const auto* empty = host.processor.getSignalArray ("nothing", "waveform");

    // Spectroscope and spectrogram pick the fft record, waveform and lissajous the plain one, and
    // an empty type the first record of that name. "a", "sig" and "asi" are parts of "asig" and
    // must not find it.
    const struct
    {
        const char* variable;
        const char* displayType;
        const EngineProcessor::SignalDisplay* expected;
    } cases[] = {
        { "asig", "waveform", records[0] },
        { "asig", "lissajous", records[0] },
        { "asig", "spectroscope", records[1] },
        { "asig", "spectrogram", records[1] },
        { "asig", "", records[0] },
        { "a", "waveform", records[2] },
        { "a", "spectroscope", empty },
        { "sig", "waveform", empty },
        { "asi", "", empty },
        { "ASIG", "waveform", empty },
        { "", "", empty },
        { "nothing", "waveform", empty },
    };

    for (const auto& c : cases)
        EXPECT_EQ (host.processor.getSignalArray (c.variable, c.displayType), c.expected)
            << c.variable << " / " << c.displayType;

    EXPECT_EQ (empty->windowId, -1);
    EXPECT_TRUE (empty->caption.isEmpty());
    EXPECT_TRUE (empty->points.isEmpty());
    EXPECT_EQ (host.processor.getSignalArray ("nothing", "waveform"), empty);
}

TEST (SignalCapture, DrawingCountsThatEveryDisplayOfTheVariableReads)
{
    GraphHost host;
    Graph graph ("instr 1, signal asig:");
    make (host, graph);

    host.processor.setEditorFactory (&VorristPluginEditor::create);
    // Declared after the host, so the editor is deleted before the processor it belongs to.
    std::unique_ptr<juce::AudioProcessorEditor> owned (host.processor.createEditor());
    // The reference form of the cast throws if the factory made another kind of editor, so the
    // test cannot go on with a wrong one.
    auto& editor = dynamic_cast<VorristPluginEditor&> (*owned);

    EXPECT_EQ (editor.getSignalDisplayUpdateCount ("asig"), 0u);

    graph.setSamples ({ 0.1, -0.2, 0.3 });
    draw (host, graph);

    // Asking changes nothing: a second display asking sees the drawing too.
    EXPECT_EQ (editor.getSignalDisplayUpdateCount ("asig"), 1u);
    EXPECT_EQ (editor.getSignalDisplayUpdateCount ("asig"), 1u);
    EXPECT_EQ (editor.getSignalDisplayUpdateCount ("a"), 0u);
    EXPECT_EQ (editor.getSignalDisplayUpdateCount ("unknown"), 0u);
    EXPECT_EQ (editor.getSignalDisplayUpdateCount (""), 0u);

    // The same samples again: the count follows drawings, not changes of the samples.
    draw (host, graph);
    EXPECT_EQ (editor.getSignalDisplayUpdateCount ("asig"), 2u);

    const auto copy = editor.getArrayForSignalDisplay ("asig", "waveform");
    EXPECT_EQ (samplesOf (copy), (std::vector<float> { 0.1f, -0.2f, 0.3f }));

    // The copy is the editor's own: a later drawing leaves it as it was.
    graph.setSamples ({ 9.0 });
    draw (host, graph);
    EXPECT_EQ (copy.size(), 3);

    // The variable has samples, but no fft graph was set up for it; the waveform must not be given
    // in its place.
    EXPECT_TRUE (editor.getArrayForSignalDisplay ("asig", "spectroscope").isEmpty());
    EXPECT_TRUE (editor.getArrayForSignalDisplay ("unknown", "waveform").isEmpty());
    EXPECT_TRUE (editor.getArrayForSignalDisplay ("unknown", "waveform").isEmpty());

    // No orchestra compiled: no samples to show.
    host.processor.inspect().setCompileResult (-1);
    EXPECT_TRUE (editor.getArrayForSignalDisplay ("asig", "waveform").isEmpty());
}

// The engine has no host data here, so the callbacks find no processor. Apart from the exit
// callback's result, the first half is checked by getting through the calls without a crash.
TEST (SignalCapture, CallbacksWithoutAProcessorOrGraphDoNothing)
{
    Csound engine;
    Graph graph ("instr 1, signal asig:", { 1.0 });

    EngineProcessor::makeGraphCallback (engine.GetCsound(), &graph.windat, nullptr);
    EngineProcessor::drawGraphCallback (engine.GetCsound(), &graph.windat);
    EngineProcessor::makeGraphCallback (nullptr, &graph.windat, nullptr);
    EngineProcessor::drawGraphCallback (nullptr, nullptr);
    EngineProcessor::killGraphCallback (engine.GetCsound(), &graph.windat);
    EXPECT_EQ (EngineProcessor::exitGraphCallback (engine.GetCsound()), 0);

    GraphHost host;
    EngineProcessor::makeGraphCallback (host.csound(), nullptr, nullptr);
    EngineProcessor::drawGraphCallback (host.csound(), nullptr);
    EXPECT_TRUE (host.processor.inspect().signalArrays().isEmpty());
}

// The engine's thread draws while the message thread copies: every copy
// is one whole drawing, never a mix of two.
TEST (SignalCapture, CopiesNeverMixTwoDrawings)
{
    GraphHost host;
    Graph graph ("instr 1, signal asig:");
    make (host, graph);

    std::atomic<bool> done { false };
    // Captures locals by reference, so it has to be joined before they go. After the set-up above,
    // the graph is touched on this thread alone; the test's thread reads through the processor.
    std::thread engineThread ([&]
    {
        for (int drawing = 0; drawing < 2000; ++drawing)
        {
            // Length and value both come from the drawing's number, so a copy can be checked by
            // itself: drawing 130 has 64 + 130 % 64 = 66 samples, each 130. Floats hold these
            // whole numbers exactly.
            graph.setSamples (std::vector<MYFLT> (static_cast<size_t> (64 + drawing % 64), static_cast<MYFLT> (drawing)));
            draw (host, graph);
        }

        done = true;
    });

    int copies = 0;
    int mixed = 0;

    // The second condition guarantees at least one copy even if all drawings finish before the
    // loop starts.
    while (! done || copies == 0)
    {
        const auto copy = host.processor.copySignalArray ("asig", "waveform");
        // The result is not needed; the call makes the count be read while the other thread raises
        // it.
        host.processor.getSignalDisplayUpdateCount ("asig");
        ++copies;

        // Before the first drawing the record has no points, which is not a mix.
        if (copy.isEmpty())
            continue;

        const auto first = copy.getFirst();

        // Catches both kinds of mix: a length that does not belong to the first value, such as 67
        // samples of 130, and values from two drawings. Drawings 64 apart have equal lengths, so
        // the length alone would not do.
        if (copy.size() != 64 + static_cast<int> (first) % 64
            || std::any_of (copy.begin(), copy.end(), [first] (float sample) { return sample != first; }))
            ++mixed;
    }

    engineThread.join();
    EXPECT_EQ (mixed, 0) << "of " << copies << " copies";
}

// Captions hold the orchestra's names: UTF-8 as a rule, but a name cut at
// the caption's size or written in another encoding is taken byte by byte.
TEST (SignalCapture, CaptionsInAnyEncodingAreCapturedAndDrawn)
{
    // The first literal is split because a hex escape takes in all hex digits that follow, and
    // "be" are such digits. In the second, 0xe9 before a colon is not valid UTF-8, so it becomes
    // the character with that code.
    const struct
    {
        const char* caption;
        juce::String variable;
    } cases[] = {
        { "instr 1, signal a\xc3\x9c" "ber:", juce::String::fromUTF8 ("a\xc3\x9c" "ber") },
        { "instr 1, signal a\xe9:", "a" + juce::String::charToString (0xe9) },
    };

    for (const auto& c : cases)
    {
        GraphHost host;
        Graph graph (c.caption);
        make (host, graph);
        ASSERT_EQ (host.processor.inspect().signalArrays().size(), 1) << c.caption;
        EXPECT_EQ (host.processor.inspect().signalArrays()[0]->variableName, c.variable) << c.caption;

        graph.setSamples ({ 0.5 });
        draw (host, graph);
        // The drawing has to decode the caption as the set-up did; otherwise it would miss the
        // record and this copy would be empty.
        EXPECT_EQ (host.processor.copySignalArray (c.variable, "waveform").size(), 1) << c.caption;
        EXPECT_EQ (host.processor.getSignalDisplayUpdateCount (c.variable), 1u) << c.caption;
    }
}

//==============================================================================
// Graphs of a running orchestra: the fixture shows one signal with `display`
// and `dispfft`.
namespace
{
juce::File displaysFixture() { return juce::File (VORRIST_TEST_FIXTURES).getChildFile ("signals/Displays.csd"); }

// As many control periods as one host block of this many samples runs.
void runBlockOfControlPeriods (EngineProcessor& processor, int blockSize)
{
    // Whole periods only: with 32 samples a period, 1024 gives 32 rounds, and a remainder is
    // dropped. A failed assertion leaves this helper, not the test that called it.
    for (int period = 0; period < blockSize / processor.inspect().csoundKsmps(); ++period)
        ASSERT_EQ (processor.inspect().engine()->PerformKsmps(), 0);
}
} // namespace

TEST (SignalCapture, RunningOrchestraFillsTwoRecordsOfItsSignal)
{
    EngineTest::LogCapture log;
    auto processor = EngineTest::load (displaysFixture());
    ASSERT_EQ (processor->inspect().compileResult(), 0) << log.text();

    // Both records exist before any period is run here, so loading the document has already set
    // the graphs up.
    ASSERT_EQ (processor->inspect().signalArrays().size(), 2);
    EXPECT_EQ (processor->inspect().signalArrays()[0]->caption, "instr 1, signal asig:");
    EXPECT_EQ (processor->inspect().signalArrays()[1]->caption, "instr 1, signal asig, fft (mag):");

    for (const auto* record : processor->inspect().signalArrays())
        EXPECT_EQ (record->variableName, "asig") << record->caption;

    // Compared relatively, since loading may already have drawn.
    const auto before = processor->getSignalDisplayUpdateCount ("asig");
    runBlockOfControlPeriods (*processor, 1024);

    const auto after = processor->getSignalDisplayUpdateCount ("asig");
    EXPECT_GT (after, before);
    EXPECT_EQ (processor->getSignalDisplayUpdateCount ("asig"), after);

    // 0.01 seconds of the 0.5 sine, and half of a 256-point spectrum.
    const auto wave = processor->copySignalArray ("asig", "waveform");
    // 0.01 × 44100 = 441 samples; the block of 1024 is long enough for two such windows.
    ASSERT_EQ (wave.size(), 441);
    const auto range = juce::FloatVectorOperations::findMinAndMax (wave.begin(), wave.size());
    EXPECT_NEAR (range.getStart(), -0.5f, 0.01f);
    EXPECT_NEAR (range.getEnd(), 0.5f, 0.01f);

    EXPECT_EQ (processor->copySignalArray ("asig", "spectroscope").size(), 128);
    EXPECT_TRUE (processor->copySignalArray ("unknown", "waveform").isEmpty());
    EXPECT_TRUE (processor->copySignalArray ("a", "waveform").isEmpty());
}

TEST (SignalCapture, RecompilesKeepTheRecordsAndFailedOnesGiveEmptyCopies)
{
    EngineTest::LogCapture log;
    auto processor = EngineTest::load (displaysFixture());
    ASSERT_EQ (processor->inspect().compileResult(), 0) << log.text();
    runBlockOfControlPeriods (*processor, 1024);

    // Kept across the recompile to show that the record stays the same object, not just an equal
    // one.
    const auto* wave = processor->getSignalArray ("asig", "waveform");
    ASSERT_EQ (processor->inspect().signalArrays().size(), 2);
    const auto drawnBefore = processor->getSignalDisplayUpdateCount ("asig");

    // The same graphs set up again by a new engine reuse their records.
    ASSERT_TRUE (processor->setupAndCompileCsound (displaysFixture(), displaysFixture().getParentDirectory(), 44100));
    processor->initAllCsoundChannels (processor->getWidgetTree());
    runBlockOfControlPeriods (*processor, 1024);
    EXPECT_EQ (processor->inspect().signalArrays().size(), 2);
    EXPECT_EQ (processor->getSignalArray ("asig", "waveform"), wave);
    // The count goes on from where it was, so no display misses a drawing.
    EXPECT_GT (processor->getSignalDisplayUpdateCount ("asig"), drawnBefore);

    // A document that does not compile: no samples to show.
    EngineTest::ScratchFolder folder;
    const auto broken = folder.write ("Broken.csd", EngineTest::makeDocument ("form size(100, 100)", "instr 1\n  asig nonsense\nendin"));
    // The variable had records and samples until now, so the empty copies below come from the
    // failed compile, not from an unknown name.
    EXPECT_FALSE (processor->setupAndCompileCsound (broken, folder.folder, 44100));

    for (const auto* type : { "waveform", "spectroscope", "" })
        EXPECT_TRUE (processor->copySignalArray ("asig", type).isEmpty()) << type;
}

TEST (SignalCapture, DocumentsWithoutDisplaysOptionCaptureNothing)
{
    EngineTest::ScratchFolder folder;
    const auto text = displaysFixture().loadFileAsString().replace ("--displays", "");
    const auto document = folder.write ("NoDisplays.csd", text);

    EngineTest::LogCapture log;
    auto processor = EngineTest::load (document);
    // Rules out a failed compile as the reason why there are no records.
    ASSERT_EQ (processor->inspect().compileResult(), 0) << log.text();
    runBlockOfControlPeriods (*processor, 1024);

    EXPECT_TRUE (processor->inspect().signalArrays().isEmpty());
    EXPECT_EQ (processor->getSignalDisplayUpdateCount ("asig"), 0u);
}
