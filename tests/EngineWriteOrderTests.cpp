// Every write into the engine (a host value set on the audio thread before a
// block or on another thread, an editor's write, a recalled preset) reaches
// the orchestra by one route, in the order it was made, at the start of the
// next block; long texts reach it without a copy on the audio thread. Run
// under the ThreadSanitizer build too.

#include "EditorTestHelpers.h"
#include "EngineTestHelpers.h"
#include "LoadingTestHelpers.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

using namespace LoadingTest;

namespace
{
// A host's audio thread that runs what it is handed, one job at a time, and
// says when each is done: blocks under the callback lock as a plug-in
// wrapper runs them, and host values set outside the lock just before a
// block, as the VST3 and LV2 wrappers set them.
class AudioThread
{
public:
    explicit AudioThread (VorristPluginProcessor& processorToRun) : processor (processorToRun) {}

    ~AudioThread()
    {
        {
            const std::lock_guard<std::mutex> guard (mutex);
            stopping = true;
        }

        changed.notify_all();
        thread.join();
    }

    // Runs the job on the audio thread and waits for it.
    void perform (std::function<void()> job)
    {
        std::unique_lock<std::mutex> guard (mutex);
        jobs.push_back (std::move (job));
        const auto ticket = ++handed;
        changed.notify_all();
        changed.wait (guard, [&] { return done >= ticket; });
    }

    void runBlocks (int count)
    {
        perform ([this, count]
                 {
                     const juce::ScopedLock lock (processor.getCallbackLock());
                     EngineTest::runSilentBlocks (processor, count, 64);
                 });
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> guard (mutex);

        for (;;)
        {
            changed.wait (guard, [this] { return stopping || ! jobs.empty(); });

            if (jobs.empty())
                return;

            auto job = std::move (jobs.front());
            jobs.pop_front();
            guard.unlock();
            job();
            guard.lock();
            ++done;
            changed.notify_all();
        }
    }

    VorristPluginProcessor& processor;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> jobs;
    int handed = 0;
    int done = 0;
    bool stopping = false;
    std::thread thread { [this] { run(); } };
};

double controlChannel (VorristPluginProcessor& processor, const char* name)
{
    return processor.inspect().engine()->GetControlChannel (name);
}

// A slider and a string combo box, a preset of both, and an orchestra that
// copies what it reads in each control period ("seen", "seenWord").
const juce::String orderWidgets = "form size(300, 200)\n"
                                  "rslider bounds(0, 0, 60, 60) channel(\"amount\") range(0, 1, 0.5, 1, 0.01)\n"
                                  "combobox bounds(0, 70, 80, 20) channel(\"word\") channelType(\"string\") "
                                  "text(\"a\", \"b\", \"c\", \"d\") value(\"a\")";

const juce::String orderInstrument = "instr 1\n"
                                     "  chnset chnget:k(\"amount\"), \"seen\"\n"
                                     "  SWord chnget \"word\"\n"
                                     "  chnset SWord, \"seenWord\"\n"
                                     "endin\n"
                                     "schedule 1, 0, -1";

const char* const orderPreset = R"({ "Recalled": { "amount": 0.4, "word": "c" } })";

enum class Step
{
    editor,        // the editor writes the channel (the range slider's and text list's own writes)
    hostHere,      // the host sets the parameter on the audio thread, before the next block
    hostElsewhere, // the host (or the editor through the parameter) sets it on another thread
    recall         // a preset recalled on the message thread
};

struct Write
{
    Step step;
    double amount;     // the slider's value
    const char* word;  // the combo box's item
};

const char* nameOf (Step step)
{
    switch (step)
    {
        case Step::editor: return "editor";
        case Step::hostHere: return "host on the audio thread";
        case Step::hostElsewhere: return "host on another thread";
        case Step::recall: return "recall";
    }

    return "";
}
} // namespace

