// The GUI sync: channel values and ident-channel texts from the orchestra into
// the widget trees, and on to the host when the orchestra asks for it.

#include "EngineTestHelpers.h"
#include "HostRecorder.h"
#include "LoadingTestHelpers.h"

#include <atomic>
#include <functional>
#include <thread>

using namespace LoadingTest;
using HostTest::HostRecorder;
namespace ids = VorristIdentifierIds;
using W = WidgetData;
using EngineTest::LockWitness;
using EngineTest::TreeRecorder;

namespace
{
// Writes straight into the engine, as chnset would, so the widgets hear of it at the next sync.
// There has to be an engine, since the pointer is used unchecked.
void setControl (VorristPluginProcessor& processor, const char* name, double value)
{
    processor.inspect().engine()->SetControlChannel (name, value);
}

// Uses the C function, which takes a non-const pointer, hence the cast. The text goes over as
// UTF-8, and an empty string is a valid value.
void setString (VorristPluginProcessor& processor, const char* name, const juce::String& text)
{
    csoundSetStringChannel (processor.inspect().engine()->GetCsound(), name, const_cast<char*> (text.toRawUTF8()));
}

} // namespace

TEST (ChannelSync, OrchestraValuesReachTheWidgetsAndTheChannelKeepsThem)
{
    ScratchFolder folder;
    LogCapture quiet;

    // The orchestra itself sets CSOUND_GESTURES to 1, without which the host would hear nothing of
    // "loud". Its 5 lies outside the range of 0 to 1 on purpose.
    auto processor = loadWidgets (folder, "form size(400, 300)\nrslider channel(\"gain\") range(0, 1, 0.5)\n"
                                          "rslider channel(\"loud\") range(0, 1, 0.5)",
                                  "instr 1\n  chnset 0.3, \"gain\"\n  chnset 1, \"CSOUND_GESTURES\"\n"
                                  "  chnset 5, \"loud\"\nendin");
    // A ValueTree is a handle to shared data, so these two show what later syncs write without
    // being looked up again.
    const auto gain = findWidget (processor->getWidgetTree(), "gain");
    const auto loud = findWidget (processor->getWidgetTree(), "loud");
    auto& loudParameter = *processor->findVorristParameter ("loud")->hostParameter;
    // Made before the first sync, so that it hears the whole gesture.
    HostRecorder host (*processor, "loud");

    processor->getChannelDataFromCsound();

    EXPECT_FLOAT_EQ (W::getNumProp (gain, ids::value), 0.3f);

    // A value beyond the widget's range reaches the host as its end, while
    // the orchestra's own channel keeps what it wrote.
    EXPECT_FLOAT_EQ (W::getNumProp (loud, ids::value), 5.0f);
    EXPECT_EQ (EngineTest::getControl (*processor, "loud"), 5.0);
    // The value is normalised for the host: 5 is limited to the upper end of the range, which is
    // 1.
    EXPECT_EQ (host.events.joinIntoString (", "), "begin, value 1.000, end");
    EXPECT_EQ (loudParameter.getValue(), 1.0f);

    // The host repeating what it heard changes nothing it did not hear.
    host.events.clear();
    processor->getChannelDataFromCsound();
    EXPECT_TRUE (host.events.isEmpty());
    EXPECT_EQ (EngineTest::getControl (*processor, "loud"), 5.0);

    // No engine, nothing to do.
    processor->inspect().removeEngine();
    processor->getChannelDataFromCsound();
    EXPECT_FLOAT_EQ (W::getNumProp (gain, ids::value), 0.3f);
}

