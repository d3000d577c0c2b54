// Orchestras that stop, fail or misbehave, and headers written loosely: each
// rendered through the plug-in as a host would, none may end the process.

#include "EngineTestHelpers.h"

#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#if defined(__SSE__)
 #include <xmmintrin.h>
#endif

using namespace EngineTest;

namespace
{
// Plays troublesome orchestras through the processor and judges them by their output samples, the
// engine's ksmps and the captured log. Each test puts a document into a scratch folder, starts the
// log capture, where it needs one, before the processor exists so that messages from loading are
// caught, and then drives the processor directly. The first two tests cover how odd headers and
// early stops are handled. The last two cover what surrounds the sound: replacing an engine from
// other threads, and leaving the caller's floating-point mode unchanged.
constexpr int sampleRate = 44100;
constexpr int blockSize = 512;

juce::File fixture (const juce::String& name)
{
    return juce::File (VORRIST_TEST_FIXTURES).getChildFile ("orchestras").getChildFile (name);
}

// A copy of a fixture in a scratch folder, beside the test opcodes; with
// CRLF line ends when asked.
juce::File copyFixture (const ScratchFolder& folder, const juce::String& name, bool crlf)
{
    auto text = fixture (name).loadFileAsString();

    // Expects fixtures stored with bare line feeds; one that already had CRLF would end up with
    // two carriage returns per line.
    if (crlf)
        text = text.replace ("\n", "\r\n");

    copyTestOpcodes (folder.folder.getChildFile ("opcodes"));

    const auto document = folder.folder.getChildFile (name);
    // The null line end makes JUCE write the text's own line ends. With a conversion here, the LF
    // and CRLF cases would test the same bytes.
    document.replaceWithText (text, false, false, nullptr);
    return document;
}

// Every output channel over `seconds` of blocks of silence.
std::vector<std::vector<float>> render (juce::AudioProcessor& processor, double seconds)
{
    // The block count is rounded down: 0.5 s is 22050 / 512 = 43.07, so 43 blocks or 22016 samples
    // are rendered, just under half a second. Times read from the result must stay below that.
    return renderBlocks<float> (processor, static_cast<int> (seconds * sampleRate / blockSize), blockSize,
                                [] (int, int) { return 0.0f; });
}

float sampleAt (const std::vector<float>& channel, double seconds)
{
    // 0.05 s is sample 2205. A time past the rendered end throws instead of reading outside the
    // vector.
    return channel.at (static_cast<size_t> (seconds * sampleRate));
}

// Compares with exactly zero, so even a faint remainder counts as sound. With no channels the
// result is true.
bool silentFrom (const std::vector<std::vector<float>>& output, double seconds)
{
    for (const auto& channel : output)
        for (auto i = static_cast<size_t> (seconds * sampleRate); i < channel.size(); ++i)
            if (channel[i] != 0.0f)
                return false;

    return true;
}
} // namespace