// Writes made one after another between two blocks: the block plays the
// last, wherever each came from.
TEST (EngineWriteOrder, TheNextBlockPlaysTheLastWriteWhateverRouteEachTook)
{
    struct Case
    {
        std::vector<Write> writes;
    };

    const Case cases[] = {
        { { { Step::editor, 0.2, "b" }, { Step::hostHere, 0.8, "d" } } },
        { { { Step::editor, 0.2, "b" }, { Step::hostElsewhere, 0.8, "d" } } },
        { { { Step::hostHere, 0.8, "d" }, { Step::editor, 0.2, "b" } } },
        { { { Step::hostElsewhere, 0.8, "d" }, { Step::editor, 0.2, "b" } } },
        { { { Step::hostElsewhere, 0.6, "c" }, { Step::editor, 0.2, "b" }, { Step::hostHere, 0.8, "d" } } },
        { { { Step::editor, 0.2, "b" }, { Step::recall, 0.4, "c" } } },
        { { { Step::recall, 0.4, "c" }, { Step::hostHere, 0.8, "d" } } },
        { { { Step::hostHere, 0.8, "d" }, { Step::recall, 0.4, "c" } } },
        { { { Step::recall, 0.4, "c" }, { Step::editor, 0.2, "b" } } },
    };

    ScratchFolder folder;
    LogCapture quiet;
    const auto presets = folder.write ("Order.snaps", orderPreset);

    for (const auto& c : cases)
    {
        juce::String what;

        for (const auto& write : c.writes)
            what << nameOf (write.step) << " " << write.amount << ", ";

        SCOPED_TRACE (what);

        auto processor = loadWidgets (folder, orderWidgets, orderInstrument);
        processor->prepareToPlay (48000.0, 64);
        ASSERT_EQ (processor->inspect().compileResult(), 0);
        auto& amount = hostParameter (*processor, "amount");
        auto& word = hostParameter (*processor, "word");

        // The item number of a text, as a host sets it.
        const auto itemOf = [&word] (const char* text)
        { return word.getNormalisableRange().convertTo0to1 (static_cast<float> (word.findChoice (text))); };

        AudioThread audio (*processor);
        audio.runBlocks (2);

        for (const auto& write : c.writes)
        {
            switch (write.step)
            {
                case Step::editor:
                    processor->writeWidgetChannel ("amount", write.amount);
                    processor->writeWidgetStringChannel ("word", write.word);
                    break;

                case Step::hostHere:
                    audio.perform ([&]
                                   {
                                       amount.setValue (static_cast<float> (write.amount));
                                       word.setValue (itemOf (write.word));
                                   });
                    break;

                case Step::hostElsewhere:
                    amount.setValue (static_cast<float> (write.amount));
                    word.setValue (itemOf (write.word));
                    break;

                case Step::recall:
                    EXPECT_TRUE (processor->restorePluginPreset ("Recalled", presets.getFullPathName()).wasOk());
                    break;
            }
        }

        audio.runBlocks (1);
        const auto& last = c.writes.back();

        EXPECT_NEAR (controlChannel (*processor, "seen"), last.amount, 1e-6);
        EXPECT_EQ (EngineTest::getString (*processor, "seenWord"), last.word);

        // Nothing older comes after.
        audio.runBlocks (2);
        processor->timerCallback();
        audio.runBlocks (1);
        EXPECT_NEAR (controlChannel (*processor, "seen"), last.amount, 1e-6);
        EXPECT_EQ (EngineTest::getString (*processor, "seenWord"), last.word);
    }
}

// More writes than a block makes (each a channel named): the rest wait for
// the next blocks, and a host value made after them never lands before an
// older write of the same channel.
TEST (EngineWriteOrder, WritesBeyondABlocksShareWaitInOrder)
{
    constexpr int sliders = 600;
    juce::String widgets ("form size(300, 200)\n");

    for (int i = 0; i < sliders; ++i)
        widgets << "rslider bounds(0, 0, 20, 20) channel(\"k" << i << "\") range(0, 1, 0.5, 1, 0.01)\n";

    ScratchFolder folder;
    LogCapture quiet;
    auto processor = loadWidgets (folder, widgets, "instr 1\nendin\nschedule 1, 0, -1");
    processor->prepareToPlay (48000.0, 64);
    ASSERT_EQ (processor->inspect().compileResult(), 0);

    AudioThread audio (*processor);
    audio.runBlocks (2);

    // The editor's writes, then the host's values for a late and an early
    // channel of them.
    for (int i = 0; i < sliders; ++i)
        processor->writeWidgetChannel ("k" + juce::String (i), 0.1);

    hostParameter (*processor, "k590").setValue (0.9f);
    audio.perform ([&] { hostParameter (*processor, "k5").setValue (0.7f); });

    audio.runBlocks (1);
    const auto afterOne = controlChannel (*processor, "k599");

    for (int block = 0; block < 8; ++block)
    {
        audio.runBlocks (1);
        EXPECT_NE (controlChannel (*processor, "k590"), 0.1) << "an older write landed after a newer one";
    }

    EXPECT_NEAR (controlChannel (*processor, "k590"), 0.9, 1e-6);
    EXPECT_NEAR (controlChannel (*processor, "k5"), 0.7, 1e-6);
    EXPECT_NEAR (controlChannel (*processor, "k599"), 0.1, 1e-6);
    EXPECT_NEAR (controlChannel (*processor, "k0"), 0.1, 1e-6);

    // A block makes at most its share of writes by name.
    EXPECT_NE (afterOne, 0.1) << "every write was made in one block";
}

