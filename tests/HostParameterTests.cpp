// Host parameters of the control widgets: which widgets get them, their
// ranges, starting values and texts, and how host values reach the
// orchestra's channels and the widget trees.

#include "EngineTestHelpers.h"
#include "LoadingTestHelpers.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <stdexcept>
#include <thread>

using namespace LoadingTest;
namespace ids = VorristIdentifierIds;

namespace
{
// Gives "identifier@channel" for each wrapper in the processor's own order, published or not, so
// one comparison covers identifiers, channels and order.
juce::StringArray wrapperIds (VorristPluginProcessor& processor)
{
    juce::StringArray result;

    for (const auto* wrapper : processor.inspect().vorristParameters())
        result.add (wrapper->parameterId + "@" + wrapper->hostParameter->channel);

    return result;
}

// Goes through JUCE's own parameter list, which is what a host gets, and so leaves out the
// wrappers that were not published. A parameter without an identifier is skipped.
juce::StringArray hostIds (const juce::AudioProcessor& processor)
{
    juce::StringArray result;

    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            result.add (withId->paramID + "=" + withId->getName (100));

    return result;
}

// Reads what the engine holds now, not what the parameter remembers. The engine is fetched anew at
// each call, so the result stays right after a preparation replaces it, but the call must not be
// made once removeEngine() has run.
double channelValue (VorristPluginProcessor& processor, const juce::String& channel)
{
    return processor.inspect().engine()->GetControlChannel (channel.toRawUTF8());
}
} // namespace

// A widget's identifier is its name, or its channel where it gives none: name("knob") on channel
// "cutoff" makes knob@cutoff. A pair widget makes two from its first channel with a suffix, so
// "lo" and "hi" become lo_min@lo and lo_max@hi.
TEST (HostParameters, ControlWidgetsGetWrappersAndOnlyAutomatableOnesReachTheHost)
{
    ScratchFolder folder;
    LogCapture quiet;

    auto processor = loadWidgets (folder, "form size(400, 300)\n"
                                          "rslider channel(\"gain\") range(0, 1, 0.5) automatable(1)\n"
                                          "hslider channel(\"quiet\") range(0, 1, 0.5) automatable(0)\n"
                                          "label text(\"not a control\")\n"
                                          "xypad channel(\"x\", \"y\")\n"
                                          "hrange channel(\"lo\", \"hi\") range(0, 10, 2:8)\n"
                                          "combobox channel(\"choice\") text(\"a\", \"b\")\n"
                                          "combobox channel(\"\") text(\"a\", \"b\")\n"
                                          "checkbox channel(\"on\")\n"
                                          "encoder channel(\"turn\")\n"
                                          "rslider channel(\"cutoff\") name(\"knob\")\n"
                                          "xypad channel(\"solo\")\n"
                                          "vrange channel(\"alone\")");

    // Every control widget value has a wrapper, in widget order, pairs in
    // pair order; a list widget without a channel has none, nor has a pair
    // widget with one channel.
    EXPECT_EQ (wrapperIds (*processor), juce::StringArray ({ "gain@gain", "quiet@quiet", "x_x@x", "x_y@y", "lo_min@lo",
                                                             "lo_max@hi", "choice@choice", "on@on", "turn@turn",
                                                             "knob@cutoff" }));

    // The host sees the automatable ones, named after their channels and
    // told apart by the widget names.
    EXPECT_EQ (hostIds (*processor), juce::StringArray ({ "gain=gain", "x_x=x", "x_y=y", "lo_min=lo", "lo_max=hi",
                                                          "choice=choice", "on=on", "turn=turn", "knob=cutoff" }));

    // A host parameter has one owner. A published one belongs to the processor and leaves
    // ownedHostParameter empty, while an unpublished one stays with its wrapper. Two owners would
    // delete it twice.
    const auto* unpublished = processor->findVorristParameter ("quiet");
    ASSERT_NE (unpublished, nullptr);
    EXPECT_FALSE (unpublished->ownedByProcessor);
    EXPECT_EQ (unpublished->ownedHostParameter.get(), unpublished->hostParameter);
    EXPECT_TRUE (processor->findVorristParameter ("gain")->ownedByProcessor);
    EXPECT_EQ (processor->findVorristParameter ("gain")->ownedHostParameter, nullptr);
    EXPECT_EQ (processor->findVorristParameter ("missing"), nullptr);
}

