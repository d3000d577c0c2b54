// State saves and restores, preset recalls and stores, preset-name writes,
// widget writes and host values in "queue" mode hold the callback lock only
// to copy values: the widgets' listeners and the host hear of the values
// once it is released, and none of these paths waits for it.

#include "EditorTestHelpers.h"
#include "EngineTestHelpers.h"
#include "HostRecorder.h"
#include "LoadingTestHelpers.h"
#include "VorristPluginEditor.h"
#include "WidgetTreeOpcodes.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

using namespace LoadingTest;
using EngineTest::LockWitness;
using HostTest::HostRecorder;
namespace ids = VorristIdentifierIds;
using W = WidgetData;

namespace
{
constexpr int sliderCount = 2000;

// 2,000 sliders on the channels "knob0" ... "knob1999" and a text editor.
juce::String manyWidgets (const juce::String& form)
{
    // A stream: a string that grows a line at a time is copied whole each
    // time, which takes minutes under a sanitizer.
    juce::MemoryOutputStream lines;
    lines << form << "\n";

    for (int i = 0; i < sliderCount; ++i)
        lines << "rslider bounds(" << (i % 50) * 20 << ", " << (i / 50) * 20 << ", 20, 20) channel(\"knob" << i
              << "\") range(0, 1, 0.5)\n";

    lines << "texteditor bounds(0, 0, 200, 20) channel(\"notes\")";
    return lines.toString();
}

// 16 MB of text on one line (a state's text is XML, whose reader in the
// framework takes quadratic time over many line breaks), leaving a preset
// file of it within the size the plug-in reads.
juce::String largeText()
{
    juce::MemoryOutputStream text;
    const juce::String word ("0123456789abcdef");

    for (int i = 0; i < 16000000 / 16; ++i)
        text << word;

    return text.toString();
}

// The values every slider and the text editor take, as a state element or
// as the preset "Big".
std::unique_ptr<juce::XmlElement> stateWith (const juce::String& text)
{
    auto element = std::make_unique<juce::XmlElement> ("VORRIST_PRESETS");

    for (int i = 0; i < sliderCount; ++i)
        element->setAttribute ("knob" + juce::String (i), 0.25);

    element->setAttribute ("notes", text);
    return element;
}

juce::String presetWith (const juce::String& text)
{
    auto* values = new juce::DynamicObject();

    for (int i = 0; i < sliderCount; ++i)
        values->setProperty ("knob" + juce::String (i), 0.25);

    values->setProperty ("notes", text);
    auto* presets = new juce::DynamicObject();
    presets->setProperty ("Big", juce::var (values));
    return juce::JSON::toString (juce::var (presets), true);
}

// Witnesses on every widget of the document.
std::vector<std::unique_ptr<LockWitness>> watchEveryWidget (VorristPluginProcessor& processor)
{
    std::vector<std::unique_ptr<LockWitness>> witnesses;

    for (const auto& widget : processor.getWidgetTree())
        witnesses.push_back (std::make_unique<LockWitness> (widget, processor.getCallbackLock()));

    return witnesses;
}

// What the witnesses heard while the lock was held, and how many heard
// anything at all.
struct Heard
{
    juce::StringArray underLock;
    int widgets = 0;
};

Heard whatWasHeard (const std::vector<std::unique_ptr<LockWitness>>& witnesses)
{
    Heard heard;

    for (const auto& witness : witnesses)
    {
        heard.widgets += witness->heard.isEmpty() ? 0 : 1;

        for (const auto& property : witness->heard)
            if (property.contains ("(lock held)"))
                heard.underLock.add (W::getStringProp (witness->tree, ids::channel) + ": " + property);
    }

    return heard;
}
} // namespace