TEST (ChannelSync, TheGestureSwitchDecidesWhatTheHostHears)
{
    struct Case
    {
        double gestures;
        // Whether the widget lets the host hear of changes, apart from what the orchestra asks
        // for.
        bool automatable;
        juce::StringArray events;
        float hostValue;
    };

    // Only a switch that truncates to exactly 1 counts: 1.9 does, while -0.5 becomes 0 and 2.0
    // stays 2. In those last cases the parameter keeps its starting value of 0.5. Without
    // automatable the parameter still takes the 0.3, but sends no events.
    const Case cases[] = {
        { 1.0, true, { "begin", "value 0.300", "end" }, 0.3f },
        { 1.9, true, { "begin", "value 0.300", "end" }, 0.3f },   // truncated to 1
        { 1.0, false, {}, 0.3f },                                 // set, but the host is not told
        { 0.0, true, {}, 0.5f },
        { 2.0, true, {}, 0.5f },
        { -0.5, true, {}, 0.5f },
    };

    for (const auto& c : cases)
    {
        ScratchFolder folder;
        LogCapture quiet;

        auto processor = loadWidgets (folder, "form size(400, 300)\nrslider channel(\"gain\") range(0, 1, 0.5) automatable("
                                                  + juce::String (c.automatable ? 1 : 0) + ")");
        auto* wrapper = processor->findVorristParameter ("gain");
        HostRecorder host (*processor, "gain");

        // The switch and the value are both set before the sync, which reads them in the same run.
        setControl (*processor, "CSOUND_GESTURES", c.gestures);
        setControl (*processor, "gain", 0.3);
        processor->getChannelDataFromCsound();

        const auto what = juce::String (c.gestures) + (c.automatable ? " automatable" : " not automatable");
        // The widget follows the orchestra in every case; the switch is only about the host.
        EXPECT_FLOAT_EQ (W::getNumProp (findWidget (processor->getWidgetTree(), "gain"), ids::value), 0.3f) << what;
        EXPECT_EQ (host.events.joinIntoString (", "), c.events.joinIntoString (", ")) << what;
        EXPECT_FLOAT_EQ (wrapper->hostParameter->getCurrentValue(), c.hostValue) << what;
        // The flag must not stay set after the sync, whether or not a gesture was sent.
        EXPECT_FALSE (wrapper->isChanging) << what;
    }
}

TEST (ChannelSync, EveryWrapperOfAChangedChannelIsReportedWithItsOwnGesture)
{
    ScratchFolder folder;
    LogCapture quiet;

    // Both widgets listen to "gain", and the name gives the second parameter an identity of its
    // own, by which it is found. The ranges differ so that the two normalised values can be told
    // apart.
    auto processor = loadWidgets (folder, "form size(400, 300)\nrslider channel(\"gain\") range(0, 1, 0.5)\n"
                                          "nslider channel(\"gain\") range(0, 2, 0.5) name(\"gainBox\")");
    HostRecorder knob (*processor, "gain");
    HostRecorder box (*processor, "gainBox");

    setControl (*processor, "CSOUND_GESTURES", 1.0);
    setControl (*processor, "gain", 0.4);
    processor->getChannelDataFromCsound();

    // Each value is normalised by its own widget's range: 0.4 of 0 to 1 is 0.4, and 0.4 of 0 to 2
    // is 0.2.
    EXPECT_EQ (knob.events.joinIntoString (", "), "begin, value 0.400, end");
    EXPECT_EQ (box.events.joinIntoString (", "), "begin, value 0.200, end");
}

TEST (ChannelSync, UnchangedValuesWriteNothingAndTellTheHostNothing)
{
    ScratchFolder folder;
    LogCapture quiet;

    // The range and the pad start at values such as 0.1, 0.7 and 0.3, which single precision
    // cannot hold exactly. Nobody writes to their channels, so any change recorded for them would
    // come from rounding.
    auto processor = loadWidgets (folder, "form size(400, 300)\n"
                                          "rslider channel(\"tenth\") range(0, 1, 0.5)\n"
                                          "hrange channel(\"lo\", \"hi\") range(0, 1, 0.1:0.7)\n"
                                          "xypad channel(\"x\", \"y\") rangeX(0, 1, 0.3) rangeY(0, 1, 0.9)");
    setControl (*processor, "CSOUND_GESTURES", 1.0);

    HostRecorder host (*processor, "tenth");
    // Listens at the root, which also hears of changes in the trees below it, so one recorder
    // covers all the widgets.
    TreeRecorder trees (processor->getWidgetTree());

    // The orchestra writes the double nearest 0.1 once; the widget keeps it
    // in single precision, which is no new change on the next runs.
    setControl (*processor, "tenth", 0.1);

    // The first run brings the change from 0.5 to 0.1; the other two have to find nothing new.
    for (int run = 0; run < 3; ++run)
        processor->getChannelDataFromCsound();

    // One change for all three runs and all widgets. Comparing the channel's double directly with
    // the widget's float would find a difference each time, since 0.1 in single precision is about
    // 0.1000000015.
    EXPECT_EQ (trees.changes.size(), 1) << trees.changes.joinIntoString (", ");
    EXPECT_EQ (host.events.joinIntoString (", "), "begin, value 0.100, end");
    // Compared exactly: a rounded value written back from the widget would fail here.
    EXPECT_EQ (EngineTest::getControl (*processor, "tenth"), 0.1);
}

