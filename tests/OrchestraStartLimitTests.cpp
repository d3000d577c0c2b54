// Orchestras whose initialisation never ends: the host's threads wait for
// them a bounded time, then the plug-in stays silent and goes on working.

#include "EngineTestHelpers.h"
#include "VorristPluginEditor.h"

#include <chrono>
#include <cmath>

using namespace EngineTest;

namespace
{
const juce::String slider = "form size(100, 100)\nhslider bounds(0, 0, 100, 20) channel(\"depth\") range(0, 1, 0.5)";
const juce::String header = "ksmps = 32\nnchnls = 2\n0dbfs = 1\n";
const juce::String passThrough = "instr 1\naL, aR ins\nouts aL, aR\nendin\n";

// What a host's call may take beyond the limit: the compile and the swap.
constexpr double marginSeconds = 4.0;

double secondsTaken (const std::function<void()>& call)
{
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

// The loudest output sample of eight blocks of a sine of amplitude 0.5.
float playSine (VorristPluginProcessor& processor)
{
    constexpr int blockSize = 256;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    float loudest = 0.0f;

    for (int block = 0, sample = 0; block < 8; ++block)
    {
        for (int i = 0; i < blockSize; ++i, ++sample)
            for (int channel = 0; channel < 2; ++channel)
                buffer.setSample (channel, i, 0.5f * static_cast<float> (std::sin (0.05 * sample)));

        midi.clear();
        processor.processBlock (buffer, midi);
        loudest = juce::jmax (loudest, buffer.getMagnitude (0, blockSize));
    }

    return loudest;
}
} // namespace

TEST (OrchestraStartLimit, AnInitThatNeverEndsIsGivenUpAndTheHostGoesOn)
{
    struct Case
    {
        const char* what;
        juce::String orchestra;
        juce::String score;
    };

    // The header code's loop reads a widget on every pass: it keeps calling
    // into the plug-in while it is given up.
    const std::vector<Case> cases {
        { "header code",
          header + "iCount init 0\nwhile iCount >= 0 do\niDepth vorristGetValue \"depth\"\niCount += 1\nod\n" + passThrough,
          "i1 0 z" },
        { "an event at time 0",
          header + passThrough + "instr 2\niCount init 0\nwhile iCount >= 0 do\niCount += 1\nod\nendin\n",
          "i1 0 z\ni2 0 1" },
    };

    const auto limit = static_cast<double> (EngineProcessor::orchestraStartLimitSeconds);
    const juce::String givenUp = "did not finish its initialisation within";

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ScratchFolder folder;
        const auto stuck = folder.write ("Stuck.csd", makeDocument (slider, c.orchestra, c.score));
        const auto good = folder.write ("Good.csd", makeDocument (slider, header + passThrough, "i1 0 z"));

        {
            // The host's path: the load compiles, prepareToPlay starts.
            LogCapture log;
            auto processor = VorristPluginProcessor::createForDocument (stuck);
            processor->stopTimer();
            processor->setEditorFactory (&VorristPluginEditor::create);

            EXPECT_LT (secondsTaken ([&] { processor->prepareToPlay (44100.0, 256); }), limit + marginSeconds);
            EXPECT_NE (processor->inspect().compileResult(), 0);
            EXPECT_TRUE (log.text().contains (givenUp)) << log.text();
            EXPECT_EQ (playSine (*processor), 0.0f);

            std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
            EXPECT_NE (editor, nullptr);
            editor.reset();

            juce::MemoryBlock state;
            processor->getStateInformation (state);
            EXPECT_GT (state.getSize(), 0u);
        }

        {
            // Another instance plays; a reload of a stuck document gives it
            // up as well, and a good one plays again.
            LogCapture log;
            auto processor = VorristPluginProcessor::createForDocument (good);
            processor->stopTimer();
            processor->prepareToPlay (44100.0, 256);
            ASSERT_EQ (processor->inspect().compileResult(), 0) << log.text();
            EXPECT_GT (playSine (*processor), 0.4f);

            ASSERT_TRUE (good.replaceWithText (stuck.loadFileAsString()));
            EXPECT_LT (secondsTaken ([&] { processor->createCsound (good, false); }), limit + marginSeconds);
            EXPECT_NE (processor->inspect().compileResult(), 0);
            EXPECT_EQ (playSine (*processor), 0.0f);
            EXPECT_EQ (log.text().indexOf (givenUp), log.text().lastIndexOf (givenUp)) << log.text();

            ASSERT_TRUE (good.replaceWithText (makeDocument (slider, header + passThrough, "i1 0 z")));
            processor->createCsound (good, false);
            EXPECT_EQ (processor->inspect().compileResult(), 0) << log.text();
            EXPECT_GT (playSine (*processor), 0.4f);
        }
    }
}