TEST (CallbackLockCopies, RestoresAndRecallsOfTwoThousandWidgetsAndSixteenMegabytesTellListenersAndTheHostOffTheLock)
{
    ScratchFolder folder;
    LogCapture quiet;
    const auto text = largeText();
    const auto presetFile = folder.write ("Big.presets", presetWith (text));

    struct Case
    {
        const char* what;
        std::function<void (VorristPluginProcessor&)> apply;
    };

    const Case cases[] {
        { "state restore", [&text] (VorristPluginProcessor& p)
          {
              juce::MemoryBlock blob;
              juce::AudioProcessor::copyXmlToBinary (*stateWith (text), blob);
              p.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
          } },
        { "preset recall", [&presetFile] (VorristPluginProcessor& p)
          { EXPECT_TRUE (p.restorePluginPreset ("Big", presetFile.getFullPathName()).wasOk()); } },
    };

    for (const auto& c : cases)
    {
        auto processor = loadWidgets (folder, manyWidgets ("form size(1000, 820)"));
        processor->prepareToPlay (44100.0, 256);
        ASSERT_TRUE (EngineTest::waitForStarts());
        auto witnesses = watchEveryWidget (*processor);
        HostRecorder host (*processor, "knob2");

        c.apply (*processor);

        const auto heard = whatWasHeard (witnesses);
        EXPECT_EQ (heard.underLock.joinIntoString ("\n"), "") << c.what;
        EXPECT_EQ (heard.widgets, sliderCount + 1) << c.what;
        EXPECT_EQ (host.events.joinIntoString (", "), "begin, value 0.250, end") << c.what;

        // The values reached the trees, the host parameters and the channels.
        const auto& tree = processor->getWidgetTree();
        EXPECT_EQ (W::getStringProp (findWidget (tree, "notes"), ids::text).length(), text.length()) << c.what;
        EXPECT_FLOAT_EQ (W::getNumProp (findWidget (tree, "knob1999"), ids::value), 0.25f) << c.what;
        EXPECT_FLOAT_EQ (processor->findVorristParameter ("knob1000")->hostParameter->getCurrentValue(), 0.25f) << c.what;
        EXPECT_DOUBLE_EQ (EngineTest::getControl (*processor, "knob1999"), 0.25) << c.what;
        EXPECT_EQ (EngineTest::getString (*processor, "notes").length(), text.length()) << c.what;
    }
}

TEST (CallbackLockCopies, WidgetWritesAndQueuedHostValuesTellListenersOffTheLock)
{
    ScratchFolder folder;
    LogCapture quiet;

    // The widget base brings a widget to the front and writes `toFront` back
    // to 0; in "queue" mode a host value reaches the tree on the timer.
    struct Step
    {
        const char* what;
        const char* mode;
        std::function<void (VorristPluginProcessor&, VorristPluginEditor&)> apply;
        const char* heard;
    };

    const Step steps[] {
        { "the widget base's toFront write", "polling", [] (VorristPluginProcessor& p, VorristPluginEditor&)
          {
              csoundSetStringChannel (p.inspect().engine()->GetCsound(), "gainIdent", const_cast<char*> ("toFront()"));
              p.getChannelDataFromCsound();
          },
          "toFront" },
        { "a queued host value", "queue", [] (VorristPluginProcessor& p, VorristPluginEditor&)
          {
              // Set while another thread holds the lock: the value waits.
              std::atomic<bool> held { false }, done { false };
              std::thread holder ([&]
                                  {
                                      const juce::ScopedLock lock (p.getCallbackLock());
                                      held = true;

                                      while (! done)
                                          std::this_thread::sleep_for (std::chrono::milliseconds (1));
                                  });

              while (! held)
                  std::this_thread::yield();

              p.findVorristParameter ("gain")->hostParameter->setValueNotifyingHost (0.75f);
              done = true;
              holder.join();
              p.applyPendingParameterWrites();
          },
          "value" },
        { "an editor's write of a widget property", "polling", [] (VorristPluginProcessor&, VorristPluginEditor& e)
          { e.writeWidgetProperty (e.getValueTreeForComponent ("gain"), ids::alpha, 0.5); },
          "alpha" },
    };

    for (const auto& step : steps)
    {
        auto processor = loadWidgets (folder, juce::String ("form size(400, 300) guiMode(\"") + step.mode + "\")\n"
                                              "rslider bounds(10, 10, 60, 60) channel(\"gain\") identChannel(\"gainIdent\")");
        processor->setEditorFactory (&VorristPluginEditor::create);
        std::unique_ptr<VorristPluginEditor> editor (dynamic_cast<VorristPluginEditor*> (processor->createEditor()));
        ASSERT_NE (editor, nullptr);
        LockWitness witness (findWidget (processor->getWidgetTree(), "gain"), processor->getCallbackLock());

        step.apply (*processor, *editor);

        // Heard, and never while the lock was held.
        EXPECT_TRUE (witness.heard.contains (step.heard)) << step.what << ": " << witness.heard.joinIntoString (", ");
        EXPECT_FALSE (witness.heard.joinIntoString (", ").contains ("lock held")) << step.what << ": "
                                                                                   << witness.heard.joinIntoString (", ");
    }
}