TEST (ChannelSync, ChannelListsDecideWhatIsSynchronised)
{
    ScratchFolder folder;
    LogCapture quiet;

    // One widget for each way of using channels: two pairs, a sequencer with two channels that are
    // not its value, an array whose widgets have numbered channels, a text and a string value.
    auto processor = loadWidgets (folder, "form size(400, 300)\n"
                                          "xypad channel(\"x\", \"y\")\n"
                                          "hrange channel(\"lo\", \"hi\") range(0, 10, 2:8)\n"
                                          "eventsequencer channel(\"e1\", \"e2\") identChannel(\"seqIdent\")\n"
                                          "rslider widgetArray(\"knob\", 3) range(0, 1, 0.5)\n"
                                          "texteditor channel(\"words\")\n"
                                          "combobox channel(\"file\") channelType(\"string\")");
    setControl (*processor, "CSOUND_GESTURES", 1.0);

    // "hi" is left out, so that only one half of the range changes. "knob3" is not set either.
    for (const auto& [channel, value] : { std::pair { "x", 0.25 }, std::pair { "y", 0.75 }, std::pair { "lo", 3.0 },
                                          std::pair { "e1", 0.5 }, std::pair { "e2", 0.5 }, std::pair { "knob1", 0.9 },
                                          std::pair { "knob2", 0.8 } })
        setControl (*processor, channel, value);

    const auto editor = findWidget (processor->getWidgetTree(), "words");
    // Starts with a text, so that following the channel to an empty string is a visible change.
    W::setProperty (editor, ids::text, "old text");
    setString (*processor, "words", {});
    const auto fileList = findWidget (processor->getWidgetTree(), "file");
    // A number as the present value: whoever chose the kind of channel by the value would read the
    // wrong kind here.
    W::setProperty (fileList, ids::value, 1);
    setString (*processor, "file", "/some/file.snd");
    setString (*processor, "seqIdent", "visible(0)");

    // Each half of a pair has a host parameter of its own, named after the first channel with a
    // suffix.
    HostRecorder padHost (*processor, "x_x");
    HostRecorder padYHost (*processor, "x_y");
    HostRecorder rangeHost (*processor, "lo_min");
    HostRecorder rangeMaxHost (*processor, "lo_max");

    processor->getChannelDataFromCsound();

    // Pairs follow both channels; the host hears of each value that
    // changed, the range's high value (still 8) of nothing.
    const auto pad = findWidget (processor->getWidgetTree(), "x");
    EXPECT_FLOAT_EQ (W::getNumProp (pad, ids::valuex), 0.25f);
    EXPECT_FLOAT_EQ (W::getNumProp (pad, ids::valuey), 0.75f);
    const auto range = findWidget (processor->getWidgetTree(), "lo");
    // Only the low value moved, and the high one must not be pulled along or reset.
    EXPECT_FLOAT_EQ (W::getNumProp (range, ids::minvalue), 3.0f);
    EXPECT_FLOAT_EQ (W::getNumProp (range, ids::maxvalue), 8.0f);
    EXPECT_EQ (padHost.events.joinIntoString (", "), "begin, value 0.250, end");
    EXPECT_EQ (padYHost.events.joinIntoString (", "), "begin, value 0.750, end");
    // Normalised over the range of 0 to 10, so 3 arrives as 0.3.
    EXPECT_EQ (rangeHost.events.joinIntoString (", "), "begin, value 0.300, end");
    EXPECT_TRUE (rangeMaxHost.events.isEmpty()) << rangeMaxHost.events.joinIntoString (", ");

    // An event sequencer's two channels are not its value; its ident
    // channel still works.
    const auto sequencer = findWidget (processor->getWidgetTree(), "e1");
    // The sequencer may have a value or none, but not the 0.5 that both of its channels hold.
    EXPECT_FALSE (sequencer.hasProperty (ids::value) && W::getNumProp (sequencer, ids::value) == 0.5f);
    EXPECT_EQ (W::getNumProp (sequencer, ids::visible), 0.0f);

    // Each widget of an array synchronises its own channel as a single value.
    for (const auto& [channel, value] : { std::pair { "knob1", 0.9f }, std::pair { "knob2", 0.8f } })
    {
        const auto knob = W::getValueTreeForComponent (processor->getWidgetTree(), channel, true);
        // Asserted first, so that a lookup that finds another widget, or none, does not pass for a
        // wrong value.
        ASSERT_EQ (W::getStringProp (knob, ids::type), "rslider") << channel;
        EXPECT_FLOAT_EQ (W::getNumProp (knob, ids::value), value) << channel;
    }

    // A text editor's text follows its string channel, even to empty.
    EXPECT_EQ (W::getProperty (editor, ids::text), juce::var (juce::String()));

    // A string box's channel is a string channel whatever its value held.
    EXPECT_EQ (W::getProperty (fileList, ids::value), juce::var ("/some/file.snd"));
}