TEST (OrchestraEdgeCases, EachFixturePlaysStopsOrIsMendedAndSaysSo)
{
    struct Case
    {
        const char* fixture;
        bool crlf;
        // The value the engine must end up with, which may differ from the header's:
        // ControlRateOnly gives 44100 / 4410 = 10, and HugeKsmps is held to maxKsmps.
        int ksmps;
        int outputs;
        float firstChannelEarly; // channel 0 at 0.05 s
        float lastChannelLate;   // the last channel at 0.4 s
        const char* logged;      // a log line containing this; empty: none of the notices
    };

    // The two sample columns tell the story of a row. ExitsAfterATenth plays 0.25 at 0.05 s and is
    // silent at 0.4 s, so it stopped in between. DividesByZero is the reverse: zero at first, then
    // 0.25, so bad samples must not silence the orchestra for good.
    const Case cases[] = {
        { "ExitsAfterATenth.csd", false, 32, 2, 0.25f, 0.0f, "The orchestra called exitnow; the plug-in stays silent" },
        { "FailsAfterATenth.csd", false, 32, 2, 0.25f, 0.0f, "Csound stopped the orchestra with a fatal error" },
        { "EndsAfterATenth.csd", false, 32, 2, 0.25f, 0.0f, "The score has ended; the plug-in stays silent" },
        { "ControlRateOnly.csd", false, 10, 2, 0.25f, 0.25f, "" },
        { "RatesDisagree.csd", false, 32, 2, 0.25f, 0.25f, "kr = 4410 and ksmps = 32 disagree" },
        { "HugeKsmps.csd", false, EngineProcessor::maxKsmps, 2, 0.25f, 0.25f, "ksmps = 10000000 is more than 65536" },
        { "DividesByZero.csd", false, 32, 2, 0.0f, 0.25f, "samples that are not numbers" },
        // Logged with no console open.
        { "PerformanceErrorAfterATenth.csd", false, 32, 2, 0.25f, 0.0f, "PERF ERROR in instr 1" },
        { "FarRate.csd", false, 32, 2, 0.25f, 0.25f, "The orchestra asks for sr = 1e12; compiling at the host's rate, 44100" },
        { "FourChannelsLooseTags.csd", false, 16, 4, 0.1f, 0.4f, "" },
        { "FourChannelsLooseTags.csd", true, 16, 4, 0.1f, 0.4f, "" },
        { "NoOutputs.csd", false, 32, 0, 0.0f, 0.0f, "nchnls = 0: the plug-in has no audio outputs" },
    };

    // Fragments of the notices about stopped or mended orchestras. A row that expects no log line
    // must produce none of them, so a notice given without cause fails too.
    const juce::StringArray notices { "stays silent", "not numbers", "disagree", "is more than", "asks for sr" };

    for (const auto& c : cases)
    {
        const auto what = juce::String (c.fixture) + (c.crlf ? " with CRLF" : "");
        ScratchFolder folder;
        const auto document = copyFixture (folder, c.fixture, c.crlf);

        LogCapture log;
        auto processor = VorristPluginProcessor::createForDocument (document);
        processor->stopTimer();
        // prepareToPlay does not itself change the rate and block size that JUCE's AudioProcessor
        // reports, so they are set first, as a host wrapper does.
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
        // Stops the whole test, since the checks below would mean little for an orchestra that
        // never ran.
        ASSERT_EQ (processor->inspect().compileResult(), 0) << what << "\n" << log.text();

        const auto output = render (*processor, 0.5);
        // Called by hand because the timer is stopped, and before the log is read.
        processor->serviceAudioThreadRequests();

        // The processor's own figure and the engine's are checked separately, because they could
        // drift apart.
        EXPECT_EQ (processor->inspect().csoundKsmps(), c.ksmps) << what;
        EXPECT_EQ (processor->inspect().engine()->GetKsmps(), c.ksmps) << what;
        ASSERT_EQ (processor->getTotalNumOutputChannels(), c.outputs) << what;

        // Without outputs there is no first or last channel to index.
        if (c.outputs > 0)
        {
            EXPECT_EQ (sampleAt (output[0], 0.05), c.firstChannelEarly) << what;
            EXPECT_EQ (sampleAt (output.back(), 0.4), c.lastChannelLate) << what;

            // A stopped orchestra must be silent in every channel from 0.2 s to the end, not just
            // at the one sample looked at. The gap after the tenth of a second leaves room for the
            // stop to take effect.
            if (c.lastChannelLate == 0.0f)
            {
                EXPECT_TRUE (silentFrom (output, 0.2)) << what;
            }
        }

        if (juce::String (c.logged).isNotEmpty())
        {
            EXPECT_TRUE (log.text().contains (c.logged)) << what << "\n" << log.text();
        }
        else
        {
            for (const auto& notice : notices)
                EXPECT_FALSE (log.text().contains (notice)) << what << "\n" << log.text();
        }
    }
}

TEST (OrchestraEdgeCases, AControlRateThatDoesNotDivideTheHostRateIsRoundedAndSaid)
{
    ScratchFolder folder;
    const auto document = copyFixture (folder, "ControlRateOnly.csd", false);

    LogCapture log;
    // At 44100 this fixture divides evenly, giving 10 and no notice. Here the nearest whole number
    // is 11, so the orchestra really runs at about 4364 control periods a second instead of 4410.
    auto processor = load (document, 48000);

    ASSERT_EQ (processor->inspect().compileResult(), 0);
    EXPECT_EQ (processor->inspect().csoundKsmps(), 11) << "48000 / 4410 = 10.88";
    EXPECT_TRUE (log.text().contains ("kr = 4410 is not a whole number of samples at the host's rate, 48000; "
                                      "running with ksmps = 11"))
        << log.text();
}

