// A widget writes into its channel only what its user did: a value that
// reaches its tree from the orchestra (the channel sync), a recalled preset
// or the host is shown and never written back, and a user's change is
// written once, with one gesture per value it moves.

#include <gtest/gtest.h>

#include "EditorTestHelpers.h"
#include "EngineTestHelpers.h"
#include "HostRecorder.h"
#include "TestSupport.h"
#include "VorristButton.h"
#include "VorristCheckbox.h"
#include "VorristComboBox.h"
#include "VorristEncoder.h"
#include "VorristListBox.h"
#include "VorristNumberSlider.h"
#include "VorristOptionButton.h"
#include "VorristPluginEditor.h"
#include "VorristPluginProcessor.h"
#include "VorristRangeSlider.h"
#include "VorristSlider.h"
#include "VorristTextEditor.h"
#include "VorristXYPad.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

using EditorTest::widgetOf;

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;
using EditorTest::LoadedDocument;
using HostTest::HostRecorder;

constexpr int blockSize = 64;

// The editor, counting the writes its widgets make themselves (the writes
// they make through a host parameter are the host's to hear).
struct CountingEditor : VorristPluginEditor
{
    using VorristPluginEditor::VorristPluginEditor;

    bool writeChannel (const juce::String& channel, double value) override
    {
        writes.add (channel);
        return VorristPluginEditor::writeChannel (channel, value);
    }

    bool writeStringChannel (const juce::String& channel, const juce::String& text) override
    {
        writes.add (channel);
        return VorristPluginEditor::writeStringChannel (channel, text);
    }

    juce::StringArray writes;
};

// What the host heard of a parameter, each run of values as one "value".
juce::String heard (const HostRecorder& recorder)
{
    juce::StringArray events;

    for (const auto& event : recorder.events)
    {
        const auto kind = event.upToFirstOccurrenceOf (" ", false, false);

        if (! (kind == "value" && events.size() > 0 && events[events.size() - 1] == "value"))
            events.add (kind);
    }

    return events.joinIntoString (", ");
}

void dragSlider (VorristPluginEditor& editor, juce::Slider& slider, double value)
{
    editor.sliderDragStarted (&slider);
    slider.setValue (value, juce::sendNotificationSync);
    editor.sliderDragEnded (&slider);
}

void drag (juce::Component& component, juce::Point<float> from, juce::Point<float> to)
{
    component.mouseDown (EditorTest::makeDragEvent (component, from, from));
    component.mouseDrag (EditorTest::makeDragEvent (component, to, from));
    component.mouseUp (EditorTest::makeDragEvent (component, to, from));
}

// One widget kind: its line, its channels and the value each source gives
// them, what its user does, and what that writes: the widget's own writes
// and what the host hears of each of its parameters (by suffix).
struct Kind
{
    const char* what;
    const char* line;
    juce::StringArray channels;
    std::vector<juce::var> values;
    std::function<void (VorristPluginEditor&, const juce::String& name)> userAction;
    int ownWrites;
    std::map<juce::String, const char*> hostHears;
    // The item a host value chooses for a text value.
    float hostItem = 0.0f;
};

const char* const oneGesture = "begin, value, end";