TEST (ChannelSync, IdentTextsAreAppliedOnceAndTheChannelEmptied)
{
    ScratchFolder folder;
    LogCapture quiet;

    // Two tables exist, so that the ident text further down can switch from one to the other.
    auto processor = loadWidgets (folder, "form size(400, 300)\n"
                                          "rslider channel(\"gain\") identChannel(\"gainIdent\")\n"
                                          "gentable tableNumber(1) identChannel(\"tableIdent\")",
                                  "giTable ftgen 1, 0, 8, 10, 1\ngiOther ftgen 2, 0, 8, 10, 1\ninstr 1\nendin");
    const auto slider = findWidget (processor->getWidgetTree(), "gain");
    // The table widget has no channel to be found by, so it is taken as the last child. The
    // assertion after it fails if the order of the trees ever differs.
    const auto table = processor->getWidgetTree().getChild (processor->getWidgetTree().getNumChildren() - 1);
    ASSERT_EQ (W::getStringProp (table, ids::identchannel), "tableIdent");

    setString (*processor, "gainIdent", "colour(255, 0, 0)");
    processor->getChannelDataFromCsound();

    // The colour is kept as alpha, red, green and blue in hex: full alpha gives ff, then 255, 0, 0
    // give ff0000.
    EXPECT_EQ (W::getStringProp (slider, ids::colour), "ffff0000");
    EXPECT_EQ (EngineTest::getString (*processor, "gainIdent"), "");

    // The same text written again is applied again.
    W::setProperty (slider, ids::colour, "ff00ff00");
    processor->getChannelDataFromCsound();
    EXPECT_EQ (W::getStringProp (slider, ids::colour), "ff00ff00");
    setString (*processor, "gainIdent", "colour(255, 0, 0)");
    processor->getChannelDataFromCsound();
    EXPECT_EQ (W::getStringProp (slider, ids::colour), "ffff0000");

    // Every "toFront()" gives the property a new number, so that its
    // listener runs.
    juce::Array<juce::var> numbers { W::getProperty (slider, ids::tofront) };

    for (int time = 0; time < 3; ++time)
    {
        setString (*processor, "gainIdent", "toFront()");
        processor->getChannelDataFromCsound();
        EXPECT_EQ (EngineTest::getString (*processor, "gainIdent"), "");

        const auto number = W::getProperty (slider, ids::tofront);
        // Compared with all earlier numbers, not just the last one, so switching between two
        // values would fail.
        EXPECT_FALSE (numbers.contains (number)) << number.toString();
        numbers.add (number);
    }

    // A new table asks the widget to refresh within the same run.
    TreeRecorder tableChanges (table);
    setString (*processor, "tableIdent", "tableNumber(2)");
    processor->getChannelDataFromCsound();

    EXPECT_EQ (W::getNumProp (table, ids::tablenumber), 2.0f);
    EXPECT_TRUE (tableChanges.changes.contains ("update=1"));
    // A ValueTree tells its listeners only of values that differ. The property therefore has to
    // end at 0, or setting it to 1 for the next table would not be heard.
    EXPECT_EQ (tableChanges.changes[tableChanges.changes.size() - 1], "update=0");
    EXPECT_EQ (W::getNumProp (table, ids::update), 0.0f);
}

TEST (ChannelSync, LongStringChannelsArriveWhole)
{
    ScratchFolder folder;
    LogCapture quiet;

    auto processor = loadWidgets (folder, "form size(400, 300)\ntexteditor channel(\"words\") identChannel(\"wordsIdent\")");
    const auto editor = findWidget (processor->getWidgetTree(), "words");

    // 10000 digits and a character of two bytes at the end, so both a text cut short and a broken
    // encoding show up.
    const auto longText = juce::String::repeatedString ("0123456789", 1000) + juce::String::fromUTF8 ("\xc3\xa9");
    setString (*processor, "words", longText);
    // The same text also travels inside an identifier, as the two kinds of channel are both to
    // carry it whole.
    setString (*processor, "wordsIdent", "text(\"" + longText + "\")");
    processor->getChannelDataFromCsound();

    EXPECT_EQ (W::getStringProp (editor, ids::text), longText);
    EXPECT_EQ (EngineTest::getString (*processor, "wordsIdent"), "");
}