TEST (HostParameters, WidgetsGivingTheSameIdentifierAreLogged)
{
    ScratchFolder folder;
    // The capture must exist before the widgets are loaded, because the message is written during
    // the load.
    LogCapture log;

    auto processor = loadWidgets (folder, "form size(400, 300)\nrslider channel(\"gain\")\nnslider channel(\"gain\")\n"
                                          "hslider channel(\"gain\") automatable(0)");

    // The unpublished third one clashes with no host parameter.
    EXPECT_EQ (processor->getParameters().size(), 2);
    // The second "gain" is not dropped, as the count of two parameters shows; it is published and
    // reported. One message is expected for the pair, and the third widget adds none.
    EXPECT_EQ (std::count (log.lines.begin(), log.lines.end(),
                           "Two automatable widgets give the host parameter \"gain\"; hosts may reach only the first. "
                           "Give one of them another channel."),
               1);
}

TEST (HostParameters, HostValuesReachTheChannelInTheWidgetsUnits)
{
    ScratchFolder folder;
    LogCapture quiet;

    auto processor = loadWidgets (folder, "form size(400, 300)\n"
                                          "rslider channel(\"gain\") range(0, 1, 0.5)\n"
                                          "hslider channel(\"quiet\") range(0, 1, 0.5) automatable(0)\n"
                                          "rslider channel(\"freq\") range(20, 20000, 1000, 0.5)\n"
                                          "combobox channel(\"choice\") min(1) text(\"a\", \"b\", \"c\", \"d\")\n"
                                          "xypad channel(\"x\", \"y\") rangeX(0, 1, 0) rangeY(0, 10, 0)\n"
                                          "hrange channel(\"lo\", \"hi\") range(0, 10, 2:8)\n"
                                          "button channel(\"press\")\n"
                                          "encoder channel(\"turn\") range(0, 10, 5)");

    struct Case
    {
        const char* parameterId;
        float normalised;
        const char* channel;
        double expected;
    };

    // The expected numbers come from the range. "freq" raises 0.5 to the power 1 / 0.5, which is
    // 0.25, and 20 + 0.25 * 19980 = 5015. "choice" runs from 1 to 4, so 0.4 gives 1 + 0.4 * 3 =
    // 2.2 and snaps to item 2, while "turn" keeps its 3.3.
    const Case cases[] = {
        { "gain", 0.25f, "gain", 0.25 },
        { "quiet", 0.75f, "quiet", 0.75 },       // unpublished, still written
        { "freq", 0.5f, "freq", 5015.0 },        // skew 0.5: a quarter of the way
        { "choice", 0.4f, "choice", 2.0 },       // 2.2
        { "choice", 0.5f, "choice", 2.0 },       // 2.5: halves go to even
        { "choice", 0.84f, "choice", 4.0 },      // 3.52
        { "x_y", 0.3f, "y", 3.0 },
        { "lo_max", 0.6f, "hi", 6.0 },
        { "press", 1.0f, "press", 1.0 },
        { "turn", 0.5f, "turn", 5.0 },
        { "turn", 0.33f, "turn", 3.3 },          // the encoder moves freely
        { "turn", 1.0f, "turn", 10.0 },
    };

    for (const auto& c : cases)
    {
        auto& parameter = hostParameter (*processor, c.parameterId);
        parameter.setValue (c.normalised);

        // No block and no timer call comes between setting and reading: while nobody else holds
        // the callback lock, the setter writes the channel itself.
        EXPECT_NEAR (channelValue (*processor, c.channel), c.expected, 1e-3) << c.parameterId << " " << c.normalised;
        // The parameter must report the same snapped value as the channel, so 0.84 on "choice"
        // reads back as 4 and not as 3.52.
        EXPECT_NEAR (parameter.getCurrentValue(), c.expected, 1e-3) << c.parameterId;
    }

    // Without an engine the value is kept and nothing is written.
    processor->inspect().removeEngine();
    // This part stays last, since the channels cannot be read without an engine and the test does
    // not bring one back. What is left to check is the value the parameter keeps.
    hostParameter (*processor, "gain").setValue (0.5f);
    EXPECT_FLOAT_EQ (hostParameter (*processor, "gain").getCurrentValue(), 0.5f);
}

