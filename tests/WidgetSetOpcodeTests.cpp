// The widget-setting opcodes vorristSet and vorristSetValue: the records they
// queue, their triggers, their channel writes and how the queue stays bounded.

#include "OpcodeTestHelpers.h"
#include "OpcodeSupport.h"
#include "WidgetIdentifiers.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

using OpcodeTest::BareEngine;
using OpcodeTest::OrchestraRun;
using OpcodeTest::occurrences;

namespace
{
// One record as "channel.identifier = args", marked " (text)" for a text
// record and " (value)" for a value record.
juce::String describe (const IdentifierData& record)
{
    return record.widgetChannel + "." + record.identifier + " = " + juce::JSON::toString (record.args, true)
           + (record.isText ? " (text)" : "") + (record.isValueRecord ? " (value)" : "");
}

juce::String describe (const WidgetIdentifiers& queue)
{
    juce::StringArray records;

    for (const auto& record : queue.copyRecords())
        records.add (describe (record));

    return records.joinIntoString ("; ");
}

// The queue an engine without a processor made, or null.
WidgetIdentifiers* queueOf (CSOUND* engine)
{
    auto** const global = static_cast<WidgetIdentifiers**> (
        csoundQueryGlobalVariable (engine, WidgetIdentifiers::globalName));
    return global != nullptr ? *global : nullptr;
}

// Starts a bare engine whose instrument 1 runs body, and runs one control
// period.
bool runInstrument (BareEngine& bare, const juce::String& body, const juce::String& header = {})
{
    if (! bare.start (header + "\ninstr 1\n" + body + "\nendin\nschedule 1, 0, 1\n"))
        return false;

    csoundPerformKsmps (bare.engine);
    return true;
}
} // namespace

TEST (VorristSet, EachFormQueuesItsRecords)
{
    struct Case
    {
        const char* code;
        const char* records;
    };

    const Case cases[] = {
        // i-time, strings: no string after the identifier makes a text record.
        { R"~(vorristSet "c", "bounds(10, 10, 100, 100)")~",
          R"~(c.bounds(10, 10, 100, 100) = "bounds(10, 10, 100, 100)" (text))~" },
        { R"~(vorristSet "c", "text", "a", "b")~", R"~(c.text = ["a", "b"])~" },

        // i-time, any values: each keeps its kind.
        { R"~(vorristSet "gain", "colour", 255, 0, 0, 255)~", "gain.colour = [255.0, 0.0, 0.0, 255.0]" },
        { R"~(vorristSet "c", "x", 1, "s")~", R"~(c.x = [1.0, "s"])~" },
        { "SName = \"n\"\nvorristSet \"c\", \"x\", \"s\", 2, SName", R"~(c.x = ["s", 2.0, "n"])~" },

        // tableNumber, exactly so, is bracketed by update 1 and 0.
        { R"~(vorristSet "t", "tableNumber", 3)~", "t.update = 1; t.tableNumber = [3.0]; t.update = 0" },
        { R"~(vorristSet "t", "tablenumber", 3)~", "t.tablenumber = [3.0]" },
        { R"~(vorristSet 1, "t", "tableNumber", 2)~", "t.update = 1; t.tableNumber = [2.0]; t.update = 0" },

        // k-rate, strings; an empty identifier makes a text record too.
        { R"~(vorristSet 1, "c", "colour(1, 2, 3)")~", R"~(c.colour(1, 2, 3) = "colour(1, 2, 3)" (text))~" },
        { R"~(vorristSet 1, "c", "")~", R"~(c. = "" (text))~" },
        { R"~(vorristSet 1, "c", "", "a")~", R"~(c. = "" (text))~" },
        { R"~(vorristSet 1, "c", "text", "a", "b")~", R"~(c.text = ["a", "b"])~" },
        { R"~(vorristSet 1, "c", "value")~", R"~(c.value = "value" (text))~" },

        // k-rate, numbers and arrays; an empty array gives no value.
        { R"~(vorristSet 1, "c", "bounds", 1, 2, 3, 4)~", "c.bounds = [1.0, 2.0, 3.0, 4.0]" },
        { "kValues[] fillarray 5, 6.5\nvorristSet 1, \"c\", \"bounds\", kValues", "c.bounds = [5.0, 6.5]" },
        { "kNone[] init 1\ntrim_i kNone, 0\nvorristSet 1, \"c\", \"rows\", kNone", "c.rows = null" },

        // vorristSetValue.
        { R"~(vorristSetValue "c", 0.5)~", "c.value = 0.5 (value)" },
        { R"~(vorristSetValue "c", k(0.25))~", "c.value = 0.25 (value)" },
        { R"~(vorristSetValue "c", "text")~", R"~(c.value = "text" (value))~" },
        { R"~(vorristSetValue "c", "text", 1)~", R"~(c.value = "text" (value))~" },
    };

    for (const auto& c : cases)
    {
        BareEngine bare;
        ASSERT_TRUE (runInstrument (bare, c.code)) << c.code << "\n" << bare.messages;
        ASSERT_NE (queueOf (bare.engine), nullptr) << c.code << bare.messages;
        EXPECT_EQ (describe (*queueOf (bare.engine)), c.records) << c.code;
    }
}