TEST (OrchestraEdgeCases, AnOrchestraThatExitsWhileItIsInitialisedLeavesAnEngineThatCanBeReplaced)
{
    // exitnow in the first control period, on the loading thread; then the
    // engine is replaced and destroyed on other threads.
    ScratchFolder folder;
    const auto document = folder.write (
        "ExitsAtOnce.csd", makeDocument ("form size(100, 100)", "nchnls = 2\ninstr 1\nexitnow\nendin", "i1 0 1"));

    LogCapture log;
    auto processor = load (document);

    EXPECT_TRUE (processor->inspect().performanceFailed());
    EXPECT_TRUE (log.text().contains ("The orchestra called exitnow")) << log.text();

    // Each thread is joined before the next starts, so the steps never overlap; what changes is
    // the thread that touches the engine. Blocks are played on the failed engine first, then it is
    // replaced.
    std::thread ([&] { runSilentBlocks (*processor, 4, 64); }).join();
    std::thread ([&] { processor->setupAndCompileCsound (document, folder.folder, 44100); }).join();
    // This empties the pointer, so nothing is left for the test's own thread to destroy.
    std::thread ([&] { processor.reset(); }).join();
}

TEST (OrchestraEdgeCases, LoadingPlayingAndReloadingLeaveTheCallersFloatingPointModeAlone)
{
    ScratchFolder folder;
    const auto document = copyFixture (folder, "ControlRateOnly.csd", false);

    fenv_t before;
    ASSERT_EQ (fegetenv (&before), 0);

    // A number below the normal range survives arithmetic unless the thread
    // treats denormals as zero; the control bits say so where the machine
    // ignores them.
    const auto controlBits = []
    {
       #if defined(__SSE__)
        // Ordinary arithmetic sets these six flags and they stay set, so keeping them would make
        // later comparisons differ without any change of mode. The bits for rounding and for
        // flushing denormals remain.
        return _mm_getcsr() & ~0x3fu; // without the exception flags
       #else
        return 0u;
       #endif
    };

    // Taken before any processor exists, so every step is measured against the caller's mode and
    // not against what the previous step left.
    const auto bitsBefore = controlBits();

    const auto keepsDenormals = [&]
    {
        volatile double tiny = std::strtod ("1e-40", nullptr);
        volatile double parsed = juce::String ("1e-40").getDoubleValue();
        return tiny * 3.0 > 0.0 && parsed * 3.0 > 0.0 && controlBits() == bitsBefore;
    };

    ASSERT_TRUE (keepsDenormals());

    // The steps share one processor and depend on their order: create fills the pointer, the
    // middle three use it and destroy empties it. They take the pointer by reference for that
    // reason. The second prepare repeats the rate and block size of the first, to cover a call
    // that changes nothing.
    const std::vector<std::pair<const char*, std::function<void (std::unique_ptr<VorristPluginProcessor>&)>>> steps = {
        { "create", [&] (auto& p) { p = VorristPluginProcessor::createForDocument (document); } },
        { "prepare at a new rate", [] (auto& p) { p->prepareToPlay (48000.0, 256); } },
        { "prepare again", [] (auto& p) { p->prepareToPlay (48000.0, 256); } },
        { "reload", [&] (auto& p) { p->createCsound (document, false); } },
        { "destroy", [] (auto& p) { p.reset(); } },
    };

    std::unique_ptr<VorristPluginProcessor> processor;

    for (const auto& [what, step] : steps)
    {
        step (processor);

        // The pointer is null after the last step.
        if (processor != nullptr)
            processor->stopTimer();

        EXPECT_TRUE (keepsDenormals()) << what;
    }

    // Puts the mode back even when a step has changed it, so that one failure does not spread to
    // later tests in the process.
    fesetenv (&before);
}