TEST (HostParameters, StartingValuesAreTheOnesTheWidgetsShow)
{
    ScratchFolder folder;
    LogCapture quiet;

    auto processor = loadWidgets (folder, "form size(400, 300)\n"
                                          "rslider channel(\"gain\") range(0, 2, 1.5)\n"
                                          "xypad channel(\"x\", \"y\") rangeX(0, 1, 0.25) rangeY(0, 10, 4)\n"
                                          "hrange channel(\"lo\", \"hi\") range(0, 10, 0.75:2.5)\n"
                                          "checkbox channel(\"on\") value(1)\n"
                                          "encoder channel(\"turn\") range(0, 10, 5)\n"
                                          "encoder channel(\"fine\") range(0, 10, 5) value(0.25)\n"
                                          "encoder channel(\"free\") value(0.25)");

    struct Case
    {
        const char* parameterId;
        float value;
    };

    // For an encoder value() wins over the third number of range(): "turn" starts at 5, "fine"
    // with the same range at 0.25. For the range slider 0.75:2.5 is split over its two parameters.
    for (const auto& c : { Case { "gain", 1.5f }, Case { "x_x", 0.25f }, Case { "x_y", 4.0f }, Case { "lo_min", 0.75f },
                           Case { "lo_max", 2.5f }, Case { "on", 1.0f }, Case { "turn", 5.0f }, Case { "fine", 0.25f },
                           Case { "free", 0.25f } })
    {
        auto& parameter = hostParameter (*processor, c.parameterId);
        // Hosts commonly reset a control to its default, so that has to match the starting value
        // too. JUCE hands it out normalised: "gain" runs from 0 to 2, so 0.75 converts back to
        // 1.5.
        const auto& asTheHostSeesIt = static_cast<juce::AudioProcessorParameter&> (parameter);
        EXPECT_FLOAT_EQ (parameter.getCurrentValue(), c.value) << c.parameterId;
        EXPECT_FLOAT_EQ (parameter.getNormalisableRange().convertFrom0to1 (asTheHostSeesIt.getDefaultValue()), c.value)
            << c.parameterId;
    }
}

TEST (HostParameters, EmptyRangesAndUnusableSkewsAreWidenedAndLoggedOnce)
{
    ScratchFolder folder;
    LogCapture log;

    auto processor = loadWidgets (folder, "form size(400, 300)\n"
                                          "rslider channel(\"flat\") range(1, 1, 1)\n"
                                          "hrange channel(\"lo\", \"hi\") range(5, 2, 3:4)\n"
                                          "rslider channel(\"noskew\") range(0, 1, 0.5, 0)\n"
                                          "vslider channel(\"backwards\") range(0, 1, 0.5, -2)\n"
                                          "hslider channel(\"sound\") range(0, 1, 0.5, 0.5)");

    struct Case
    {
        const char* parameterId;
        float start, end, skew;
    };

    // The start is kept and the end moves to one above it when it does not lie higher already: 1
    // to 1 becomes 1 to 2, and 5 to 2 becomes 5 to 6. A skew of 0 or below becomes 1, while the
    // usable 0.5 stays.
    const Case cases[] = {
        { "flat", 1.0f, 2.0f, 1.0f },
        { "lo_min", 5.0f, 6.0f, 1.0f },
        { "lo_max", 5.0f, 6.0f, 1.0f },
        { "noskew", 0.0f, 1.0f, 1.0f },
        { "backwards", 0.0f, 1.0f, 1.0f },
        { "sound", 0.0f, 1.0f, 0.5f },
    };

    for (const auto& c : cases)
    {
        auto& parameter = hostParameter (*processor, c.parameterId);
        const auto& range = parameter.getNormalisableRange();

        EXPECT_EQ (range.start, c.start) << c.parameterId;
        EXPECT_EQ (range.end, c.end) << c.parameterId;
        EXPECT_EQ (range.skew, c.skew) << c.parameterId;

        // JUCE divides by the width of the range in one direction and by the skew in the other, so
        // an empty range or a zero skew can yield NaN. The upper end matters most for the skew:
        // the logarithm of 1 is 0, and 0 / 0 is not a number.
        for (const auto normalised : { 0.0f, 0.3f, 1.0f })
        {
            parameter.setValue (normalised);
            EXPECT_TRUE (std::isfinite (parameter.getValue())) << c.parameterId;
            EXPECT_TRUE (std::isfinite (channelValue (*processor, parameter.channel))) << c.parameterId;
            // The permitted characters include no letters, so a text such as "nan" or "inf" fails
            // here.
            EXPECT_TRUE (parameter.getText (normalised, 0).containsOnly ("0123456789.-")) << c.parameterId;
        }

        // Counting comes after the values were set and their texts read, so a message repeated by
        // those calls would be counted as well. The closing quote makes the whole identifier match
        // and not just its beginning.
        const auto mentions = std::count_if (log.lines.begin(), log.lines.end(), [&c] (const juce::String& line)
                                             { return line.startsWith ("Host parameter \"" + juce::String (c.parameterId) + "\""); });
        // "sound" has a proper range and a usable skew, so it must not be mentioned at all.
        EXPECT_EQ (mentions, juce::String (c.parameterId) == "sound" ? 0 : 1) << c.parameterId << "\n" << log.text();
    }
}