TEST (VorristSet, TriggersTruncateAndEachFormHasItsRule)
{
    // Number and array forms, and vorristSetValue, act on exactly 1; the
    // string forms of vorristSet on any non-zero trigger. Any trigger that
    // is not 0 makes the queue, whether or not the call acts.
    struct Case
    {
        const char* trigger;
        bool nonZero;
        bool numbersAct;
        bool stringsAct;
    };

    const Case cases[] = {
        { "0", false, false, false },  { "0.9", false, false, false }, { "-0.9", false, false, false },
        { "1", true, true, true },     { "1.7", true, true, true },    { "2", true, false, true },
        { "-1", true, false, true },
    };

    const juce::StringArray numberForms { R"(vorristSet kT, "c", "x", 1)", "vorristSet kT, \"c\", \"x\", kValues",
                                          R"(vorristSetValue "c", 1, kT)", R"(vorristSetValue "s", "text", kT)" };
    const juce::StringArray stringForms { R"(vorristSet kT, "c", "x")", R"(vorristSet kT, "c", "x", "s")" };

    for (const auto& c : cases)
    {
        const auto setTrigger = "kT = " + juce::String (c.trigger) + "\nkValues[] fillarray 1, 2\n";

        for (const auto& form : numberForms)
        {
            BareEngine bare;
            ASSERT_TRUE (runInstrument (bare, setTrigger + form)) << bare.messages;
            const auto* queue = queueOf (bare.engine);
            EXPECT_EQ (queue != nullptr, c.nonZero) << form << " at " << c.trigger;
            EXPECT_EQ (queue != nullptr && ! queue->empty(), c.numbersAct) << form << " at " << c.trigger;
        }

        // vorristSetValue writes its channel only when it acts.
        BareEngine values;
        ASSERT_TRUE (runInstrument (values, setTrigger + numberForms[2] + "\n" + numberForms[3]));
        EXPECT_EQ (values.number ("c"), c.numbersAct ? 1.0 : 0.0) << c.trigger;
        EXPECT_EQ (values.text ("s"), c.numbersAct ? "text" : "") << c.trigger;

        for (const auto& form : stringForms)
        {
            BareEngine bare;
            ASSERT_TRUE (runInstrument (bare, setTrigger + form));
            const auto* queue = queueOf (bare.engine);
            EXPECT_EQ (queue != nullptr && ! queue->empty(), c.stringsAct) << form << " at " << c.trigger;
        }
    }
}

TEST (VorristSet, CallsWithoutAnIdentifierAreErrorsAndQueueNothing)
{
    // The k-rate string form with a trigger and a channel only is a
    // performance error; a trigger of 0 makes it do nothing, no error either.
    {
        BareEngine bare;
        ASSERT_TRUE (runInstrument (bare, "kT init 1\nvorristSet kT, \"c\""));
        EXPECT_EQ (occurrences (juce::String (bare.messages), "Not enough arguments"), 1) << bare.messages;
        EXPECT_NE (bare.messages.find ("PERF ERROR"), std::string::npos);
        EXPECT_TRUE (queueOf (bare.engine) == nullptr || queueOf (bare.engine)->empty());
    }

    {
        BareEngine bare;
        ASSERT_TRUE (runInstrument (bare, "vorristSet 0, \"c\""));
        EXPECT_EQ (bare.messages.find ("Not enough arguments"), std::string::npos);
    }

    // The i-time string form accepts a channel alone too: an init error, not
    // a read of the missing identifier.
    {
        BareEngine bare;
        ASSERT_TRUE (runInstrument (bare, "vorristSet \"c\"\nchnset 1, \"after\""));
        EXPECT_NE (bare.messages.find ("INIT ERROR"), std::string::npos);
        EXPECT_NE (bare.messages.find ("Not enough arguments"), std::string::npos);
        EXPECT_EQ (bare.number ("after"), 0.0);
        EXPECT_TRUE (queueOf (bare.engine) == nullptr || queueOf (bare.engine)->empty());
    }
}

