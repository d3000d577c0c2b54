// The audio thread beside the editor's work: while blocks run on a paced
// audio thread, the orchestra has a table widget read its table again and
// an event sequencer step, through the channel sync ("polling") or the
// identifier drain ("queue"). No block waits long for the callback lock,
// and afterwards the widgets show the latest table and step.

#include "EditorTestHelpers.h"
#include "VorristEventSequencer.h"
#include "VorristGenTable.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

namespace
{
using Clock = std::chrono::steady_clock;

// Blocks of 64 samples, one every 1.45 ms (as at 44.1 kHz), each under the
// callback lock as a plug-in wrapper runs them. Keeps the longest hold of
// the lock by the message thread (the thread that made this one) that a
// block waited for: the message thread's time on a processor while the
// block waited, less the block's own time in line for one once the lock
// was let go. A holder that a busy machine stops for a while holds the lock
// longer on the wall, not for more work.
class PacedAudioThread
{
public:
    explicit PacedAudioThread (juce::AudioProcessor& processorToRun)
        : processor (processorToRun), messageThread (static_cast<pid_t> (syscall (SYS_gettid))), thread ([this] { run(); })
    {
    }

    ~PacedAudioThread() { stop(); }

    void stop()
    {
        running = false;

        if (thread.joinable())
            thread.join();
    }

    // Read once stopped.
    double getLongestHoldMs() const { return longestHoldMs; }

    std::atomic<int> blocks { 0 };

private:
    void run()
    {
        const auto period = std::chrono::microseconds (1451);
        auto deadline = Clock::now();
        auto& lock = processor.getCallbackLock();

        while (running)
        {
            if (! lock.tryEnter())
            {
                const auto asked = Clock::now();
                const auto holderBefore = TestSupport::threadSchedule (messageThread);
                const auto ownBefore = TestSupport::threadSchedule();
                lock.enter();
                const std::chrono::duration<double, std::milli> waited = Clock::now() - asked;
                const auto holderRan = TestSupport::threadSchedule (messageThread).running - holderBefore.running;
                const auto ownInLine = TestSupport::threadSchedule().runnable - ownBefore.runnable;
                const auto held = juce::jmin (waited.count(), 1000.0 * juce::jmax (0.0, holderRan - ownInLine));
                longestHoldMs = std::max (longestHoldMs, held);
            }

            EngineTest::runSilentBlocks (processor, 1, 64);
            lock.exit();

            ++blocks;
            deadline = std::max (deadline + period, Clock::now());
            std::this_thread::sleep_until (deadline);
        }
    }

    juce::AudioProcessor& processor;
    const pid_t messageThread;
    std::atomic<bool> running { true };
    double longestHoldMs = 0.0;
    std::thread thread;
};

template <typename Widget>
Widget* findWidgetOfClass (const VorristPluginEditor& editor)
{
    for (auto* widget : editor.getWidgets())
        if (auto* found = dynamic_cast<Widget*> (widget))
            return found;

    return nullptr;
}

// The steps (rows) of a vertical sequencer whose first cell shows its highlight.
juce::Array<int> litSteps (const VorristEventSequencer& sequencer, juce::Colour highlight)
{
    juce::Array<int> steps;

    for (int row = 0; row < sequencer.getNumRows(); ++row)
        if (sequencer.getCell (0, row)->findColour (juce::TextEditor::backgroundColourId) == highlight)
            steps.add (row);

    return steps;
}
} // namespace