TEST (ChannelSync, HostValuesRacingTheSyncAndTheAudioStayConsistent)
{
    ScratchFolder folder;
    LogCapture quiet;

    // The loop builds a text of 500 times 10, or 5000 characters, at i-time. The instrument then
    // keeps "drift" moving in every period, writes a long text and an ident text 200 times a
    // second, and copies "gain" to "seen", which shows what value the orchestra itself read.
    auto processor = loadWidgets (folder, "form size(400, 300)\nrslider channel(\"gain\") range(0, 1, 0.5)\n"
                                          "rslider channel(\"drift\") range(0, 1, 0.5) identChannel(\"driftIdent\")\n"
                                          "texteditor channel(\"words\")",
                                  "instr 1\n"
                                  "  Sbase init \"\"\n"
                                  "  iCount init 0\n"
                                  "  while iCount < 500 do\n"
                                  "    Sbase strcat Sbase, \"xxxxxxxxxx\"\n"
                                  "    iCount += 1\n"
                                  "  od\n"
                                  "  kDrift = (chnget:k(\"drift\") + 0.01) % 1\n"
                                  "  chnset kDrift, \"drift\"\n"
                                  "  chnset 1, \"CSOUND_GESTURES\"\n"
                                  "  chnset chnget:k(\"gain\"), \"seen\"\n"
                                  "  if metro(200) == 1 then\n"
                                  "    chnset sprintfk(\"%s%d\", Sbase, timeinstk()), \"words\"\n"
                                  "    chnset \"visible(1)\", \"driftIdent\"\n"
                                  "  endif\n"
                                  "endin");
    processor->prepareToPlay (44100.0, 64);
    ASSERT_EQ (processor->inspect().compileResult(), 0) << quiet.text();
    // The host thread below works through this reference, so the parameter has to outlive that
    // thread.
    auto& gain = *processor->findVorristParameter ("gain")->hostParameter;
    const auto words = findWidget (processor->getWidgetTree(), "words");

    // The audio thread runs its blocks as a plug-in wrapper does, under the
    // callback lock; the host and the message thread keep going meanwhile.
    std::atomic<bool> running { true };

    std::thread host ([&]
                      {
                          // Runs through 0.00 to 0.99 again and again until the audio is done,
                          // reading the value and its text as well, because hosts do both from
                          // threads of their own.
                          for (int i = 0; running; ++i)
                          {
                              gain.setValue (static_cast<float> (i % 100) / 100.0f);
                              juce::ignoreUnused (gain.getValue(), gain.getText (gain.getValue(), 0));
                          }
                      });

    EngineTest::runBlocksOnAudioThread (*processor, 400, 64, [&]
                                        {
                                            // The sync brings the orchestra's values to the
                                            // widgets, and the next call applies the host's
                                            // writes. They alternate here while blocks are being
                                            // run.
                                            processor->getChannelDataFromCsound();
                                            processor->applyPendingParameterWrites();
                                        });
    // The host thread has to end before the last value is set, or its loop could overwrite the
    // 0.42. It must also be joined before its object is destroyed.
    running = false;
    host.join();

    // The host's last word reaches the orchestra, and the last text the widget.
    gain.setValue (0.42f);
    // One block is enough for the value to go from the parameter to "gain", and through the
    // instrument to "seen".
    EngineTest::runSilentBlocks (*processor, 1, 64);
    processor->getChannelDataFromCsound();
    // The parameter holds 0.42 in single precision, so the channel is close to it but not equal.
    EXPECT_NEAR (EngineTest::getControl (*processor, "seen"), 0.42, 1e-6);
    // The number after the 5000 characters depends on timing and is not compared. A text that was
    // cut or mixed while being read would break the row of x.
    EXPECT_TRUE (W::getStringProp (words, ids::text).startsWith (juce::String::repeatedString ("x", 5000)));
}

TEST (ChannelSync, WidgetsHearOfChangesOnlyOnceTheLockIsFree)
{
    struct Case
    {
        const char* what;
        // Prepares the change, which no widget hears of yet; apply then delivers it.
        std::function<void (VorristPluginProcessor&)> change;
        std::function<void (VorristPluginProcessor&)> apply;
        const char* heard;
    };

    // Two ways lead to a widget: the sync reads the engine's channels, the other call works off
    // the queue of identifier updates. Each has to keep to the same rule about the lock.
    const auto sync = [] (VorristPluginProcessor& p) { p.getChannelDataFromCsound(); };
    const auto drain = [] (VorristPluginProcessor& p) { p.getIdentifierDataFromCsound(); };

    const Case cases[] {
        { "a channel value", [] (auto& p) { setControl (p, "gain", 0.25); }, sync, "value" },
        { "an ident text", [] (auto& p) { setString (p, "gainIdent", "colour(255, 0, 0)"); }, sync, "colour" },
        { "a queued value", [] (auto& p) { p.inspect().identifierUpdates().setValue ("gain", 0.75); }, drain, "value" },
        { "a queued text", [] (auto& p) { p.inspect().identifierUpdates().append ({ { "", "gain", true, "alpha(0.5)", false } }); },
          drain, "alpha" },
    };

    for (const auto& c : cases)
    {
        ScratchFolder folder;
        LogCapture quiet;
        auto processor = loadWidgets (folder, "form size(400, 300)\nrslider channel(\"gain\") identChannel(\"gainIdent\")");
        // Made before the change, with the widget's tree and the very lock that the processor
        // uses.
        LockWitness witness (findWidget (processor->getWidgetTree(), "gain"), processor->getCallbackLock());

        c.change (*processor);
        c.apply (*processor);

        // The list has to hold exactly one property, so a change that was not heard fails as well
        // as one heard twice.
        EXPECT_EQ (witness.heard.joinIntoString (", "), juce::String (c.heard)) << c.what;
    }
}