std::vector<Kind> makeKinds()
{
    return {
        { "slider", "hslider bounds(0, 0, 200, 30) channel(\"hs\") range(0, 10, 2, 1, 1)", { "hs" }, { 7.0 },
          [] (auto& e, auto& n) { dragSlider (e, widgetOf<VorristSlider> (e, n).getSlider(), 4.0); }, 0,
          { { "", oneGesture } } },
        { "number box", "nslider bounds(0, 40, 60, 30) channel(\"ns\") range(0, 100, 5, 1, 1)", { "ns" }, { 42.0 },
          [] (auto& e, auto& n) { dragSlider (e, widgetOf<VorristNumberSlider> (e, n).getSlider(), 9.0); }, 0,
          { { "", oneGesture } } },
        { "encoder", "encoder bounds(0, 80, 60, 60) channel(\"enc\") range(0, 20, 5, 1, 1)", { "enc" }, { 10.0 },
          [] (auto& e, auto& n) { drag (widgetOf<VorristEncoder> (e, n), { 30.0f, 30.0f }, { 30.0f, 29.0f }); }, 0,
          { { "", oneGesture } } },
        { "check box", "checkbox bounds(0, 150, 60, 20) channel(\"cb\") value(0)", { "cb" }, { 1.0 },
          [] (auto& e, auto& n)
          {
              auto& box = widgetOf<VorristCheckbox> (e, n);
              box.setToggleState (true, juce::dontSendNotification);
              e.buttonClicked (&box);
          },
          0, { { "", oneGesture } } },
        { "button", "button bounds(0, 180, 60, 20) channel(\"bt\") latched(1) value(0)", { "bt" }, { 1.0 },
          [] (auto& e, auto& n)
          {
              auto& button = widgetOf<VorristButton> (e, n);
              button.setToggleState (true, juce::dontSendNotification);
              e.buttonClicked (&button);
          },
          0, { { "", oneGesture } } },
        { "option button", "optionbutton bounds(0, 210, 60, 20) channel(\"ob\") text(\"a\", \"b\", \"c\") value(0)", { "ob" },
          { 2.0 }, [] (auto& e, auto& n) { e.buttonClicked (&widgetOf<VorristOptionButton> (e, n)); }, 0,
          { { "", oneGesture } } },
        { "combo box of numbers", "combobox bounds(100, 0, 80, 20) channel(\"cmb\") text(\"one\", \"two\", \"three\") value(1)",
          { "cmb" }, { 3.0 },
          [] (auto& e, auto& n) { widgetOf<VorristComboBox> (e, n).setSelectedItemIndex (1, juce::sendNotificationSync); }, 0,
          { { "", oneGesture } } },
        { "string combo box",
          "combobox bounds(100, 30, 80, 20) channel(\"scmb\") channelType(\"string\") text(\"alpha\", \"beta\", \"gamma\") "
          "value(\"alpha\")",
          { "scmb" }, { "gamma" },
          [] (auto& e, auto& n) { widgetOf<VorristComboBox> (e, n).setSelectedItemIndex (1, juce::sendNotificationSync); }, 1,
          { { "", oneGesture } }, 3.0f },
        { "list box of numbers", "listbox bounds(200, 0, 80, 80) channel(\"lb\") text(\"r1\", \"r2\", \"r3\") value(1)", { "lb" },
          { 3.0 },
          [] (auto& e, auto& n)
          {
              auto& list = widgetOf<VorristListBox> (e, n);
              list.listBoxItemClicked (1, EditorTest::makeMouseEvent (list, { 5.0f, 25.0f }));
          },
          0, {} },
        { "list box of texts",
          "listbox bounds(200, 90, 80, 80) channel(\"slb\") channelType(\"string\") text(\"s1\", \"s2\", \"s3\") value(\"s1\")",
          { "slb" }, { "s3" },
          [] (auto& e, auto& n)
          {
              auto& list = widgetOf<VorristListBox> (e, n);
              list.listBoxItemClicked (1, EditorTest::makeMouseEvent (list, { 5.0f, 25.0f }));
          },
          1, {} },
        { "text editor", "texteditor bounds(300, 0, 100, 20) channel(\"te\") text(\"hello\")", { "te" }, { "from the orchestra" },
          [] (auto& e, auto& n)
          {
              auto& editor = widgetOf<VorristTextEditor> (e, n);
              editor.getField().setText ("typed", false);
              editor.sendTextToCsound();
          },
          1, {} },
        { "XY pad", "xypad bounds(300, 30, 100, 100) channel(\"px\", \"py\") rangeX(0, 1, 0.5) rangeY(0, 1, 0.5)",
          { "px", "py" }, { 0.25, 0.75 },
          [] (auto& e, auto& n)
          {
              auto& pad = widgetOf<VorristXYPad> (e, n);
              const auto area = pad.getPadArea();
              drag (pad, area.getRelativePoint (0.3f, 0.3f), area.getRelativePoint (0.4f, 0.2f));
          },
          0, { { "_x", oneGesture }, { "_y", oneGesture } } },
        { "range slider", "hrange bounds(300, 140, 200, 30) channel(\"lo\", \"hi\") range(0, 1, 0.2:0.8, 1, 0.01)",
          { "lo", "hi" }, { 0.3, 0.6 },
          [] (auto& e, auto& n)
          {
              auto& slider = widgetOf<VorristRangeSlider> (e, n).getSlider();
              const auto lower = static_cast<float> (slider.getPositionOfValue (slider.getMinValue()));
              drag (slider, { lower, 15.0f }, { lower + 20.0f, 15.0f });
          },
          0, { { "_min", oneGesture }, { "_max", "" } } },
        { "file button", "filebutton bounds(300, 180, 80, 20) channel(\"fb\") mode(\"file\")", { "fb" }, { "/elsewhere/a.wav" },
          {}, 0, {} },
    };
}