TEST (AudioThreadWait, RereadsAndStepsNeverHoldUpTheAudioThread)
{
    struct Case
    {
        const char* mode;
        const char* form;
        const char* reread; // the orchestra's request to read table 1 again
        const char* step;   // the orchestra's step, kStep
    };

    const Case cases[] {
        { "polling", "guiMode(\"polling\")", "chnset \"tableNumber(1)\", \"tableIdent\"", "chnset kStep, \"step\"" },
        { "queue", "guiMode(\"queue\")", "vorristSet 1, \"table\", \"tableNumber\", 1", "vorristSetValue \"step\", kStep" },
    };

    // Longer than any hold of the lock the sync, the drain or a table copy
    // makes now (the work done under it); far shorter than a 44,100-point table with its editing
    // handles read again under it. A sanitizer's build takes over ten times
    // as long to build each handle: there a tenth of the points still takes
    // far longer than that to read, and the test ends in minutes, not in a
    // quarter of an hour.
    constexpr double longestHoldMs = 25.0;
    constexpr int points = TestSupport::underSanitizer ? 4410 : 44100;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);

        // Ten times a second the orchestra numbers the table's first point
        // anew and asks for it to be read again; the step follows the count.
        const EditorTest::LoadedDocument loaded (
            juce::String ("form size(800, 620) ") + c.form + "\n"
                + "gentable bounds(0, 0, 800, 300) tableNumber(1) channel(\"table\") identChannel(\"tableIdent\") active(1)\n"
                  "eventsequencer bounds(0, 310, 800, 300) channel(\"step\") matrixSize(16, 16) "
                  "orientation(\"vertical\") backgroundColour(255, 255, 255) highlightColour(0, 0, 255)",
            "gi1 ftgen 1, 0, " + juce::String (points) + ", -2, 0\n"
                + "instr 1\n"
                  "  kCount init 0\n"
                  "  if metro(10) == 1 then\n"
                  "    kCount += 1\n"
                  "    tablew kCount, 0, 1\n"
                  "    kStep = kCount % 16\n    "
                + c.step + "\n    " + c.reread + "\n  endif\nendin");
        auto& processor = *loaded.processor;
        ASSERT_EQ (processor.inspect().compileResult(), 0);
        processor.prepareToPlay (44100.0, 64);

        auto editor = loaded.openStandardEditor();
        auto* table = findWidgetOfClass<VorristGenTable> (*editor);
        auto* sequencer = findWidgetOfClass<VorristEventSequencer> (*editor);
        ASSERT_NE (table, nullptr);
        ASSERT_NE (sequencer, nullptr);
        auto& view = *table->getTableManager().tables.getFirst();
        ASSERT_EQ (view.getHandleViewer().getNumHandles(), points);

        const auto update = [&]
        {
            if (juce::String (c.mode) == "queue")
                processor.getIdentifierDataFromCsound();
            else
                processor.getChannelDataFromCsound();
        };

        // The message thread applies what the orchestra asks for while the
        // audio thread plays on: blocks end during the updates.
        juce::Array<float> numbersShown;
        int overlapping = 0;

        {
            PacedAudioThread audio (processor);
            const auto giveUp = Clock::now() + std::chrono::seconds (120);

            // Until both have been seen, however the machine shares its
            // processors between the two threads.
            while ((numbersShown.size() < 3 || overlapping == 0) && Clock::now() < giveUp)
            {
                const auto before = audio.blocks.load();
                update();
                overlapping += audio.blocks.load() > before ? 1 : 0;

                if (const auto first = view.getPoints()[0]; ! numbersShown.contains (first))
                    numbersShown.add (first);
            }

            audio.stop();
            EXPECT_LT (audio.getLongestHoldMs(), longestHoldMs);
        }

        EXPECT_GE (numbersShown.size(), 3);
        EXPECT_GT (overlapping, 0);

        // Once the audio has stopped (no block for a while: the sync then
        // reads the engine itself), the widgets show the latest table and
        // step.
        std::this_thread::sleep_for (std::chrono::milliseconds (VorristPluginProcessor::audioQuietMs + 50));
        update();
        const auto latest = editor->getTableFloats (1);
        ASSERT_EQ (view.getPoints().size(), latest.size());
        EXPECT_EQ (view.getPoints()[0], latest[0]);
        EXPECT_EQ (sequencer->getCurrentStep(), static_cast<int> (latest[0]) % 16);
        EXPECT_EQ (litSteps (*sequencer, juce::Colour (0xff0000ff)), juce::Array<int> { sequencer->getCurrentStep() });
    }
}