TEST (ChannelSync, WhileAnotherThreadRunsBlocksTheSyncReadsWhatItPublishedWithoutTheLock)
{
    ScratchFolder folder;
    LogCapture quiet;

    // The instrument waits for "armed" and sets it back to 0 after writing, so each channel is
    // written in one period only. The alpha is worked out from "armed", 1 times 0.25, before that
    // happens.
    auto processor = loadWidgets (folder, "form size(400, 300) guiRefresh(1)\n"
                                          "rslider channel(\"gain\") range(0, 1, 0.5) identChannel(\"gainIdent\")\n"
                                          "texteditor channel(\"words\")",
                                  "instr 1\n"
                                  "  if chnget:k(\"armed\") == 1 then\n"
                                  "    chnset k(0.3), \"gain\"\n"
                                  "    chnset sprintfk(\"words of the %s\", \"orchestra\"), \"words\"\n"
                                  "    chnset sprintfk(\"alpha(%.2f)\", chnget:k(\"armed\") * 0.25), \"gainIdent\"\n"
                                  "    chnset k(0), \"armed\"\n"
                                  "  endif\n"
                                  "endin\n"
                                  "schedule 1, 0, -1");
    processor->prepareToPlay (44100.0, 64);
    ASSERT_EQ (processor->inspect().compileResult(), 0) << quiet.text();
    const auto gain = findWidget (processor->getWidgetTree(), "gain");
    const auto words = findWidget (processor->getWidgetTree(), "words");

    // The first run makes the plan the audio thread publishes by.
    processor->getChannelDataFromCsound();
    // Nothing has been written yet, so the widget still has its starting value. Later results can
    // then only come from the blocks on the other thread.
    ASSERT_FLOAT_EQ (W::getNumProp (gain, ids::value), 0.5f);
    setControl (*processor, "armed", 1.0);

    // Joined at once: the blocks are over before the sync below begins, and only what they left
    // behind counts.
    std::thread audio ([&] { EngineTest::runBlocksOnAudioThread (*processor, 20, 64, [] {}, 0); });
    audio.join();

    // Blocks have just run on another thread, and a thread holds the lock:
    // the sync still takes what the blocks published. The trees take it
    // once the lock is free (the next run, without a new publication).
    std::atomic<bool> held { false }, done { false };
    // The lock has to be held by another thread. It is re-entrant, so the sync would pass it
    // without waiting if this thread held it.
    std::thread holder ([&]
                        {
                            const juce::ScopedLock lock (processor->getCallbackLock());
                            held = true;

                            while (! done)
                                std::this_thread::sleep_for (std::chrono::milliseconds (1));
                        });

    // Without this wait, the sync could run before the lock is taken and prove nothing.
    while (! held)
        std::this_thread::yield();

    // The holder lets go only after done is set on the next line, so a sync that waited for the
    // lock would hang here.
    processor->getChannelDataFromCsound();
    done = true;
    holder.join();
    // Nothing was published since the last run, so this one can only deliver what that run had
    // already taken.
    processor->getChannelDataFromCsound();

    EXPECT_FLOAT_EQ (W::getNumProp (gain, ids::value), 0.3f);
    EXPECT_FLOAT_EQ (W::getNumProp (gain, ids::alpha), 0.25f);
    EXPECT_EQ (W::getStringProp (words, ids::text), "words of the orchestra");

    // The ident text was taken from its channel once, by the publisher.
    EXPECT_EQ (EngineTest::getString (*processor, "gainIdent"), "");
}