// A text of megabytes reaches the orchestra whole, by the channel taking the
// writer's copy, while blocks run and while they do not, again and again,
// also beside reloads that replace the engine it was copied for.
TEST (EngineWriteOrder, LongTextsReachTheOrchestraWholeBesideBlocksAndReloads)
{
    ScratchFolder folder;
    LogCapture quiet;
    const auto instrument = "instr 1\n"
                            "  SWords chnget \"words\"\n"
                            "  chnset strlenk(SWords), \"length\"\n"
                            "  chnset strsubk(SWords, 0, 1), \"first\"\n"
                            "endin\n"
                            "schedule 1, 0, -1";
    auto processor = loadWidgets (folder, "form size(300, 200)\ntexteditor bounds(0, 0, 200, 30) channel(\"words\")",
                                  instrument);
    processor->prepareToPlay (48000.0, 64);
    ASSERT_EQ (processor->inspect().compileResult(), 0);

    const auto textOf = [] (int length, char letter) { return juce::String::repeatedString (juce::String::charToString (letter), length); };

    // Without blocks: under the lock, at once.
    ASSERT_TRUE (processor->writeWidgetStringChannel ("words", textOf (1 << 20, 'a')));
    EngineTest::runSilentBlocks (*processor, 1, 64);
    EXPECT_EQ (controlChannel (*processor, "length"), 1 << 20);

    AudioThread audio (*processor);
    audio.runBlocks (2);

    const struct
    {
        int length;
        char letter;
    } texts[] = { { 3 << 20, 'b' }, { 5, 'c' }, { 1 << 20, 'd' }, { (1 << 20) + 17, 'e' }, { 40000, 'f' } };

    for (const auto& text : texts)
    {
        ASSERT_TRUE (processor->writeWidgetStringChannel ("words", textOf (text.length, text.letter)));
        audio.runBlocks (1);
        EXPECT_EQ (controlChannel (*processor, "length"), text.length);
        EXPECT_EQ (EngineTest::getString (*processor, "first"), juce::String::charToString (text.letter));
    }

    // The storage the channel gave up is freed on the message thread.
    processor->serviceAudioThreadRequests();

    // Reloads beside the writer and the blocks: a text copied for an engine
    // that was replaced meanwhile is dropped with it, never given to the
    // new one; the last text, written after the last reload, arrives.
    std::atomic<bool> writing { true };
    std::atomic<int> written { 0 };
    std::thread writer ([&]
                        {
                            // Just over the length that is handed over; each
                            // waits in the engine's memory until it is taken.
                            for (int i = 0; (writing.load() || i < 3) && i < 2000; ++i)
                            {
                                processor->writeWidgetStringChannel ("words", textOf (static_cast<int> (EngineProcessor::handedTextMinimum) + i, 'g'));
                                ++written;
                            }
                        });

    for (int reload = 0; reload < 3; ++reload)
    {
        const auto before = written.load();
        processor->setupAndCompileCsound (processor->getCurrentCsdFile(), processor->getCurrentCsdFile().getParentDirectory(), 48000);
        processor->initAllCsoundChannels (processor->getWidgetTree());
        audio.runBlocks (1);

        // Each reload overlaps the writer's work.
        while (written.load() < before + 2 && written.load() < 2000)
            std::this_thread::yield();
    }

    writing = false;
    writer.join();

    ASSERT_TRUE (processor->writeWidgetStringChannel ("words", textOf (300001, 'h')));
    audio.runBlocks (1);
    processor->serviceAudioThreadRequests();
    EXPECT_EQ (controlChannel (*processor, "length"), 300001);
    EXPECT_EQ (EngineTest::getString (*processor, "first"), "h");
}