TEST (HostParameters, TextsCarryTheAffixesAndReadBack)
{
    ScratchFolder folder;
    LogCapture quiet;
    auto processor = makeProcessor (folder.write ("Texts.csd", makeDocument ("form size(400, 300)")));

    // These wrappers are built directly, to choose range and affixes without a widget. They are
    // declared after the processor they are given and are therefore destroyed before it.
    const PluginParameter frequency (processor.get(), {}, "f", "f", 20.0f, 20000.0f, 20.0f, 0.0f, 1.0f, true,
                                            "Freq", " Hz", false);
    const PluginParameter bare (processor.get(), {}, "b", "b", -12.0f, 12.0f, 0.0f, 0.0f, 1.0f, true, {}, {},
                                       false);

    struct Case
    {
        const PluginParameter& wrapper;
        float normalised;
        int maximumLength;
        const char* text;
    };

    // A maximum length of 0 sets no limit. The middle of 20 to 20000 is 10010, and its full text
    // takes 4 + 9 + 3 = 16 characters, so 16 still fits. The limit does not cut a number that
    // stands alone: a length of 4 returns the nine characters of 10010.000, and 3 returns 0.000.
    const Case cases[] = {
        { frequency, 0.5f, 0, "Freq10010.000 Hz" },
        { frequency, 0.5f, 16, "Freq10010.000 Hz" },
        { frequency, 0.5f, 14, "Freq10010. Hz" },   // the number gives way to the postfix
        { frequency, 0.5f, 4, "10010.000" },        // too short for the affixes
        { frequency, 0.0f, 0, "Freq20.000 Hz" },
        { bare, 0.0f, 0, "-12.000" },
        { bare, 0.5f, 3, "0.000" },
    };

    for (const auto& c : cases)
    {
        const auto text = c.wrapper.hostParameter->getText (c.normalised, c.maximumLength);
        EXPECT_EQ (text, c.text) << c.maximumLength;
        // The shortened text must read back as well: "Freq10010. Hz" still gives 10010 and so 0.5.
        // The tolerance leaves room for a text that carries three decimals.
        EXPECT_NEAR (c.wrapper.hostParameter->getValueForText (text), c.normalised, 1e-4f) << text;
    }

    // What a user types, with or without the affixes.
    const auto& range = frequency.hostParameter->getNormalisableRange();

    // Letters after the number do not scale it, so " 440.0kHz" means 440 in the parameter's own
    // unit and not 440000. Blanks before the number or after the prefix are accepted.
    for (const auto* typed : { "440", "Freq440 Hz", "440 Hz", " 440.0kHz", "Freq 440" })
        EXPECT_FLOAT_EQ (frequency.hostParameter->getValueForText (typed), range.convertTo0to1 (440.0f)) << typed;

    // A text without a number gives the low end of the range instead of an error.
    EXPECT_EQ (frequency.hostParameter->getValueForText ("loud"), 0.0f);
}

