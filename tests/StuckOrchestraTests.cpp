// An orchestra whose control period never ends keeps the audio thread, and
// with it the processor's callback lock, for good: the message thread never
// waits for that lock, so the host's interface and the plug-in's editor go on.

#include "EditorTestHelpers.h"
#include "EngineTestHelpers.h"
#include "ProcessorInspection.h"
#include "VorristPluginEditor.h"
#include "VorristPluginProcessor.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

// Once "go" is 1, a k-rate loop that ends only when the test sets "free";
// "stuck" says the loop began.
const juce::String orchestra = "ksmps = 32\nnchnls = 2\n0dbfs = 1\n"
                               "instr 1\n"
                               "  aL, aR ins\n"
                               "  outs aL, aR\n"
                               "  kGo chnget \"go\"\n"
                               "  if kGo == 1 then\n"
                               "    chnset k(1), \"stuck\"\n"
                               "    kFree chnget \"free\"\n"
                               "    while kFree == 0 do\n"
                               "      kFree chnget \"free\"\n"
                               "    od\n"
                               "  endif\n"
                               "endin\n";

const juce::String widgets = "form size(300, 200) guiMode(\"both\")\n"
                             "button bounds(10, 10, 80, 30) channel(\"note\") text(\"Note\")\n"
                             "hslider bounds(10, 50, 200, 20) channel(\"depth\") range(0, 1, 0.5)\n"
                             "gentable bounds(10, 80, 200, 100) tableNumber(1)";

// A channel written around the processor: the engine guards each channel
// with a lock of its own, which the stuck control period takes too.
void setChannel (VorristPluginProcessor& processor, const char* name, double value)
{
    processor.inspect().engine()->SetControlChannel (name, value);
}

// Blocks as a host runs them: under the callback lock, a moment apart.
struct AudioThread
{
    explicit AudioThread (VorristPluginProcessor& p)
        : processor (p), thread ([this] { run(); })
    {
    }

    ~AudioThread()
    {
        running = false;
        thread.join();
    }

