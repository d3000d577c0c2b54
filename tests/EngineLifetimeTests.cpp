// Engines over a plug-in's life: how often an orchestra starts across loads
// and host preparation, and what the audio hears when a reload swaps one
// engine for the next.

#include "EngineTestHelpers.h"

#include <algorithm>
#include <cmath>

using namespace EngineTest;

namespace
{
// Input to output, a control period late.
juce::String passThroughDocument (int ksmps)
{
    return makeDocument ("form size(100, 100)",
                         "ksmps = " + juce::String (ksmps) + "\nnchnls = 2\n0dbfs = 1\ninstr 1\naL, aR ins\nouts aL, aR\nendin",
                         "i1 0 z");
}

// The input the reload tests play: a 441 Hz sine at 44.1 kHz that is never
// exactly zero at a sample.
constexpr double sineAmplitude = 0.5;
constexpr double sineStep = 2.0 * juce::MathConstants<double>::pi * 441.0 / 44100.0;

float sineAt (int i)
{
    return static_cast<float> (sineAmplitude * std::sin (sineStep * i + 0.3));
}

int countOf (const juce::String& text, juce::juce_wchar character)
{
    int count = 0;

    for (const auto c : text)
        count += c == character ? 1 : 0;

    return count;
}
} // namespace

TEST (EngineLifetimes, ReloadsWhileASinePassesThroughLeaveNoGapAndNoStep)
{
    ScratchFolder folder;
    const auto document = folder.write ("PassThrough.csd", passThroughDocument (32));

    LogCapture log;
    auto processor = VorristPluginProcessor::createForDocument (document);
    processor->stopTimer();

    // Blocks of 100 samples: the swaps land at many points of a 32-sample
    // control period.
    constexpr int blockSize = 100;
    processor->prepareToPlay (44100.0, blockSize);
    ASSERT_EQ (processor->inspect().compileResult(), 0) << log.text();

    const auto largestStep = sineAmplitude * sineStep;

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    std::vector<float> input, output;
    int reloads = 0;

    for (int block = 0; block < 130; ++block)
    {
        // Twenty reloads, between blocks as a message thread's would fall.
        if (block >= 5 && block % 6 == 5 && reloads < 20)
        {
            processor->createCsound (processor->inspect().currentCsdFile(), false);
            ASSERT_EQ (processor->inspect().compileResult(), 0) << log.text();
            ++reloads;
        }

        for (int i = 0; i < blockSize; ++i)
        {
            const auto value = sineAt (static_cast<int> (input.size()));
            input.push_back (value);
            buffer.setSample (0, i, value);
            buffer.setSample (1, i, value);
        }

        midi.clear();
        processor->processBlock (buffer, midi);

        for (int i = 0; i < blockSize; ++i)
            output.push_back (buffer.getSample (0, i));
    }

    ASSERT_EQ (reloads, 20);

    const auto latency = processor->inspect().csoundKsmps();
    int zeroRuns = 0, steps = 0, mismatches = 0;
    std::optional<size_t> firstFault;

    for (auto i = static_cast<size_t> (latency) + 1; i < output.size(); ++i)
    {
        const auto zeroRun = std::abs (output[i]) < 1.0e-6f && std::abs (output[i - 1]) < 1.0e-6f;
        const auto tooLarge = std::abs (output[i] - output[i - 1]) > largestStep * 1.01 + 1.0e-6;
        const auto mismatch = std::abs (output[i] - input[i - static_cast<size_t> (latency)]) > 1.0e-6f;

        zeroRuns += zeroRun ? 1 : 0;
        steps += tooLarge ? 1 : 0;
        mismatches += mismatch ? 1 : 0;

        if ((zeroRun || tooLarge || mismatch) && ! firstFault.has_value())
            firstFault = i;
    }

    EXPECT_EQ (zeroRuns, 0) << "first fault at sample " << firstFault.value_or (0);
    EXPECT_EQ (steps, 0) << "first fault at sample " << firstFault.value_or (0);
    EXPECT_EQ (mismatches, 0) << "the output is the input one control period late; first fault at sample "
                              << firstFault.value_or (0);
}