namespace
{
// Blocks as a host runs them, on a thread of their own: under the callback
// lock one at a time, a moment apart, or (heldThroughout) all under one
// hold, so that no other thread can take the lock while they run.
class BlockThread
{
public:
    BlockThread (VorristPluginProcessor& p, bool heldThroughout)
        : processor (p), thread ([this, heldThroughout] { run (heldThroughout); })
    {
        while (blocks.load() < 3)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    ~BlockThread()
    {
        running = false;
        thread.join();
    }

    // Blocks begun (holding the lock) and ended.
    std::atomic<int> started { 0 };
    std::atomic<int> blocks { 0 };

    // Whether a block ran beside a call that began when `blocksEnded` had
    // ended and has returned now: one begun before now had not ended then.
    bool ranBeside (int blocksEnded) const { return started.load() > blocksEnded; }

private:
    void run (bool heldThroughout)
    {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        std::unique_ptr<juce::ScopedLock> throughout;

        if (heldThroughout)
            throughout = std::make_unique<juce::ScopedLock> (processor.getCallbackLock());

        while (running)
        {
            {
                const juce::ScopedLock lock (processor.getCallbackLock());
                ++started;
                buffer.clear();
                processor.processBlock (buffer, midi);
            }

            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }

    VorristPluginProcessor& processor;
    std::atomic<bool> running { true };
    std::thread thread;
};

// What a save or a preset store gave for a channel, as text.
using SavedValues = std::function<juce::String (const juce::String& channel)>;
} // namespace

TEST (CallbackLockCopies, SavesAndPresetStoresWhileBlocksRunTakeTheOrchestrasValuesWithoutTheLock)
{
    ScratchFolder folder;
    const auto longText = juce::String::repeatedString ("long words ", 100);

    // The orchestra makes 100 sliders once "make" is 1: more than the room
    // a copy keeps beyond the widgets known.
    const juce::String orchestra = "instr 1\n"
                                   "  if chnget:k(\"make\") == 1 then\n"
                                   "    event \"i\", 2, 0, 0\n"
                                   "    chnset k(0), \"make\"\n"
                                   "  endif\n"
                                   "endin\n"
                                   "instr 2\n"
                                   "  iIndex = 0\n"
                                   "  while iIndex < 100 do\n"
                                   "    vorristCreate \"hslider\", sprintf(\"bounds(0, 0, 20, 20) channel(\\\"made%d\\\") "
                                   "range(0, 1, 0.25)\", iIndex)\n"
                                   "    iIndex += 1\n"
                                   "  od\n"
                                   "endin\n"
                                   "schedule 1, 0, -1";

    // More than a copy's first room for it.
    const char* const orchestraData = R"({"mood":"calm","tempo":120,"words":"a few of them"})";

    const auto save = [] (VorristPluginProcessor& p, const juce::File&) -> SavedValues
    {
        juce::MemoryBlock blob;
        p.getStateInformation (blob);
        std::shared_ptr<juce::XmlElement> state = juce::AudioProcessor::getXmlFromBinary (blob.getData(), static_cast<int> (blob.getSize()));

        if (state == nullptr)
            return [] (const juce::String&) { return juce::String ("(no state)"); };

        return [state] (const juce::String& channel) { return state->getStringAttribute (channel, "(none)"); };
    };

    const auto store = [] (VorristPluginProcessor& p, const juce::File& presets) -> SavedValues
    {
        EXPECT_TRUE (p.addPluginPreset ("Now", presets.getFullPathName(), false).wasOk());
        const auto stored = juce::JSON::parse (presets)["Now"];
        return [stored] (const juce::String& channel)
        { return stored.hasProperty (channel) ? stored[juce::Identifier (channel)].toString() : juce::String ("(none)"); };
    };

    struct Case
    {
        const char* what;
        std::function<SavedValues (VorristPluginProcessor&, const juce::File&)> collect;
        bool lockHeldThroughout;
        bool longText;
        bool orchestraMakesWidgets;
        const char* stateData; // what it holds of the orchestra's JSON data
    };

    const Case cases[] {
        { "save", save, true, false, false, orchestraData },
        { "save with a long text", save, true, true, false, orchestraData },
        { "save with a long text, the lock free between blocks", save, false, true, false, orchestraData },
        { "save after the orchestra made widgets", save, true, false, true, orchestraData },
        { "preset store", store, true, false, false, "(none)" },
        { "preset store with a long text", store, true, true, false, "(none)" },
        { "preset store with a long text, the lock free between blocks", store, false, true, false, "(none)" },
        { "preset store after the orchestra made widgets", store, true, false, true, "(none)" },
    };

    for (const auto& c : cases)
    {
        LogCapture log;
        auto processor = loadWidgets (folder, manyWidgets ("form size(1000, 820)"), orchestra);
        processor->setRateAndBufferSizeDetails (44100.0, 64);
        processor->prepareToPlay (44100.0, 64);
        ASSERT_TRUE (EngineTest::waitForStarts());
        ASSERT_EQ (processor->inspect().compileResult(), 0) << log.text();
        const auto presets = folder.folder.getChildFile (juce::String ("Stored") + juce::String (&c - cases) + ".presets");

        // The orchestra's values differ from those its controls hold (the
        // host parameters at 0.5, the text editor's text empty).
        auto* const engine = processor->inspect().engine();

        for (int i = 0; i < sliderCount; ++i)
            engine->SetControlChannel (("knob" + juce::String (i)).toRawUTF8(), i % 2 == 0 ? 0.75 : 0.125);

        const auto notes = c.longText ? longText : juce::String ("a few words");
        csoundSetStringChannel (engine->GetCsound(), "notes", const_cast<char*> (notes.toRawUTF8()));
        processor->inspect().orchestraStateData().set (orchestraData);

        if (c.orchestraMakesWidgets)
        {
            const auto widgetCount = processor->getWidgetTree().getNumChildren();
            engine->SetControlChannel ("make", 1.0);

            {
                // As a host runs blocks: the orchestra's widget-making takes the lock again.
                const juce::ScopedLock lock (processor->getCallbackLock());
                EngineTest::runSilentBlocks (*processor, 4, 64);
            }

            ASSERT_EQ (processor->getWidgetTree().getNumChildren(), widgetCount + 100) << log.text();
        }

        BlockThread audio (*processor, c.lockHeldThroughout);
        const auto blocksBefore = audio.blocks.load();
        const auto saved = c.collect (*processor, presets);

        // The blocks ran beside the call. Where they kept the lock throughout,
        // the orchestra's values can only have come from their copy.
        EXPECT_TRUE (audio.ranBeside (blocksBefore)) << c.what;
        EXPECT_EQ (saved ("knob0"), "0.75") << c.what;
        EXPECT_EQ (saved ("knob1999"), "0.125") << c.what;

        // A text too long for the copy is read whole afterwards, under its
        // channel's own lock: also while the blocks keep the callback lock.
        // Nothing needs the callback lock.
        EXPECT_EQ (saved ("notes"), notes) << c.what;
        EXPECT_FALSE (log.text().contains ("could not be read")) << c.what << ": " << log.text();

        if (c.orchestraMakesWidgets)
        {
            for (const auto* made : { "made0", "made99" })
                EXPECT_EQ (saved (made), "0.25") << c.what << ": " << made;
        }

        EXPECT_EQ (saved ("vorristJSONData"), c.stateData) << c.what;
    }
}

// The orchestra's JSON data reaches a save while blocks run whole, however
// large: the blocks hand its text over by pointer. They keep the lock
// throughout, so the data can only have come from them.
TEST (CallbackLockCopies, ASaveWhileBlocksRunHoldsSixteenMegabytesOfOrchestraDataWhole)
{
    ScratchFolder folder;
    LogCapture log;
    auto processor = loadWidgets (folder, "form size(100, 100)\nhslider bounds(0, 0, 100, 20) channel(\"gain\") range(0, 1, 0.5)");
    processor->setRateAndBufferSizeDetails (44100.0, 64);
    processor->prepareToPlay (44100.0, 64);
    ASSERT_EQ (processor->inspect().compileResult(), 0) << log.text();

    const auto json = "{\"words\":\"" + largeText().toStdString() + "\"}";
    processor->inspect().orchestraStateData().set (json);

    BlockThread audio (*processor, true);
    const auto blocksBefore = audio.blocks.load();
    juce::MemoryBlock blob;
    processor->getStateInformation (blob);
    EXPECT_GT (audio.blocks.load(), blocksBefore);

    const auto state = juce::AudioProcessor::getXmlFromBinary (blob.getData(), static_cast<int> (blob.getSize()));
    ASSERT_NE (state, nullptr);
    const auto saved = state->getStringAttribute ("vorristJSONData").toStdString();
    EXPECT_EQ (saved.size(), json.size());
    EXPECT_TRUE (saved == json) << "the saved data differs from the orchestra's";
    EXPECT_FALSE (log.text().contains ("could not be read")) << log.text();
}

// A block that took a save's request is held before it answers, past the
// time the save waits: the save goes on without it, and the request stays
// until the block has answered it (an AddressSanitizer build tells a request
// freed under the block). The next save finds the blocks answering again.
TEST (CallbackLockCopies, ASaveGivesUpOnABlockHeldBetweenTakingItsRequestAndAnsweringIt)
{
    ScratchFolder folder;
    LogCapture log;
    auto processor = loadWidgets (folder, "form size(100, 100)\nhslider bounds(0, 0, 100, 20) channel(\"gain\") range(0, 1, 0.5)");
    processor->setRateAndBufferSizeDetails (44100.0, 64);
    processor->prepareToPlay (44100.0, 64);
    ASSERT_EQ (processor->inspect().compileResult(), 0) << log.text();
    processor->inspect().orchestraStateData().set (R"({"mood":"calm"})");

    std::atomic<ValueRequest*> held { nullptr };
    juce::WaitableEvent release;
    processor->inspect().heldBeforeAnswer() = [&] (ValueRequest& request)
    {
        ValueRequest* none = nullptr;

        if (held.compare_exchange_strong (none, &request))
            release.wait();
    };

    const auto savedData = [&processor]
    {
        juce::MemoryBlock blob;
        processor->getStateInformation (blob);
        const auto state = juce::AudioProcessor::getXmlFromBinary (blob.getData(), static_cast<int> (blob.getSize()));
        return state != nullptr ? state->getStringAttribute ("vorristJSONData", "(none)") : juce::String ("(no state)");
    };

    BlockThread audio (*processor, false);

    // Let go before the blocks are stopped, whatever fails first.
    const std::unique_ptr<juce::WaitableEvent, void (*) (juce::WaitableEvent*)> letGo (&release, [] (juce::WaitableEvent* event)
                                                                                        { event->signal(); });

    // The block holds the callback lock while it is held: the save reads
    // neither from it nor under the lock.
    EXPECT_EQ (savedData(), "(none)");
    ASSERT_NE (held.load(), nullptr) << "no block took the request";
    EXPECT_EQ (processor->inspect().requestsAwaitingAnswer(), 1u) << "the request the block holds is kept";
    EXPECT_TRUE (log.text().contains ("could not be read")) << log.text();

    // Answered now, into the request the save kept.
    release.signal();
    const auto answered = held.load();

    while (! answered->isAnswered())
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    EXPECT_EQ (savedData(), R"({"mood":"calm"})");
    EXPECT_EQ (processor->inspect().requestsAwaitingAnswer(), 0u);
}

TEST (CallbackLockCopies, ARecallWhileBlocksRunReachesEveryWidget)
{
    ScratchFolder folder;
    LogCapture log;
    const auto presetFile = folder.write ("Big.presets", presetWith ("recalled words"));
    auto processor = loadWidgets (folder, manyWidgets ("form size(1000, 820)"));
    processor->setRateAndBufferSizeDetails (44100.0, 64);
    processor->prepareToPlay (44100.0, 64);
    ASSERT_TRUE (EngineTest::waitForStarts());
    ASSERT_EQ (processor->inspect().compileResult(), 0) << log.text();

    {
        BlockThread audio (*processor, false);
        const auto blocksBefore = audio.blocks.load();
        EXPECT_TRUE (processor->restorePluginPreset ("Big", presetFile.getFullPathName()).wasOk());
        EXPECT_TRUE (audio.ranBeside (blocksBefore));
    }

    processor->applyPendingParameterWrites();
    const auto& tree = processor->getWidgetTree();
    EXPECT_EQ (W::getStringProp (findWidget (tree, "notes"), ids::text), "recalled words");
    EXPECT_FLOAT_EQ (W::getNumProp (findWidget (tree, "knob1999"), ids::value), 0.25f);
    EXPECT_FLOAT_EQ (processor->findVorristParameter ("knob1000")->hostParameter->getCurrentValue(), 0.25f);
    EXPECT_FALSE (log.text().contains ("could not")) << log.text();
}

TEST (CallbackLockCopies, SavesWhileTheOrchestraMakesAWidgetEveryControlPeriodHoldItsValues)
{
    ScratchFolder folder;
    LogCapture log;

    // Instrument 1 starts instrument 2 in every control period, which makes
    // a slider of its own, and counts the periods in "count", which no
    // host parameter holds.
    const juce::String orchestra = "instr 1\n"
                                   "  kCount init 0\n"
                                   "  kCount += 1\n"
                                   "  schedulek 2, 0, 0, kCount\n"
                                   "  chnset kCount, \"count\"\n"
                                   "endin\n"
                                   "instr 2\n"
                                   "  vorristCreate \"hslider\", sprintf(\"bounds(0, 0, 20, 20) channel(\\\"made%d\\\") "
                                   "range(0, 1, 0.25)\", p4)\n"
                                   "endin\n"
                                   "schedule 1, 0, -1";

    auto processor = loadWidgets (folder, "form size(400, 300)\nrslider channel(\"count\") range(0, 1000000, 0) automatable(0)\n"
                                          "rslider channel(\"gain\") range(0, 1, 0.5)",
                                  orchestra);
    processor->setRateAndBufferSizeDetails (44100.0, 64);
    processor->prepareToPlay (44100.0, 64);
    ASSERT_EQ (processor->inspect().compileResult(), 0) << log.text();

    // Ten seconds of audio: blocks of two control periods. The blocks keep
    // the lock throughout, so the values can only come from their copies.
    // A save whose blocks did not answer in time (on a machine too busy to
    // run them) holds the controls' values and says so; the loop goes on
    // until saves that read the orchestra were checked, however many did not.
    constexpr int tenSeconds = 44100 * 10 / 64;
    double lastCount = 0.0;
    int saves = 0, unanswered = 0;
    juce::String messages;

    const auto save = [&]() -> std::unique_ptr<juce::XmlElement>
    {
        const auto unread = log.text().length();
        juce::MemoryBlock blob;
        processor->getStateInformation (blob);

        if (log.text().substring (unread).contains ("could not be read"))
            return {};

        return juce::AudioProcessor::getXmlFromBinary (blob.getData(), static_cast<int> (blob.getSize()));
    };

    for (BlockThread audio (*processor, true); audio.blocks.load() < tenSeconds || saves < 3;)
    {
        // Taken as they come: the store keeps only the oldest while nobody reads.
        messages << processor->takeCsoundMessages();

        const auto state = save();

        if (state == nullptr)
        {
            ++unanswered;
            continue;
        }

        ++saves;

        // The orchestra's count, which grows, and the widgets it made.
        const auto count = state->getDoubleAttribute ("count");
        EXPECT_GT (count, lastCount) << "save " << saves;
        lastCount = count;
        EXPECT_EQ (state->getStringAttribute ("made1"), "0.25") << "save " << saves;
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
    }

    // Made until the bound, which is logged once.
    int made = 0;

    for (const auto& widget : processor->getWidgetTree())
        made += widget.hasProperty (CreateVorristWidget::madeByOrchestra) ? 1 : 0;

    EXPECT_EQ (made, CreateVorristWidget::maxMadeWidgets);
    messages << processor->takeCsoundMessages();
    EXPECT_NE (messages.indexOf ("as many as it may"), -1);
    EXPECT_EQ (messages.indexOf ("as many as it may"), messages.lastIndexOf ("as many as it may"));
    std::printf ("%d saves read the orchestra, %d were not answered in time\n", saves, unanswered);
}