TEST (ChannelSync, ANewEngineBehindTheSameWidgetsIsReadAfresh)
{
    // The orchestra writes what tells its engine apart: the rate it runs at
    // and a number of its document.
    const auto orchestra = [] (int number)
    {
        return "instr 1\n"
               "  chnset k(sr / 100000 + "
               + juce::String (number)
               + "), \"gain\"\n"
                 "  chnset sprintfk(\"engine %d at %d\", "
               + juce::String (number)
               + ", sr), \"words\"\n"
                 "endin\n"
                 "schedule 1, 0, -1";
    };

    struct Case
    {
        const char* what;
        // Whether the document is also replaced by the one with number 2; otherwise only the rate
        // changes.
        bool reload;
        bool blocksOnAnotherThread;
    };

    const Case cases[] {
        { "a new rate, published by this thread", false, false },
        { "a new rate, published by the audio thread", false, true },
        { "a reload, published by this thread", true, false },
        { "a reload, published by the audio thread", true, true },
    };

    for (const auto& c : cases)
    {
        ScratchFolder folder;
        LogCapture quiet;

        auto processor = loadWidgets (folder, "form size(400, 300) guiRefresh(1)\nrslider channel(\"gain\") range(0, 10, 0.5)\n"
                                              "texteditor channel(\"words\")",
                                      orchestra (1));
        // The thread is joined before this returns, so the blocks never overlap with the sync.
        // What differs between the cases is just the thread they run on.
        const auto runBlocks = [&]
        {
            if (c.blocksOnAnotherThread)
                std::thread ([&] { EngineTest::runSilentBlocks (*processor, 8, 64); }).join();
            else
                EngineTest::runSilentBlocks (*processor, 8, 64);
        };

        // The first sync makes the plan that the blocks publish by.
        const auto sync = [&]
        {
            processor->getChannelDataFromCsound();
            runBlocks();
            processor->getChannelDataFromCsound();
        };

        processor->prepareToPlay (44100.0, 64);
        ASSERT_EQ (processor->inspect().compileResult(), 0) << quiet.text();
        sync();

        const auto gain = findWidget (processor->getWidgetTree(), "gain");
        const auto words = findWidget (processor->getWidgetTree(), "words");
        EXPECT_FLOAT_EQ (W::getNumProp (gain, ids::value), 1.441f) << c.what;
        EXPECT_EQ (W::getStringProp (words, ids::text), "engine 1 at 44100") << c.what;

        // Kept for comparison only and never followed, since the engine behind it may be gone by
        // then.
        const auto* const firstEngine = processor->inspect().engine()->GetCsound();

        // The new document declares the same widgets and channels, so nothing but the orchestra's
        // values tells the two apart.
        if (c.reload)
        {
            folder.write ("Widgets.csd", makeDocument ("form size(400, 300) guiRefresh(1)\n"
                                                       "rslider channel(\"gain\") range(0, 10, 0.5)\n"
                                                       "texteditor channel(\"words\")",
                                                       orchestra (2)));
            processor->createCsound (processor->inspect().currentCsdFile(), false);
        }

        processor->prepareToPlay (48000.0, 64);
        ASSERT_EQ (processor->inspect().compileResult(), 0) << quiet.text();
        // A new engine may be given the address of the old one, so an address does not prove that
        // the engine is the same. The result does not decide the test; it goes into the failure
        // messages.
        const auto sameAddress = processor->inspect().engine()->GetCsound() == firstEngine;
        sync();

        const auto number = c.reload ? 2 : 1;
        const auto what = juce::String (c.what) + (sameAddress ? ", the old engine's address" : ", a new address");
        // Looked up again, because a reload puts new trees in the place of those found before.
        const auto newGain = findWidget (processor->getWidgetTree(), "gain");
        const auto newWords = findWidget (processor->getWidgetTree(), "words");
        // 48000 / 100000 gives 0.48, so 1.48 is expected after a new rate and 2.48 after a reload.
        // The old engine's 1.441 would fail in both.
        EXPECT_FLOAT_EQ (W::getNumProp (newGain, ids::value), static_cast<float> (number) + 0.48f) << what;
        EXPECT_EQ (W::getStringProp (newWords, ids::text), "engine " + juce::String (number) + " at 48000") << what;
    }
}