TEST (EngineLifetimes, ReloadsThatChangeTheControlPeriodKeepTheOutputsTimingWithNoGapAndNoStep)
{
    // Each reload alternates the control period between 32 and 48 samples,
    // with blocks of 100 samples: the swaps land at many points of either.
    ScratchFolder folder;
    const auto document = folder.write ("Alternating.csd", passThroughDocument (32));

    LogCapture log;
    auto processor = VorristPluginProcessor::createForDocument (document);
    processor->stopTimer();
    constexpr int blockSize = 100;
    processor->prepareToPlay (44100.0, blockSize);
    ASSERT_EQ (processor->inspect().compileResult(), 0) << log.text();

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    std::vector<float> input, output;
    std::vector<size_t> swaps;

    for (int block = 0; block < 160; ++block)
    {
        if (block >= 5 && block % 6 == 5 && swaps.size() < 24)
        {
            const auto ksmps = swaps.size() % 2 == 0 ? 48 : 32;
            ASSERT_TRUE (document.replaceWithText (passThroughDocument (ksmps)));
            processor->createCsound (document, false);
            ASSERT_EQ (processor->inspect().compileResult(), 0) << log.text();
            ASSERT_EQ (processor->inspect().csoundKsmps(), ksmps);

            // The output stays 48 samples late once it was: a shorter
            // control period is made up by a delay.
            EXPECT_EQ (processor->inspect().csoundKsmps() + processor->inspect().outputDelay(), 48) << "swap " << swaps.size();
            swaps.push_back (output.size());
        }

        for (int i = 0; i < blockSize; ++i)
        {
            const auto value = sineAt (static_cast<int> (input.size()));
            input.push_back (value);
            buffer.setSample (0, i, value);
            buffer.setSample (1, i, value);
        }

        midi.clear();
        processor->processBlock (buffer, midi);

        for (int i = 0; i < blockSize; ++i)
            output.push_back (buffer.getSample (0, i));
    }

    ASSERT_EQ (swaps.size(), 24u);

    // Around each swap (from the period before it to two of the longer
    // period after): no run of silence and no step beyond the sine's own.
    // The first swap makes the output later (32 to 48 samples): its fade
    // between the two latencies may step by up to the sine's own step once
    // more. Every later one keeps the output exactly the input 48 samples
    // late.
    const auto ownStep = sineAmplitude * sineStep;

    for (size_t s = 0; s < swaps.size(); ++s)
    {
        int zeroRuns = 0, steps = 0, mismatches = 0;
        double largest = 0.0;
        const auto allowed = (s == 0 ? 1.5 * ownStep : 1.01 * ownStep) + 1.0e-6;

        for (auto i = swaps[s] - 48; i < swaps[s] + 96; ++i)
        {
            zeroRuns += std::abs (output[i]) < 1.0e-6f && std::abs (output[i - 1]) < 1.0e-6f ? 1 : 0;
            const auto change = std::abs (output[i] - output[i - 1]);
            steps += change > allowed ? 1 : 0;
            largest = std::max (largest, static_cast<double> (change));

            if (s > 0)
                mismatches += std::abs (output[i] - input[i - 48]) > 1.0e-6f ? 1 : 0;
        }

        EXPECT_EQ (zeroRuns, 0) << "swap " << s << " at sample " << swaps[s];
        EXPECT_EQ (steps, 0) << "swap " << s << " at sample " << swaps[s] << ", largest step " << largest;
        EXPECT_EQ (mismatches, 0) << "swap " << s << " at sample " << swaps[s];
    }
}

TEST (EngineLifetimes, TheOrchestraStartsOncePerLoadAndPerRealChangeOfSettings)
{
    // Its header code writes "h", the event at time 0 writes "i", each
    // appended to a file in the document's folder; the header code also
    // makes a widget.
    ScratchFolder folder;
    const auto document = folder.write (
        "Starts.csd",
        makeDocument ("form size(100, 100)",
                      "ksmps = 32\nnchnls = 2\n0dbfs = 1\n"
                      "iHeader strToFile \"h\", \"starts.txt\", 1\n"
                      "vorristCreate \"label\", \"bounds(0, 0, 50, 20) text(\\\"made\\\")\"\n"
                      "instr 1\niEvent strToFile \"i\", \"starts.txt\", 1\naL, aR ins\nouts aL, aR\nendin",
                      "i1 0 z"));
    const auto starts = folder.folder.getChildFile ("starts.txt");

    LogCapture log;
    auto processor = VorristPluginProcessor::createForDocument (document);
    processor->stopTimer();

    const auto madeWidgets = [&processor]
    {
        int count = 0;

        for (const auto& widget : processor->getWidgetTree())
            count += WidgetData::getStringProp (widget, VorristIdentifierIds::text) == "made" ? 1 : 0;

        return count;
    };

    struct Step
    {
        const char* what;
        std::function<void()> act;
        int expectedStarts;
    };

    const std::vector<Step> steps {
        { "the load, before the host gives its rate", [] {}, 0 },
        { "the host's first prepareToPlay", [&] { processor->prepareToPlay (48000.0, 256); }, 1 },
        { "prepareToPlay with the same settings", [&] { processor->prepareToPlay (48000.0, 256); }, 1 },
        { "and again", [&] { processor->prepareToPlay (48000.0, 256); }, 1 },
        { "prepareToPlay with a new rate", [&] { processor->prepareToPlay (44100.0, 256); }, 2 },
        { "a reload", [&] { processor->createCsound (processor->inspect().currentCsdFile(), false); }, 3 },
    };

    for (const auto& step : steps)
    {
        step.act();
        runSilentBlocks (*processor, 4, 256);

        const auto written = starts.loadFileAsString();
        EXPECT_EQ (countOf (written, 'h'), step.expectedStarts) << step.what << "\n" << log.text();
        EXPECT_EQ (countOf (written, 'i'), step.expectedStarts) << step.what;

        if (step.expectedStarts > 0)
        {
            EXPECT_EQ (processor->inspect().compileResult(), 0) << step.what;
            EXPECT_EQ (madeWidgets(), 1) << step.what;
        }
    }
}