juce::String makeDocument (const std::vector<Kind>& kinds, const char* mode)
{
    juce::String widgets = juce::String ("form size(520, 240) guiMode(\"") + mode + "\")\n";

    for (const auto& kind : kinds)
        widgets << kind.line << "\n";

    return widgets;
}

juce::String widgetName (VorristPluginProcessor& processor, const juce::String& channel)
{
    const juce::ScopedLock lock (processor.getCallbackLock());
    return W::getValueTreeForComponent (processor.getWidgetTree(), channel, true).getProperty (ids::name).toString();
}

// The value a channel holds, as a number or a text as the kind gives it.
juce::var channelValue (const LoadedDocument& loaded, const juce::String& channel, const juce::var& like)
{
    return like.isString() ? juce::var (loaded.getString (channel.toRawUTF8()))
                           : juce::var (loaded.getControl (channel.toRawUTF8()));
}

bool same (const juce::var& a, const juce::var& b)
{
    if (a.isString() || b.isString())
        return a.toString() == b.toString();

    return std::abs (static_cast<double> (a) - static_cast<double> (b)) < 1.0e-4;
}

enum class Source
{
    sync,
    recall,
    host
};

// Every kind's values given by the source; the widgets hear of them once
// the processor's own steps have run.
void give (Source source, LoadedDocument& loaded, const std::vector<Kind>& kinds)
{
    auto& processor = *loaded.processor;

    switch (source)
    {
        case Source::sync:
        {
            {
                const juce::ScopedLock lock (processor.getCallbackLock());
                auto* engine = processor.inspect().engine();

                for (const auto& kind : kinds)
                    for (int i = 0; i < kind.channels.size(); ++i)
                        if (const auto& value = kind.values[static_cast<size_t> (i)]; value.isString())
                            csoundSetStringChannel (engine->GetCsound(), kind.channels[i].toRawUTF8(),
                                                    const_cast<char*> (value.toString().toRawUTF8()));
                        else
                            engine->SetControlChannel (kind.channels[i].toRawUTF8(), static_cast<double> (value));
            }

            processor.getChannelDataFromCsound();
            break;
        }

        case Source::recall:
        {
            juce::String entries;

            for (const auto& kind : kinds)
                for (int i = 0; i < kind.channels.size(); ++i)
                    entries << (entries.isEmpty() ? "" : ", ") << juce::JSON::toString (kind.channels[i]) << ": "
                            << juce::JSON::toString (kind.values[static_cast<size_t> (i)]);

            const auto file = loaded.folder.write ("Test.snaps", "{\"P\": {" + entries + "}}");
            EXPECT_TRUE (processor.restorePluginPreset ("P", file.getFullPathName()).wasOk());
            break;
        }

        case Source::host:
        {
            for (const auto& kind : kinds)
            {
                const auto name = widgetName (processor, kind.channels[0]);

                for (const auto& [suffix, pattern] : kind.hostHears)
                {
                    auto& parameter = *processor.findVorristParameter (name + suffix)->hostParameter;
                    const auto& value = kind.values[suffix == "_max" || suffix == "_y" ? 1 : 0];
                    const auto number = value.isString() ? kind.hostItem : static_cast<float> (value);
                    parameter.setValue (parameter.convertTo0to1 (number));
                }
            }
            break;
        }
    }

    // The trees take what waits (the queue mode's values, a busy lock's),
    // and the widgets hear of it.
    processor.timerCallback();
    EditorTest::dispatchPendingMessages();
    processor.applyPendingParameterWrites();
    EngineTest::runSilentBlocks (processor, 2, blockSize);
}
} // namespace