    void run()
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        while (running)
        {
            {
                const juce::ScopedLock lock (processor.getCallbackLock());
                ++started;
                processor.processBlock (buffer, midi);
                ++finished;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }

    // Inside a block that has not ended, holding the lock.
    bool isInsideBlock() const { return started.load() == finished.load() + 1; }

    VorristPluginProcessor& processor;
    std::atomic<bool> running { true };
    std::atomic<int> started { 0 };
    std::atomic<int> finished { 0 };
    std::thread thread;
};

struct CountingTimer : juce::Timer
{
    void timerCallback() override { ++callbacks; }
    int callbacks = 0;
};


void runMessageLoop (double seconds)
{
    const auto end = Clock::now() + std::chrono::duration<double> (seconds);

    while (Clock::now() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

bool waitFor (const std::function<bool()>& condition, double seconds = 60.0)
{
    const auto end = Clock::now() + std::chrono::duration<double> (seconds);

    while (! condition())
    {
        if (Clock::now() > end)
            return false;

        runMessageLoop (0.01);
    }

    return true;
}
// Sets "go" and waits for the block whose control period began the loop (a
// block already past its control periods then ends first): the audio
// thread stays inside it from then on.
bool getStuck (VorristPluginProcessor& processor, const AudioThread& audio)
{
    setChannel (processor, "go", 1.0);
    return waitFor ([&] { return processor.inspect().engine()->GetControlChannel ("stuck") == 1.0; })
           && audio.isInsideBlock();
}

// Lets the never-ending loop go once the checks are done, or after a minute
// and a half, so that a message thread that waits for the lock after all
// fails the test rather than hangs it.
class LoopRelease
{
public:
    explicit LoopRelease (VorristPluginProcessor& p)
        : processor (p),
          watchdog ([this]
                    {
                        const auto end = Clock::now() + std::chrono::seconds (90);

                        while (! done && Clock::now() < end)
                            std::this_thread::sleep_for (std::chrono::milliseconds (10));

                        setChannel (processor, "free", 1.0);
                    })
    {
    }

    ~LoopRelease() { now(); }

    void now()
    {
        done = true;

        if (watchdog.joinable())
            watchdog.join();
    }

private:
    VorristPluginProcessor& processor;
    std::atomic<bool> done { false };
    std::thread watchdog;
};

// How a call of the message thread went beside the stuck block.
struct Call
{
    // It returned while the block it began beside had not ended: the block
    // holds the callback lock until the loop is let go, so a call that
    // waited for the lock returns only after that.
    bool besideTheBlock = false;

    // The seconds it waited for anything, and its seconds on the wall.
    double waited = 0.0;
    double took = 0.0;
};

Call call (const AudioThread& audio, const std::function<void()>& what)
{
    const auto block = audio.started.load();
    const TestSupport::CallTimer timer;
    what();
    return { audio.isInsideBlock() && audio.started.load() == block, timer.waited(), timer.took() };
}

// None of it waits for the lock, nor long for anything else: the longest
// wait meant is a save's for an answer of the blocks (a tenth of a second).
constexpr double longestWait = 2.0;

// A call of the message thread beside the stuck block: it returns, and
// without waiting long.
void expectReturnsAtOnce (const AudioThread& audio, const char* what, const std::function<void()>& function)
{
    const auto made = call (audio, function);
    EXPECT_TRUE (made.besideTheBlock) << what << " waited for the lock";
    EXPECT_LT (made.waited, longestWait) << what << " took " << made.took << " s";
}
} // namespace

TEST (StuckOrchestra, TheMessageThreadAndTheEditorGoOnWhileAControlPeriodNeverEnds)
{
    EngineTest::ScratchFolder folder;
    const auto document = folder.write ("Stuck.csd", EngineTest::makeDocument (widgets, "gi1 ftgen 1, 0, 1024, 10, 1\n" + orchestra, "i1 0 z"));
    auto processor = VorristPluginProcessor::createForDocument (document);
    processor->setEditorFactory (&VorristPluginEditor::create);
    processor->setRateAndBufferSizeDetails (44100.0, 256);
    processor->prepareToPlay (44100.0, 256);
    ASSERT_EQ (processor->inspect().compileResult(), 0);

    std::unique_ptr<VorristPluginEditor> editor (dynamic_cast<VorristPluginEditor*> (processor->createEditor()));
    ASSERT_NE (editor, nullptr);
    editor->setVisible (true);
    const auto builtWidgets = editor->getWidgets().size();
    ASSERT_GE (builtWidgets, 3);

    AudioThread audio (*processor);
    ASSERT_TRUE (waitFor ([&audio] { return audio.finished.load() > 10; }));

    // From here on the audio thread stays inside a block.
    ASSERT_TRUE (getStuck (*processor, audio));
    const auto blocksBefore = audio.started.load();

    LoopRelease release (*processor);

    // What the message thread does while the orchestra runs.
    CountingTimer timer;
    timer.startTimer (20);

    expectReturnsAtOnce (audio, "the channel sync", [&] { processor->handleAsyncUpdate(); });
    expectReturnsAtOnce (audio, "the widget-update drain", [&] { processor->getIdentifierDataFromCsound(); });
    expectReturnsAtOnce (audio, "the audio thread's requests", [&] { processor->serviceAudioThreadRequests(); });
    expectReturnsAtOnce (audio, "a table copy", [&] { juce::ignoreUnused (editor->getTableFloats (1)); });
    expectReturnsAtOnce (audio, "a table's statement", [&] { juce::ignoreUnused (editor->getTableStatement (1)); });
    expectReturnsAtOnce (audio, "the preset name", [&] { juce::ignoreUnused (editor->getCurrentPresetName()); });

    // Widgets write channels and trees: the writes wait, in order.
    expectReturnsAtOnce (audio, "a channel write", [&] { editor->writeChannel ("note", 1.0); });
    expectReturnsAtOnce (audio, "a second channel write", [&] { editor->writeChannel ("note", 2.0); });
    expectReturnsAtOnce (audio, "a text write", [&] { editor->writeStringChannel ("text", "written while stuck"); });
    expectReturnsAtOnce (audio, "a tree write", [&]
                         {
                             editor->changeWidgetTree ([tree = editor->getValueTreeForComponent ("form")]() mutable
                                                       { tree.setProperty ("stuckMark", 1, nullptr); });
                         });

    // A click on the form reaches the editor's mouse listener.
    expectReturnsAtOnce (audio, "a click", [&] { editor->mouseDown (EditorTest::makeMouseEvent (*editor, { 250.0f, 20.0f })); });

    // The host closes the editor and opens it again: the new one builds its
    // widgets once the lock is free.
    expectReturnsAtOnce (audio, "the editor's deletion", [&] { editor.reset(); });
    expectReturnsAtOnce (audio, "a new editor", [&] { editor.reset (dynamic_cast<VorristPluginEditor*> (processor->createEditor())); });
    ASSERT_NE (editor, nullptr);
    editor->setVisible (true);

    // The message loop runs the plug-in's timers and the test's own.
    const auto callbacksBefore = timer.callbacks;
    EXPECT_TRUE (waitFor ([&] { return timer.callbacks >= callbacksBefore + 10; }));

    // All of it ran beside the stuck block.
    EXPECT_TRUE (audio.isInsideBlock());
    EXPECT_EQ (audio.started.load(), blocksBefore);
    EXPECT_FALSE (processor->getCallbackLock().tryEnter());

    release.now();

    // Once the loop ends the writes reach the orchestra and its trees, in
    // order, and the editor opened meanwhile builds its widgets.
    ASSERT_TRUE (waitFor ([&] { return audio.finished.load() > blocksBefore + 5; }));
    ASSERT_TRUE (waitFor ([&] { return editor->getWidgets().size() == builtWidgets; }));
    ASSERT_TRUE (waitFor ([&] { return EngineTest::getString (*processor, "text") == "written while stuck"; }));
    EXPECT_EQ (EngineTest::getControl (*processor, "note"), 2.0);
    EXPECT_EQ (EngineTest::getControl (*processor, "MOUSE_DOWN_LEFT"), 1.0);
    EXPECT_TRUE (static_cast<bool> (editor->getValueTreeForComponent ("form").getProperty ("stuckMark")));
    EXPECT_EQ (editor->getTableFloats (1).size(), 1024);

    timer.stopTimer();
    editor.reset();
}

TEST (StuckOrchestra, StateSavesRestoresAndPresetsReturnWhileAControlPeriodNeverEnds)
{
    EngineTest::ScratchFolder folder;
    EngineTest::LogCapture log;
    const auto document = folder.write ("Stuck.csd", EngineTest::makeDocument (widgets, orchestra, "i1 0 z"));
    const auto presets = folder.write ("Stuck.presets", R"({ "Deep": { "depth": 0.75 } })");
    auto processor = VorristPluginProcessor::createForDocument (document);
    processor->setRateAndBufferSizeDetails (44100.0, 256);
    processor->prepareToPlay (44100.0, 256);
    ASSERT_EQ (processor->inspect().compileResult(), 0);

    processor->findVorristParameter ("depth")->hostParameter->setValueNotifyingHost (0.25f);

    AudioThread audio (*processor);
    ASSERT_TRUE (waitFor ([&audio] { return audio.finished.load() > 10; }));
    ASSERT_TRUE (getStuck (*processor, audio));

    LoopRelease release (*processor);
    juce::MemoryBlock state;

    // The save holds what the controls hold, and says what it could not read.
    expectReturnsAtOnce (audio, "a save", [&] { processor->getStateInformation (state); });
    const auto saved = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("depth"), "0.25");
    EXPECT_TRUE (log.text().contains ("could not be read"));

    // A recall, a store, a name and a restore: each returns, and the values
    // wait for the lock.
    expectReturnsAtOnce (audio, "a recall", [&] { processor->restorePluginPreset ("Deep", presets.getFullPathName()); });
    EXPECT_FLOAT_EQ (processor->findVorristParameter ("depth")->hostParameter->getCurrentValue(), 0.75f);
    expectReturnsAtOnce (audio, "a store", [&] { processor->addPluginPreset ("Stored", presets.getFullPathName(), false); });
    expectReturnsAtOnce (audio, "a preset name", [&] { processor->setCurrentPresetName ("Named"); });
    EXPECT_EQ (processor->getCurrentPresetName(), "Named");

    const auto element = juce::parseXML (R"(<VORRIST_PRESETS depth="0.5" note="1"/>)");
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*element, blob);
    expectReturnsAtOnce (audio, "a restore", [&] { processor->setStateInformation (blob.getData(), static_cast<int> (blob.getSize())); });

    EXPECT_TRUE (audio.isInsideBlock());
    release.now();

    // Once the loop ends the restored values reach the orchestra and the
    // widget trees.
    ASSERT_TRUE (waitFor ([&] { return EngineTest::getControl (*processor, "depth") == 0.5; }));
    ASSERT_TRUE (waitFor ([&] { return EngineTest::getControl (*processor, "note") == 1.0; }));
    juce::ValueTree depthTree;

    for (const auto& widget : processor->inspect().widgetTree())
        if (WidgetData::getStringProp (widget, VorristIdentifierIds::channel) == "depth")
            depthTree = widget;

    ASSERT_TRUE (depthTree.isValid());
    ASSERT_TRUE (waitFor ([&] { return WidgetData::getNumProp (depthTree, VorristIdentifierIds::value) == 0.5f; }));
    EXPECT_TRUE (presets.loadFileAsString().contains ("Stored"));
}