namespace
{
// An editor's range slider that writes only what its user does (a framework
// slider of two values), as every widget is to: what this test shows is the
// route the writes take, not a widget's listeners.
WidgetFactory makeRangeFactory()
{
    WidgetFactory factory;
    factory.add ({ "hrange" }, [] (const juce::ValueTree& tree, VorristPluginEditor& editor)
                 {
                     auto slider = std::make_unique<EditorTest::ControlWidget<juce::Slider>> (tree, editor);
                     slider->setSliderStyle (juce::Slider::TwoValueHorizontal);
                     slider->setRange (WidgetData::getNumProp (tree, VorristIdentifierIds::min),
                                       WidgetData::getNumProp (tree, VorristIdentifierIds::max));
                     slider->addListener (&editor);
                     return slider;
                 });
    return factory;
}
} // namespace

// A range slider automated by the host on the audio thread, block by block,
// with the editor open and the GUI sync carrying every value into the
// widget's tree: each block plays the host's values, and every ramp ends on
// them.
TEST (EngineWriteOrder, ARangeSliderAutomatedWithTheEditorOpenPlaysTheHostsValues)
{
    const EditorTest::LoadedDocument loaded ("form size(240, 100) guiRefresh(1)\n"
                                             "hrange bounds(10, 10, 200, 30) channel(\"lo\", \"hi\") range(0, 1, 0.2:0.8, 1, 0.001)",
                                             "instr 1\nendin\nschedule 1, 0, -1");
    auto& processor = *loaded.processor;
    processor.prepareToPlay (48000.0, 64);
    ASSERT_EQ (processor.inspect().compileResult(), 0);
    auto editor = loaded.openEditor (makeRangeFactory());
    auto& low = hostParameter (processor, "lo_min");
    auto& high = hostParameter (processor, "lo_max");
    ASSERT_EQ (low.channel, "lo");

    constexpr int ramps = 8;
    constexpr int steps = 60;
    std::atomic<int> ramp { -1 };
    std::atomic<int> finishedRamps { 0 };
    std::atomic<int> blocksOff { 0 };
    std::atomic<int> blocksWithValues { 0 };
    std::atomic<bool> stop { false };

    // The values of a ramp's step: both move, in opposite directions.
    const auto lowAt = [] (int r, int step) { return 0.05f + 0.4f * static_cast<float> ((step + 7 * r) % steps) / steps; };
    const auto highAt = [] (int r, int step) { return 0.95f - 0.4f * static_cast<float> ((step + 11 * r) % steps) / steps; };

    std::thread audio ([&]
    {
        while (! stop)
        {
            const auto r = ramp.load();

            for (int step = 0; r >= 0 && step < steps; ++step)
            {
                const auto lowValue = lowAt (r, step);
                const auto highValue = highAt (r, step);

                // As the VST3 and LV2 wrappers do: on this thread, before
                // the block, outside the lock.
                low.setValue (low.getNormalisableRange().convertTo0to1 (lowValue));
                high.setValue (high.getNormalisableRange().convertTo0to1 (highValue));

                const juce::ScopedLock lock (processor.getCallbackLock());
                EngineTest::runSilentBlocks (processor, 1, 64);
                auto* engine = processor.inspect().engine();

                if (engine->GetControlChannel ("lo") != low.limit (lowValue) || engine->GetControlChannel ("hi") != high.limit (highValue))
                    ++blocksOff;

                ++blocksWithValues;
                std::this_thread::sleep_for (std::chrono::microseconds (500));
            }

            if (r >= 0)
            {
                ramp = -1;
                ++finishedRamps;
            }

            // Between ramps, blocks without host values.
            {
                const juce::ScopedLock lock (processor.getCallbackLock());
                EngineTest::runSilentBlocks (processor, 1, 64);
            }

            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    });

    int rampsOff = 0;

    for (int r = 0; r < ramps; ++r)
    {
        ramp = r;

        // The message thread's timers (the sync among them) run beside the
        // ramp, which waits for nothing of theirs.
        while (finishedRamps.load() <= r)
            TestSupport::runMessageLoop (5);

        TestSupport::runMessageLoop (150);
        auto* engine = processor.inspect().engine();

        if (engine->GetControlChannel ("lo") != low.limit (lowAt (r, steps - 1))
            || engine->GetControlChannel ("hi") != high.limit (highAt (r, steps - 1)))
            ++rampsOff;
    }

    stop = true;
    audio.join();

    EXPECT_EQ (blocksWithValues.load(), ramps * steps);
    EXPECT_EQ (blocksOff.load(), 0) << "blocks that played another value than the host's";
    EXPECT_EQ (rampsOff, 0) << "ramps that did not end on the host's values";
}