TEST (HostParameters, AffixesFollowTheWidgetKind)
{
    ScratchFolder folder;
    LogCapture quiet;

    auto processor = loadWidgets (folder, "form size(400, 300)\n"
                                          "xypad channel(\"x\", \"y\") rangeX(0, 1, 0) rangeY(0, 1, 0) valuePrefix(\"X \")\n"
                                          "button channel(\"press\") valuePrefix(\"P \") valuePostfix(\" p\")\n"
                                          "checkbox channel(\"on\") valuePrefix(\"P \")\n"
                                          "encoder channel(\"turn\") valuePrefix(\"E \") valuePostfix(\" e\")");

    struct Case
    {
        const char* parameterId;
        const char* text;
    };

    // The affixes go to the x value of a pad but not to its y value, and buttons and checkboxes
    // ignore them. The normalised 1.0 is the top of each range here, which is 1, so the number
    // reads 1.000 in each row and just the affixes differ.
    for (const auto& c : { Case { "x_x", "X 1.000" }, Case { "x_y", "1.000" }, Case { "press", "1.000" },
                           Case { "on", "1.000" }, Case { "turn", "E 1.000 e" } })
        EXPECT_EQ (hostParameter (*processor, c.parameterId).getText (1.0f, 0), c.text) << c.parameterId;
}

TEST (HostParameters, AStringListRangesOverTheFilesItLists)
{
    ScratchFolder folder;
    LogCapture quiet;

    // The files are in place before the document is loaded, since the ranges are checked straight
    // after the load. "notes.txt" does not match the pattern; if it counted, the range of "sound"
    // would end at 6.
    for (const auto* name : { "a.snd", "b.snd", "c.snd", "d.snd", "e.snd", "notes.txt" })
        folder.write ("sounds/" + juce::String (name), "x");

    auto processor = loadWidgets (folder, "form size(400, 300)\n"
                                          "combobox channel(\"sound\") channelType(\"string\") populate(\"*.snd\", \"sounds\")\n"
                                          "combobox channel(\"none\") channelType(\"string\") populate(\"*.wav\", \"sounds\")");

    // Items count from 1; without one, the range still has two positions.
    for (const auto& [parameterId, end] : { std::pair { "sound", 5.0f }, std::pair { "none", 2.0f } })
    {
        auto& parameter = hostParameter (*processor, parameterId);
        EXPECT_EQ (parameter.getNormalisableRange().end, end) << parameterId;

        // It steps from item to item.
        EXPECT_TRUE (parameter.isCombo) << parameterId;
    }
}

TEST (HostParameters, QueueModeWritesTheWidgetTreeOnTheTimerOnly)
{
    for (const auto* mode : { "queue", "polling" })
    {
        ScratchFolder folder;
        LogCapture quiet;

        auto processor = loadWidgets (folder, "form size(400, 300) guiMode(\"" + juce::String (mode) + "\")\n"
                                              "xypad channel(\"x\", \"y\") rangeX(0, 1, 0.5) rangeY(0, 10, 5)\n"
                                              "hrange channel(\"lo\", \"hi\") range(0, 10, 2:8)\n"
                                              "rslider channel(\"gain\") range(0, 1, 0.5)");
        const auto queued = juce::String (mode) == "queue";
        // A juce::ValueTree is a handle to shared data, so these three, fetched once, show later
        // changes to the same widgets.
        const auto pad = findWidget (processor->getWidgetTree(), "x");
        const auto range = findWidget (processor->getWidgetTree(), "lo");
        const auto slider = findWidget (processor->getWidgetTree(), "gain");

        // One half of each pair is set and the other left alone, so that a write to the wrong half
        // shows. The values become 2 for y, 1 for the minimum and 0.25 for the slider.
        hostParameter (*processor, "x_y").setValue (0.2f);
        hostParameter (*processor, "lo_min").setValue (0.1f);
        hostParameter (*processor, "gain").setValue (0.25f);

        // Nothing reaches the trees from the setter itself.
        EXPECT_FLOAT_EQ (WidgetData::getNumProp (pad, ids::valuey), 5.0f) << mode;
        EXPECT_FLOAT_EQ (WidgetData::getNumProp (slider, ids::value), 0.5f) << mode;

        processor->timerCallback();

        // The untouched halves must keep their values, x at 0.5 and the maximum at 8, in both
        // modes. In "polling" mode the timer leaves the set halves alone too.
        EXPECT_FLOAT_EQ (WidgetData::getNumProp (pad, ids::valuex), 0.5f) << mode;
        EXPECT_FLOAT_EQ (WidgetData::getNumProp (pad, ids::valuey), queued ? 2.0f : 5.0f) << mode;
        EXPECT_FLOAT_EQ (WidgetData::getNumProp (range, ids::minvalue), queued ? 1.0f : 2.0f) << mode;
        EXPECT_FLOAT_EQ (WidgetData::getNumProp (range, ids::maxvalue), 8.0f) << mode;
        EXPECT_FLOAT_EQ (WidgetData::getNumProp (slider, ids::value), queued ? 0.25f : 0.5f) << mode;

        // Applied once.
        WidgetData::setNumProp (slider, ids::value, 0.75f);
        // Nothing is pending now. If the timer applied the old host value again, the slider would
        // jump from 0.75 back to 0.25.
        processor->timerCallback();
        EXPECT_FLOAT_EQ (WidgetData::getNumProp (slider, ids::value), 0.75f) << mode;
    }
}