TEST (VorristSet, NumberFormsWriteTheValueChannelAndStringFormsDoNot)
{
    BareEngine bare;
    ASSERT_TRUE (runInstrument (bare, R"(
vorristSet "first", "value", 0.25, 9
vorristSet 1, "second", "value", 0.5
kValues[] fillarray 0.75, 2
vorristSet 1, "third", "value", kValues
vorristSet 1, "text", "value", "0.5"
vorristSet 1, "bare", "value"
vorristSet 1, "other", "max", 3
vorristSet "mixed", "value", "s", 1
vorristSet 1, "twice", "value", 0.5
vorristSet 2, "twice", "value", 0.9
)"));

    EXPECT_EQ (bare.number ("first"), 0.25);
    EXPECT_EQ (bare.number ("second"), 0.5);
    EXPECT_EQ (bare.number ("third"), 0.75);
    EXPECT_EQ (bare.number ("text"), 0.0);
    EXPECT_EQ (bare.number ("bare"), 0.0);
    EXPECT_EQ (bare.number ("other"), 0.0);
    EXPECT_EQ (bare.number ("mixed"), 0.0);
    EXPECT_EQ (bare.number ("twice"), 0.5);
}

TEST (VorristSetValue, WritesAtOnceAndKeepsOneWaitingValuePerWidget)
{
    BareEngine bare;
    ASSERT_TRUE (runInstrument (bare, R"(
vorristSetValue "gain", 0.1
vorristSet "gain", "value", 0.2
vorristSetValue "gain", 0.3
vorristSetValue "other", 7
vorristSetValue "name", 5
vorristSetValue "gain", "text"
vorristSetValue "label", "hello"
)", "chn_S \"name\", 3\nchnset \"kept\", \"name\""));

    // The later value replaced the waiting one in place; the vorristSet
    // record stays. A number for a string channel and a string for a control
    // channel are queued, not written.
    EXPECT_EQ (describe (*queueOf (bare.engine)),
               R"(gain.value = "text" (value); gain.value = [0.2]; other.value = 7.0 (value); name.value = 5.0 (value); )"
               R"(label.value = "hello" (value))");
    EXPECT_EQ (bare.number ("gain"), 0.3);
    EXPECT_EQ (bare.number ("other"), 7.0);
    EXPECT_EQ (bare.text ("name"), "kept");
    EXPECT_EQ (bare.text ("label"), "hello");
}

TEST (VorristSetValue, ReplacesTheWaitingValueInEveryControlPeriod)
{
    BareEngine bare;
    ASSERT_TRUE (runInstrument (bare, "kCount init 0\nkCount += 1\nvorristSetValue \"gain\", kCount"));

    for (int i = 0; i < 9; ++i)
        csoundPerformKsmps (bare.engine);

    EXPECT_EQ (describe (*queueOf (bare.engine)), "gain.value = 10.0 (value)");
    EXPECT_EQ (bare.number ("gain"), 10.0);
}