TEST (WidgetWrites, AValueFromTheSyncARecallOrTheHostIsShownAndNeverWrittenBack)
{
    const auto kinds = makeKinds();

    for (const auto& [source, what, mode] : { std::tuple { Source::sync, "the channel sync", "polling" },
                                              std::tuple { Source::recall, "a recalled preset", "polling" },
                                              std::tuple { Source::host, "the host, in queue mode", "queue" } })
    {
        SCOPED_TRACE (what);
        TestSupport::LogCapture quiet;
        LoadedDocument loaded (makeDocument (kinds, mode));
        ASSERT_EQ (loaded.processor->inspect().compileResult(), 0) << quiet.text();
        loaded.processor->prepareToPlay (44100.0, blockSize);
        auto editor = std::make_unique<CountingEditor> (*loaded.processor);
        EditorTest::dispatchPendingMessages();

        std::vector<std::unique_ptr<HostRecorder>> recorders;

        for (const auto& kind : kinds)
            for (const auto& [suffix, pattern] : kind.hostHears)
                recorders.push_back (std::make_unique<HostRecorder> (
                    *loaded.processor, widgetName (*loaded.processor, kind.channels[0]) + suffix));

        give (source, loaded, kinds);

        EXPECT_TRUE (editor->writes.isEmpty()) << "written back: " << editor->writes.joinIntoString (", ");

        // A recall tells the host of each value once, itself; nothing else
        // does.
        for (const auto& recorder : recorders)
            EXPECT_EQ (heard (*recorder), source == Source::recall ? juce::String (oneGesture) : juce::String())
                << recorder->parameter.getName (100);

        for (const auto& kind : kinds)
        {
            if (source == Source::host && kind.hostHears.empty())
                continue;

            // What the source gave stays in the channels, and the widget's
            // tree holds it (a file button's path is no tree value of the sync).
            for (int i = 0; i < kind.channels.size(); ++i)
            {
                const auto& value = kind.values[static_cast<size_t> (i)];
                EXPECT_TRUE (same (channelValue (loaded, kind.channels[i], value), value))
                    << kind.what << ": " << kind.channels[i] << " holds "
                    << channelValue (loaded, kind.channels[i], value).toString().toStdString();
            }
        }

        // The text editor shows the orchestra's or the preset's text.
        if (source != Source::host)
            EXPECT_EQ (widgetOf<VorristTextEditor> (*editor, widgetName (*loaded.processor, "te")).getField().getText(),
                       "from the orchestra");
    }
}

TEST (WidgetWrites, AUsersChangeIsWrittenOnceWithOneGesturePerValueItMoves)
{
    const auto kinds = makeKinds();
    TestSupport::LogCapture quiet;
    LoadedDocument loaded (makeDocument (kinds, "polling"));
    ASSERT_EQ (loaded.processor->inspect().compileResult(), 0) << quiet.text();
    loaded.processor->prepareToPlay (44100.0, blockSize);
    auto editor = std::make_unique<CountingEditor> (*loaded.processor);
    EditorTest::dispatchPendingMessages();

    for (const auto& kind : kinds)
    {
        if (! kind.userAction)
            continue;

        SCOPED_TRACE (kind.what);
        const auto name = widgetName (*loaded.processor, kind.channels[0]);
        std::vector<juce::var> before;

        for (int i = 0; i < kind.channels.size(); ++i)
            before.push_back (channelValue (loaded, kind.channels[i], kind.values[static_cast<size_t> (i)]));

        std::map<juce::String, std::unique_ptr<HostRecorder>> recorders;

        for (const auto& [suffix, pattern] : kind.hostHears)
            recorders[suffix] = std::make_unique<HostRecorder> (*loaded.processor, name + suffix);

        editor->writes.clear();
        kind.userAction (*editor, name);
        EditorTest::dispatchPendingMessages();
        loaded.processor->applyPendingParameterWrites();

        EXPECT_EQ (editor->writes.size(), kind.ownWrites) << editor->writes.joinIntoString (", ");

        for (const auto& [suffix, pattern] : kind.hostHears)
            EXPECT_EQ (heard (*recorders[suffix]), pattern) << suffix;

        // The first value changed in its channel.
        EXPECT_FALSE (same (channelValue (loaded, kind.channels[0], kind.values[0]), before[0]))
            << kind.channels[0] << " still holds " << before[0].toString().toStdString();
    }
}

//==============================================================================
namespace
{
// An audio thread of the host's that runs blocks only when the test asks,
// each under the callback lock as a plug-in wrapper runs it, and returns
// once they are done: every block falls between two steps of the test.
class SteppedAudioThread
{
public:
    explicit SteppedAudioThread (juce::AudioProcessor& p) : processor (p), thread ([this] { run(); }) {}