TEST (HostParameters, AutomationWaitsForNoLockAndReachesTheOrchestraInItsBlock)
{
    ScratchFolder folder;
    LogCapture quiet;

    auto processor = loadWidgets (folder, "form size(400, 300)\nrslider channel(\"gain\") range(0, 1, 0.5)\n"
                                          "rslider channel(\"other\") range(0, 1, 0.5)",
                                  "instr 1\n  chnset chnget:k(\"gain\"), \"seen\"\nendin");
    processor->prepareToPlay (44100.0, 64);
    EngineTest::runSilentBlocks (*processor, 1, 64);
    // Instrument 1 copies "gain" to "seen", so "seen" tells what the orchestra has read while
    // "gain" tells what the channel holds. Unless the copy works from the start, the later
    // comparisons prove nothing.
    ASSERT_NEAR (channelValue (*processor, "seen"), 0.5, 1e-6);

    auto& gain = hostParameter (*processor, "gain");
    auto& other = hostParameter (*processor, "other");

    // Another thread holds the callback lock (the GUI sync, a reload).
    std::promise<void> locked, release;
    std::thread holder ([&]
                        {
                            const juce::ScopedLock lock (processor->getCallbackLock());
                            locked.set_value();
                            release.get_future().wait();
                        });
    // The setter may start only once the lock is really held. Otherwise it could find the lock
    // free and write the channel directly, and the test would pass without trying the blocked
    // case.
    locked.get_future().wait();

    auto setter = std::async (std::launch::async, [&] { gain.setValue (0.25f); other.setValue (0.75f); });
    // The holder lets go only after the setter has returned, or after a
    // minute: a setter that waited for the lock returns only then.
    const auto returned = setter.wait_for (std::chrono::seconds (60)) == std::future_status::ready;
    // The lock is released and the thread joined before the assertion. A failed ASSERT leaves the
    // test at once, and destroying a std::thread that is still joinable ends the program.
    release.set_value();
    holder.join();
    ASSERT_TRUE (returned) << "setValue waited for the callback lock";

    // The setter returned without writing: the lock is free again, yet the channel still holds 0.5
    // and 0.25 is pending.
    EXPECT_NEAR (channelValue (*processor, "gain"), 0.5, 1e-6);

    // The next block, under the lock as a plug-in wrapper runs it.
    {
        // juce::CriticalSection is re-entrant, so the block can take pending values although its
        // own thread already holds the lock.
        const juce::ScopedLock lock (processor->getCallbackLock());
        EngineTest::runSilentBlocks (*processor, 1, 64);
    }

    // One block is enough for "seen" to follow, so the pending value has to be in the channel
    // before the orchestra runs in that block.
    EXPECT_NEAR (channelValue (*processor, "seen"), 0.25, 1e-6);
    EXPECT_NEAR (channelValue (*processor, "other"), 0.75, 1e-6);

    // Without audio, the timer writes what was left pending.
    {
        const juce::ScopedLock lock (processor->getCallbackLock());
        // The setter needs a thread of its own, because on this one the re-entrant lock would let
        // it in. Joining while the lock is held also means a setter that waited for it would hang
        // the test here.
        std::thread ([&] { gain.setValue (0.2f); }).join();
    }

    EXPECT_NEAR (channelValue (*processor, "gain"), 0.25, 1e-6);
    processor->timerCallback();
    EXPECT_NEAR (channelValue (*processor, "gain"), 0.2, 1e-6);

    // A value set on the blocks' own thread reaches the orchestra with its
    // next block, and an older one of another thread never overwrites it.
    {
        const juce::ScopedLock lock (processor->getCallbackLock());
        std::thread ([&] { gain.setValue (0.6f); }).join();
        // This thread holds the lock, so this call can get in while 0.6 from the other thread may
        // still be pending. The later 0.3 has to replace it, or the block would write the older
        // value over the newer one.
        gain.setValue (0.3f);
        EngineTest::runSilentBlocks (*processor, 1, 64);
    }

    EXPECT_NEAR (channelValue (*processor, "gain"), 0.3, 1e-6);
    // The timer and a second block get the chance to write a leftover 0.6. Both channels must stay
    // at 0.3, which shows that the older value is gone and not just delayed.
    processor->timerCallback();
    EngineTest::runSilentBlocks (*processor, 1, 64);
    EXPECT_NEAR (channelValue (*processor, "gain"), 0.3, 1e-6);
    EXPECT_NEAR (channelValue (*processor, "seen"), 0.3, 1e-6);
}