// A message the audio thread takes from an ident channel into the plan's
// publication reaches its widget once, also when the sync replaces the plan
// before it took that publication's copy: after the orchestra made a widget,
// and after a reload whose new orchestra sends a message at once.
TEST (ChannelSync, AnIdentMessageIsAppliedOnceAcrossAWidgetCreationAndAReload)
{
    ScratchFolder folder;
    LogCapture quiet;
    // Used by both documents, so that the reload brings back the same channel and ident channel.
    const juce::String widgets ("form size(400, 300) guiRefresh(1)\nrslider channel(\"gain\") range(0, 1, 0.5) identChannel(\"gainIdent\")");

    // Instrument 1 only starts the others and clears its switch, so each of them runs once. The
    // message has an instrument of its own with no duration, because a chnset in a running
    // instrument could send it again in later periods and hide a second application.
    auto processor = loadWidgets (folder, widgets,
                                  "instr 1\n"
                                  "  if chnget:k(\"make\") == 1 then\n"
                                  "    event \"i\", 2, 0, 0\n"
                                  "    chnset k(0), \"make\"\n"
                                  "  endif\n"
                                  "  if chnget:k(\"send\") == 1 then\n"
                                  "    event \"i\", 3, 0, 0\n"
                                  "    chnset k(0), \"send\"\n"
                                  "  endif\n"
                                  "endin\n"
                                  "instr 2\n"
                                  "  vorristCreate \"hslider\", \"bounds(0, 0, 20, 20) channel(\\\"made\\\") range(0, 1, 0.25)\"\n"
                                  "endin\n"
                                  "instr 3\n"
                                  "  chnset \"alpha(0.40)\", \"gainIdent\"\n"
                                  "endin\n"
                                  "schedule 1, 0, -1");
    processor->prepareToPlay (44100.0, 64);
    ASSERT_EQ (processor->inspect().compileResult(), 0) << quiet.text();

    // Blocks on another thread, which publish what the sync reads, under the
    // callback lock as a plug-in wrapper runs them.
    const auto runBlocks = [&processor]
    {
        std::thread ([&]
                     {
                         const juce::ScopedLock lock (processor->getCallbackLock());
                         EngineTest::runSilentBlocks (*processor, 8, 64);
                     })
            .join();
    };

    // Runs of the sync with blocks between them; the message, applied, is
    // undone by hand, so that a second application would show.
    const auto syncRuns = [&]
    {
        for (int run = 0; run < 3; ++run)
        {
            processor->getChannelDataFromCsound();
            runBlocks();
        }
    };

    const auto gain = findWidget (processor->getWidgetTree(), "gain");
    // Makes the first plan, by which the blocks on the other thread publish.
    processor->getChannelDataFromCsound();

    // The orchestra makes a widget: the sync sees it and plans anew on its
    // next run, after the orchestra sent its message.
    setControl (*processor, "make", 1.0);
    runBlocks();
    // Takes in the new widget. No sync may come between this one and the message, or the plan
    // would be renewed too early and the case under test would not arise.
    processor->getChannelDataFromCsound();
    ASSERT_TRUE (findWidget (processor->getWidgetTree(), "made").isValid());
    setControl (*processor, "send", 1.0);
    // These blocks take the message out of its channel while the plan is still the one from before
    // the new widget.
    runBlocks();

    syncRuns();
    // The message has to survive the change of plans; losing it would leave the alpha as it was.
    EXPECT_FLOAT_EQ (W::getNumProp (gain, ids::alpha), 0.4f);
    EXPECT_EQ (EngineTest::getString (*processor, "gainIdent"), "");
    // Any value other than 0.4 will do. If the message were still waiting somewhere, the next runs
    // would bring the 0.4 back.
    W::setProperty (gain, ids::alpha, 1.0);
    syncRuns();
    EXPECT_FLOAT_EQ (W::getNumProp (gain, ids::alpha), 1.0f) << "applied again";

    // A reload whose orchestra sends a message once, soon after it starts:
    // the blocks take it before the sync has planned for the new widgets.
    folder.write ("Widgets.csd", makeDocument (widgets, "instr 1\n"
                                                        "  if timeinstk() == 3 then\n"
                                                        "    event \"i\", 2, 0, 0\n"
                                                        "  endif\n"
                                                        "endin\n"
                                                        "instr 2\n"
                                                        "  chnset \"alpha(0.60)\", \"gainIdent\"\n"
                                                        "endin\n"
                                                        "schedule 1, 0, -1"));
    processor->createCsound (processor->inspect().currentCsdFile(), false);
    ASSERT_EQ (processor->inspect().compileResult(), 0) << quiet.text();
    // The handle from before the reload would go on showing the old widget, so the new one is
    // looked up.
    const auto reloadedGain = findWidget (processor->getWidgetTree(), "gain");
    // Two ValueTrees are equal when they share the same data, so this makes sure that the reload
    // really built new ones.
    ASSERT_NE (reloadedGain, gain);
    // The blocks come first on purpose: the third period of the new orchestra, in which it sends
    // its message, passes before any sync has seen the new widgets.
    runBlocks();
    syncRuns();
    // The 0.6 belongs to the new orchestra alone, so a leftover of the earlier 0.4 would be told
    // apart.
    EXPECT_FLOAT_EQ (W::getNumProp (reloadedGain, ids::alpha), 0.6f);
    W::setProperty (reloadedGain, ids::alpha, 1.0);
    syncRuns();
    EXPECT_FLOAT_EQ (W::getNumProp (reloadedGain, ids::alpha), 1.0f) << "applied again";
}