    ~SteppedAudioThread()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            stopping = true;
        }

        wake.notify_all();
        thread.join();
    }

    void runBlocks (int count)
    {
        std::unique_lock<std::mutex> lock (mutex);
        asked += count;
        wake.notify_all();
        wake.wait (lock, [this] { return done == asked; });
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock (mutex);

        for (;;)
        {
            wake.wait (lock, [this] { return stopping || done < asked; });

            if (stopping)
                return;

            lock.unlock();

            {
                const juce::ScopedLock blockLock (processor.getCallbackLock());
                EngineTest::runSilentBlocks (processor, 1, blockSize);
            }

            lock.lock();
            ++done;
            wake.notify_all();
        }
    }

    juce::AudioProcessor& processor;
    std::mutex mutex;
    std::condition_variable wake;
    int asked = 0, done = 0;
    bool stopping = false;
    std::thread thread;
};

juce::String savedText (VorristPluginProcessor& processor, const juce::String& channel)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize())))
        return xml->getStringAttribute (channel);

    return {};
}
} // namespace

namespace
{
struct Choice
{
    const char* what;
    const char* line;
    const char* channel;
    const char* chosen;
    std::function<void (VorristPluginEditor&, const juce::String& name)> choose;
    const char* hostHears; // of the widget's parameter; null: none is the host's
};

// One try of the race below; raced tells whether the choice waited for the
// audio thread, as it does while blocks run on another thread. (On a machine
// so busy that a quarter of a second passes between the block and the
// choice, the choice is written at once and there is no race to try.)
void raceAChoice (const Choice& c, bool& raced)
{
    TestSupport::LogCapture quiet;

    // Every block publishes, and the orchestra's writes reach the host.
    LoadedDocument loaded ("form size(200, 100) guiRefresh(1)\n" + juce::String (c.line),
                           "chnset 1, \"CSOUND_GESTURES\"\ninstr 1\nendin");
    ASSERT_EQ (loaded.processor->inspect().compileResult(), 0) << quiet.text();
    auto& processor = *loaded.processor;
    processor.prepareToPlay (44100.0, blockSize);
    auto editor = std::make_unique<VorristPluginEditor> (processor);
    EditorTest::dispatchPendingMessages();
    const auto name = widgetName (processor, c.channel);
    const auto tree = loaded.findWidget (name);
    const auto property = juce::String (c.channel) == "te" ? ids::text : ids::value;
    const auto before = loaded.getString (c.channel);

    std::unique_ptr<HostRecorder> host;

    if (c.hostHears != nullptr)
        host = std::make_unique<HostRecorder> (processor, name);

    SteppedAudioThread audio (processor);

    // The sync's plan, which the blocks publish by, and what they
    // published taken.
    processor.getChannelDataFromCsound();
    audio.runBlocks (2);
    processor.getChannelDataFromCsound();

    // One more block publishes the old text; the user chooses before the
    // sync takes it, and the choice waits for the next block.
    audio.runBlocks (1);
    c.choose (*editor, name);
    EditorTest::dispatchPendingMessages();
    raced = loaded.getString (c.channel) == before;

    if (! raced)
        return;

    processor.getChannelDataFromCsound();
    EditorTest::dispatchPendingMessages();

    for (int round = 0; round < 3; ++round)
    {
        audio.runBlocks (2);
        processor.getChannelDataFromCsound();
        EditorTest::dispatchPendingMessages();
    }

    EXPECT_EQ (loaded.getString (c.channel), c.chosen) << "what the orchestra reads";
    EXPECT_EQ (W::getStringProp (tree, property), c.chosen) << "the widget's tree";
    EXPECT_EQ (savedText (processor, c.channel), c.chosen) << "the saved state";

    if (host != nullptr)
        EXPECT_EQ (host->events.joinIntoString (", "), c.hostHears);
}
} // namespace