TEST (HostParameters, HostValuesSurviveThePreparationForPlaying)
{
    ScratchFolder folder;
    LogCapture quiet;

    auto processor = loadWidgets (folder, "form size(400, 300)\nrslider channel(\"gain\") range(0, 1, 0.5)\n"
                                          "rslider channel(\"mix\") range(0, 1, 0.5)");
    processor->prepareToPlay (44100.0, 64);

    // The host sets one value while stopped, the orchestra another; the
    // host then prepares again, once at the same rate and once at a new one
    // (a new engine).
    hostParameter (*processor, "gain").setValue (0.2f);
    // This goes straight to the engine, so the parameter of "mix" knows nothing of 0.9 and still
    // stands at its starting 0.5. A preparation that restored the channels from the parameters
    // alone would lose the orchestra's value.
    processor->inspect().engine()->SetControlChannel ("mix", 0.9);

    for (const auto rate : { 44100.0, 48000.0 })
    {
        processor->prepareToPlay (rate, 64);

        // Confirms that the second round really changes the rate and so covers the new engine, to
        // which both values have to be carried over.
        EXPECT_EQ (processor->inspect().samplingRate(), static_cast<int> (rate));
        EXPECT_NEAR (channelValue (*processor, "gain"), 0.2, 1e-6) << rate;
        EXPECT_NEAR (channelValue (*processor, "mix"), 0.9, 1e-6) << rate;
    }
}