TEST (WidgetUpdateQueue, StaysBoundedWhetherOrNotAnythingDrainsIt)
{
    const juce::String counting = "kCount init 0\nkCount += 1\nvorristSet 1, \"c\", \"x\", kCount\n";
    constexpr int periods = 10000;
    constexpr auto bound = static_cast<int> (WidgetIdentifiers::maxRecords);

    // "polling": nothing applies the queue, so nothing is queued; the value
    // channels are written all the same.
    {
        OrchestraRun run;
        run.load (counting + "vorristSetValue \"v\", kCount\nvorristSet 1, \"w\", \"value\", kCount");
        ASSERT_EQ (run.processor->inspect().guiUpdateMode(), 1);
        run.perform (periods - 1);

        EXPECT_TRUE (run.processor->inspect().identifierUpdates().empty());
        EXPECT_EQ (run.number ("v"), periods);
        EXPECT_EQ (run.number ("w"), periods);
    }

    // "queue" with no drain for a while: the oldest records go, said once
    // per overflow.
    {
        OrchestraRun run;
        run.load (counting, {}, [] (VorristPluginProcessor& processor) { processor.inspect().guiUpdateMode() = 0; });
        run.perform (periods - 1);

        auto& queue = run.processor->inspect().identifierUpdates();
        const auto records = queue.copyRecords();
        ASSERT_EQ (static_cast<int> (records.size()), bound);
        EXPECT_EQ (describe (records.front()), "c.x = [" + juce::String (periods - bound + 1) + ".0]");
        EXPECT_EQ (describe (records.back()), "c.x = [" + juce::String (periods) + ".0]");
        EXPECT_EQ (occurrences (run.processor->takeCsoundMessages(), "the oldest ones are dropped"), 1);

        EngineTest::LogCapture log;
        run.processor->getIdentifierDataFromCsound();
        EXPECT_TRUE (queue.empty());
        EXPECT_TRUE (log.text().contains (juce::String (periods - bound) + " widget updates")) << log.text();

        run.perform (periods);
        EXPECT_EQ (occurrences (run.processor->takeCsoundMessages(), "the oldest ones are dropped"), 1);
    }
}

TEST (VorristSetValue, WithAControlRateNumberItRunsEveryPeriodWithTheTriggerOne)
{
    // An i-time number runs at initialisation; a control-rate one, with no
    // trigger, from the first control period on.
    BareEngine bare;
    ASSERT_TRUE (runInstrument (bare, "vorristSetValue \"early\", 1\nkValue init 2\nvorristSetValue \"late\", kValue\n"
                                      "chnset chnget:i(\"early\") + chnget:i(\"late\"), \"atInit\""));
    EXPECT_EQ (bare.number ("atInit"), 1.0);
    EXPECT_EQ (bare.number ("late"), 2.0);
}

TEST (VorristSet, CallsAtTheEnginesLimitKeepEveryValue)
{
    constexpr auto values = static_cast<int> (OpcodeSupport::variadicInputSlots) - 1 - 3;
    juce::StringArray numbers;

    for (int i = 0; i < values; ++i)
        numbers.add (juce::String (i));

    OrchestraRun run;
    run.load ("vorristSet 1, \"c\", \"i\", " + numbers.joinIntoString (",\n"), {},
              [] (VorristPluginProcessor& processor) { processor.inspect().guiUpdateMode() = 0; });

    const auto records = run.processor->inspect().identifierUpdates().copyRecords();
    ASSERT_FALSE (records.empty());
    ASSERT_EQ (records.front().args.size(), values);
    EXPECT_EQ (static_cast<int> (records.front().args[values - 1]), values - 1);
}