// A copy of the channels that the audio thread published before the user's
// choice reached the engine is taken by the sync after it: it holds the old
// text, which the widget's tree no longer has. The widget used to write
// that old text back (and the host heard of it as the orchestra's), so
// that the choice was undone.
TEST (WidgetWrites, AUsersTextOutlivesACopyPublishedBeforeIt)
{
    const Choice cases[] {
        { "string combo box",
          "combobox bounds(0, 0, 80, 20) channel(\"scmb\") channelType(\"string\") text(\"alpha\", \"beta\", \"gamma\") "
          "value(\"alpha\")",
          "scmb", "beta",
          [] (auto& e, auto& n) { widgetOf<VorristComboBox> (e, n).setSelectedItemIndex (1, juce::sendNotificationSync); },
          "begin, value 0.500, end" },
        { "list box of texts",
          "listbox bounds(0, 0, 80, 80) channel(\"slb\") channelType(\"string\") text(\"s1\", \"s2\", \"s3\") value(\"s1\")",
          "slb", "s2",
          [] (auto& e, auto& n)
          {
              auto& list = widgetOf<VorristListBox> (e, n);
              list.listBoxItemClicked (1, EditorTest::makeMouseEvent (list, { 5.0f, 25.0f }));
          },
          nullptr },
        { "text editor", "texteditor bounds(0, 0, 100, 20) channel(\"te\") text(\"hello\")", "te", "typed",
          [] (auto& e, auto& n)
          {
              auto& editor = widgetOf<VorristTextEditor> (e, n);
              editor.getField().setText ("typed", false);
              editor.sendTextToCsound();
          },
          nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto raced = false;

        for (int attempt = 0; attempt < 10 && ! raced && ! HasFatalFailure(); ++attempt)
            raceAChoice (c, raced);

        EXPECT_TRUE (raced) << "the choice never waited for the audio thread";
    }
}

// In polling mode a text the orchestra writes into a text editor's channel
// shows in the field (it never did), also in an editor opened afterwards,
// and a text the user sends afterwards replaces it.
TEST (WidgetWrites, ATextEditorShowsWhatTheOrchestraWritesIntoItsChannel)
{
    TestSupport::LogCapture quiet;
    LoadedDocument loaded ("form size(200, 100)\ntexteditor bounds(0, 0, 180, 30) channel(\"te\") text(\"hello\")",
                           "instr 1\n"
                           "  schedkwhen trigger:k(chnget:k(\"go\"), 0.5, 0), 0, 1, 2, 0, 0.01\n"
                           "endin\n"
                           "instr 2\n"
                           "  chnset \"orc\", \"te\"\n"
                           "endin");
    ASSERT_EQ (loaded.processor->inspect().compileResult(), 0) << quiet.text();
    auto& processor = *loaded.processor;
    processor.prepareToPlay (44100.0, blockSize);
    auto editor = std::make_unique<VorristPluginEditor> (processor);
    EditorTest::dispatchPendingMessages();
    const auto name = widgetName (processor, "te");
    EngineTest::runSilentBlocks (processor, 4, blockSize);
    processor.getChannelDataFromCsound();
    EditorTest::dispatchPendingMessages();
    EXPECT_EQ (widgetOf<VorristTextEditor> (*editor, name).getField().getText(), "hello");

    {
        const juce::ScopedLock lock (processor.getCallbackLock());
        processor.inspect().engine()->SetControlChannel ("go", 1.0);
    }

    for (int round = 0; round < 3; ++round)
    {
        EngineTest::runSilentBlocks (processor, 4, blockSize);
        processor.timerCallback();
        processor.getChannelDataFromCsound();
        EditorTest::dispatchPendingMessages();
    }

    EXPECT_EQ (loaded.getString ("te"), "orc");
    EXPECT_EQ (widgetOf<VorristTextEditor> (*editor, name).getField().getText(), "orc");
    EXPECT_EQ (savedText (processor, "te"), "orc");

    editor.reset();
    editor = std::make_unique<VorristPluginEditor> (processor);
    EditorTest::dispatchPendingMessages();
    auto& reopened = widgetOf<VorristTextEditor> (*editor, name);
    EXPECT_EQ (reopened.getField().getText(), "orc") << "an editor opened again";

    reopened.getField().setText ("typed", false);
    reopened.sendTextToCsound();
    EngineTest::runSilentBlocks (processor, 2, blockSize);
    processor.getChannelDataFromCsound();
    EditorTest::dispatchPendingMessages();
    EXPECT_EQ (loaded.getString ("te"), "typed");
    EXPECT_EQ (reopened.getField().getText(), "typed");
}