TEST (HostParameters, AStringBoxParameterChoosesAnItemWhoseTextTheOrchestraKeepsReading)
{
    for (const auto* mode : { "polling", "queue" })
    {
        SCOPED_TRACE (mode);
        ScratchFolder folder;
        LogCapture quiet;

        // The orchestra copies the text every control period; a failed read
        // would end the performance.
        auto processor = loadWidgets (folder, "form size(400, 300) guiMode(\"" + juce::String (mode) + "\")\n"
                                              "combobox channel(\"box\") channelType(\"string\") "
                                              "text(\"alpha\", \"beta\", \"gamma\") value(\"beta\")",
                                      "instr 1\n  SBox chnget \"box\"\n  chnset SBox, \"seen\"\nendin");
        const auto box = findWidget (processor->getWidgetTree(), "box");
        auto& parameter = hostParameter (*processor, "box");
        EXPECT_EQ (parameter.getNormalisableRange().end, 3.0f);
        // The parameter counts items while the channel and the tree hold their text: "beta" is the
        // second of three, hence 2 in a range that ends at 3.
        EXPECT_FLOAT_EQ (parameter.getCurrentValue(), 2.0f) << "the item value() chooses";

        const auto seen = [&processor] { return EngineTest::getString (*processor, "seen"); };
        auto expected = juce::String ("beta");

        // Each round first checks that the item chosen in the round before outlives a preparation,
        // then chooses another. The rates alternate between 44100 and 48000, so each preparation
        // after the first meets a changed rate.
        for (int round = 0; round < 5; ++round)
        {
            processor->prepareToPlay (round % 2 == 0 ? 44100.0 : 48000.0, 64);
            EngineTest::runSilentBlocks (*processor, 2, 64);
            // This comes before the text is compared, and ends the test on failure, because a
            // performance that has ended no longer copies the text.
            ASSERT_FALSE (processor->hasPerformanceFailed()) << "preparation " << round;
            EXPECT_EQ (seen(), expected) << "preparation " << round;

            // The rounds choose items 1, 2, 3, 1 and 2. Items count from 1 but the array from 0,
            // so item 3 is at index 2, "gamma", and its normalised value is 1.
            const auto item = round % 3 + 1;
            expected = juce::StringArray { "alpha", "beta", "gamma" }[item - 1];
            parameter.setValue (parameter.getNormalisableRange().convertTo0to1 (static_cast<float> (item)));
            EngineTest::runSilentBlocks (*processor, 2, 64);
            EXPECT_EQ (seen(), expected) << "item " << item;

            // The GUI sync, or in "queue" mode the timer, shows the choice
            // in the tree.
            if (juce::String (mode) == "queue")
                processor->timerCallback();
            else
                processor->getChannelDataFromCsound();

            EXPECT_EQ (WidgetData::getStringProp (box, ids::value), expected) << "item " << item;
        }

        // Set while another thread holds the callback lock: written with the
        // next block.
        {
            const juce::ScopedLock lock (processor->getCallbackLock());
            // The loop ended on item 2, "beta", so the normalised 0 for item 1 is a real change
            // and "alpha" cannot be left over from before.
            std::thread ([&] { parameter.setValue (0.0f); }).join();
        }

        EngineTest::runSilentBlocks (*processor, 2, 64);
        EXPECT_EQ (seen(), "alpha");
        EXPECT_FALSE (processor->hasPerformanceFailed());
    }
}

TEST (HostParameters, PastTheCapControlsKeepTheirValuePathButHostsSeeOnlyTheFirstOnesAndTheCapIsLogged)
{
    ScratchFolder folder;
    LogCapture log;
    constexpr auto cap = VorristPluginProcessor::hostParameterCap;
    constexpr int extra = 3;
    juce::MemoryOutputStream lines;
    // The unpublished slider comes before the others to show that it takes no place under the cap.
    lines << "form size(400, 300)\nhslider channel(\"quiet\") automatable(0)\n";

    for (int i = 0; i < cap + extra; ++i)
        lines << "hslider channel(\"s" << i << "\") range(0, 1, 0.5)\n";

    auto processor = loadWidgets (folder, lines.toString());

    EXPECT_EQ (processor->getParameters().size(), cap);
    // The wrappers include the three sliders past the cap and the unpublished one. The logged
    // message counts just the automatable controls, so "quiet" is missing from its numbers.
    EXPECT_EQ (processor->inspect().vorristParameters().size(), cap + extra + 1);
    // Numbering starts at 0, so this is the last slider the host gets and the one numbered with
    // the cap itself is the first it does not.
    EXPECT_TRUE (processor->findVorristParameter ("s" + juce::String (cap - 1))->ownedByProcessor);
    EXPECT_EQ (std::count (log.lines.begin(), log.lines.end(),
                           "The document has " + juce::String (cap + extra) + " automatable controls; hosts see the first "
                               + juce::String (cap) + " as parameters. The other " + juce::String (extra)
                               + " keep their values in the plug-in's state and presets but cannot be automated."),
               1)
        << log.text().getLastCharacters (400);

    // One past the cap still carries its value to the orchestra.
    auto* past = processor->findVorristParameter ("s" + juce::String (cap));
    ASSERT_NE (past, nullptr);
    // Past the cap a slider is treated like one with automatable(0): its wrapper keeps the
    // parameter and does not tell the host of changes, but setting it still writes the channel.
    EXPECT_FALSE (past->ownedByProcessor);
    EXPECT_FALSE (past->tellsHost());
    past->hostParameter->setValue (0.25f);
    EXPECT_NEAR (channelValue (*processor, "s" + juce::String (cap)), 0.25, 1e-6);
}