// A take swaps the setters' slots for the ones taken last time and makes the
// records after letting the queue's lock go: records keep their order, none
// is taken twice or lost (except the oldest of a full queue, counted), and a
// full queue's ring is read from its oldest record.
TEST (WidgetUpdateQueue, TakesKeepEveryRecordInOrderAcrossTheSlotSwaps)
{
    constexpr auto bound = WidgetIdentifiers::maxRecords;

    {
        WidgetIdentifiers queue;
        const auto fill = [&queue] (int from, int count)
        {
            for (int i = from; i < from + count; ++i)
                queue.append ({ { "x", "c", false, i, false } });
        };

        fill (1, static_cast<int> (bound) + 10);
        auto taken = queue.takeRecords();
        ASSERT_EQ (taken.size(), bound);
        EXPECT_EQ (static_cast<int> (taken.front().args), 11);
        EXPECT_EQ (static_cast<int> (taken.back().args), static_cast<int> (bound) + 10);
        EXPECT_EQ (queue.takeDroppedCount(), 10u);

        // The next records go into the other slots; a waiting value is not
        // one already taken.
        fill (1, 5);
        queue.setValue ("v", 1.0);
        EXPECT_EQ (describe (queue), "c.x = 1; c.x = 2; c.x = 3; c.x = 4; c.x = 5; v.value = 1.0 (value)");
        taken = queue.takeRecords();
        ASSERT_EQ (taken.size(), 6u);
        queue.setValue ("v", 2.0);
        EXPECT_EQ (describe (queue), "v.value = 2.0 (value)");

        fill (100, 3);
        taken = queue.takeRecords();
        ASSERT_EQ (taken.size(), 4u);
        EXPECT_EQ (describe (taken[1]), "c.x = 100");
    }

    // A setter and a taker side by side.
    WidgetIdentifiers queue;
    constexpr int records = 200000;
    std::atomic<bool> setting { true };
    std::vector<int> received;
    std::size_t dropped = 0;
    std::atomic<int> takesWhileSetting { 0 };

    // Half way the setter waits for takes: the two overlap, however the
    // machine shares its processors.
    std::thread setter ([&]
    {
        for (int i = 0; i < records; ++i)
        {
            if (i == records / 2)
                while (takesWhileSetting.load() < 2)
                    std::this_thread::yield();

            queue.append ({ { "x", "c", false, i, false } });
        }

        setting = false;
    });

    const auto take = [&]
    {
        dropped += queue.takeDroppedCount();

        for (const auto& record : queue.takeRecords())
            received.push_back (static_cast<int> (record.args));
    };

    while (setting)
    {
        take();
        ++takesWhileSetting;
    }

    setter.join();
    take();

    EXPECT_GT (takesWhileSetting.load(), 1);
    EXPECT_EQ (received.size() + dropped, static_cast<std::size_t> (records));
    EXPECT_TRUE (std::is_sorted (received.begin(), received.end()) && std::adjacent_find (received.begin(), received.end()) == received.end());
    ASSERT_FALSE (received.empty());
    EXPECT_EQ (received.back(), records - 1);
}

// A value finds the waiting value record of its widget among many, also
// while the queue overflows for long (the index of waiting value records is
// made again now and then), and never one that was dropped or taken.
TEST (WidgetUpdateQueue, ValuesReplaceTheirWaitingRecordAmongManyAndAcrossOverflows)
{
    static constexpr auto bound = static_cast<int> (WidgetIdentifiers::maxRecords);
    WidgetIdentifiers queue;
    const auto name = [] (int i) { return ("k" + juce::String (i)).toStdString(); };

    const auto expectValues = [&queue, &name] (int firstChannel, double plus)
    {
        const auto records = queue.copyRecords();
        ASSERT_EQ (static_cast<int> (records.size()), bound);

        for (int i = 0; i < bound; ++i)
        {
            EXPECT_EQ (records[static_cast<size_t> (i)].widgetChannel.toStdString(), name (firstChannel + i));
            EXPECT_EQ (static_cast<double> (records[static_cast<size_t> (i)].args), firstChannel + i + plus) << i;
        }
    };

    // A full queue of values, each replaced in place.
    for (int i = 0; i < bound; ++i)
        queue.setValue (name (i).c_str(), static_cast<double> (i));

    for (int i = 0; i < bound; ++i)
        queue.setValue (name (i).c_str(), i + 0.5);

    expectValues (0, 0.5);
    EXPECT_EQ (queue.takeDroppedCount(), 0u);

    // Many more widgets than the queue holds: the oldest go, and a value for
    // a widget whose record went is a record of its own again.
    constexpr int widgets = 6 * bound + 17;

    for (int i = 0; i < widgets; ++i)
        queue.setValue (name (i).c_str(), static_cast<double> (i));

    const auto firstWaiting = widgets - bound;
    expectValues (firstWaiting, 0.0);

    for (int i = firstWaiting; i < widgets; ++i)
        queue.setValue (name (i).c_str(), i + 0.25);

    expectValues (firstWaiting, 0.25);
    EXPECT_EQ (queue.takeDroppedCount(), static_cast<std::size_t> (widgets - bound));

    // Taken: the next value is a new record, and replaced in its turn.
    EXPECT_EQ (static_cast<int> (queue.takeRecords().size()), bound);
    queue.setValue (name (widgets - 1).c_str(), 1.0);
    queue.setValue (name (widgets - 1).c_str(), 2.0);
    const auto records = queue.copyRecords();
    ASSERT_EQ (records.size(), 1u);
    EXPECT_EQ (static_cast<double> (records[0].args), 2.0);
}
