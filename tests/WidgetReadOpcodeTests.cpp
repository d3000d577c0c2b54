// The channel readers: vorristGetValue, vorristGet with one channel and
// vorristChanged, run through the processor with the test writing channels
// between control periods as the message thread does.

#include "OpcodeTestHelpers.h"

#include <cmath>

using OpcodeTest::occurrences;
using OpcodeTest::OrchestraRun;

namespace
{
void setNumber (OrchestraRun& run, const char* channel, double value)
{
    run.processor->inspect().engine()->SetControlChannel (channel, value);
}

void setText (OrchestraRun& run, const char* channel, const char* text)
{
    csoundSetStringChannel (run.processor->inspect().engine()->GetCsound(), channel, const_cast<char*> (text));
}

// Code making SNames, a string array of count names "n0", "n1", ....
juce::String namesArray (int count)
{
    return "SNames[] init " + juce::String (count) + "\n"
           "iName = 0\n"
           "while iName < " + juce::String (count) + " do\n"
           "  SNames[iName] sprintf \"n%d\", iName\n"
           "  iName += 1\n"
           "od\n";
}
} // namespace

TEST (VorristGetValue, CallsCompileToTheirRowsByRateAndTypes)
{
    // The header sets the channels; instrument 1 records what each form gave
    // at i-time ("atInit") and in the first period ("inPeriod").
    const juce::String header = "chnset 0.5, \"a\"\nchnset \"text\", \"s\"\n";

    struct Case
    {
        const char* call;
        double atInit;
        double inPeriod;
    };

    const Case cases[] = {
        // The i-time form reads at i-time; the control-rate form never runs
        // an init routine, so at i-time its output is still 0.
        { "iValue vorristGetValue \"a\"\nchnset iValue, \"atInit\"\nchnset iValue, \"inPeriod\"", 0.5, 0.5 },
        { "kValue vorristGetValue \"a\"\nchnset i(kValue), \"atInit\"\nchnset kValue, \"inPeriod\"", 0.0, 0.5 },
        // vorristGet with one channel runs at i-time and at control rate.
        { "kValue vorristGet \"a\"\nchnset i(kValue), \"atInit\"\nchnset kValue, \"inPeriod\"", 0.5, 0.5 },
        // The text form of vorristGetValue, compared through its length.
        { "SValue vorristGetValue \"s\"\nchnset strlen(SValue), \"atInit\"\nchnset strlenk(SValue), \"inPeriod\"", 4, 4 },
    };

    for (const auto& c : cases)
    {
        OrchestraRun run;
        run.load (c.call, header);

        EXPECT_EQ (run.number ("atInit"), c.atInit) << c.call;
        EXPECT_EQ (run.number ("inPeriod"), c.inPeriod) << c.call;
    }
}

TEST (VorristGetValue, ReadersKeepTheirOutputsForChannelsOfTheOtherKind)
{
    // "s" is a string channel and "n" a control channel; the names starting
    // with "new" do not exist, and each reader creates its own kind.
    const juce::String header = "chnset \"text\", \"s\"\nchnset 3, \"n\"\n";

    OrchestraRun run;
    run.load ("kNumber init 7\n"
              "kNumber vorristGetValue \"s\"\n"
              "chnset kNumber, \"number\"\n"
              "SText = \"kept\"\n"
              "SText vorristGetValue \"n\"\n"
              "chnset SText, \"text\"\n"
              "kNew init 7\n"
              "kNew vorristGetValue \"newNumber\"\n"
              "chnset kNew, \"newNumberRead\"\n"
              "SNew = \"x\"\n"
              "SNew vorristGet \"newText\"\n"
              "chnset strlen(SNew), \"newTextLength\"\n"
              "SNumberNames[] fillarray \"n\", \"s\", \"newNumbers\"\n"
              "kNumbers[] fillarray 5, 5, 5\n"
              "kNumbers vorristGetValue SNumberNames\n"
              "chnset kNumbers[0] * 100 + kNumbers[1] * 10 + kNumbers[2], \"numbers\"\n"
              "STextNames[] fillarray \"n\", \"s\", \"newTexts\"\n"
              "STexts[] fillarray \"a\", \"b\", \"c\"\n"
              "STexts vorristGetValue STextNames\n"
              "chnset joinedk(STexts), \"texts\"",
              header);
    run.perform (2);

    EXPECT_EQ (run.number ("number"), 7.0);
    EXPECT_EQ (run.text ("text"), "kept");
    EXPECT_EQ (run.number ("newNumberRead"), 0.0);
    EXPECT_EQ (run.number ("newTextLength"), 0.0);
    EXPECT_EQ (run.number ("numbers"), 350.0) << "3, kept 5, then the new channel's 0";
    EXPECT_EQ (run.text ("texts"), "[a][text][]") << "a kept, then the string channels' texts";
}

TEST (VorristGetValue, NumberTriggersReportAnyDifferenceFromTheRememberedValue)
{
    struct Case
    {
        juce::String call;
        double firstTrigger;
    };

    const Case cases[] = {
        // Control rate only: the first period compares with 0.
        { "kValue, kTrigger vorristGetValue \"c\"", 1 },
        // Its i-time reading takes the place of that first comparison.
        { "kValue, kTrigger vorristGet \"c\"", 0 },
        // The array form compares each position like the single form.
        { "SNames[] fillarray \"c\"\nkValues[], kTriggers[] vorristGetValue SNames\nkValue = kValues[0]\nkTrigger = kTriggers[0]", 1 },
    };

    for (const auto& c : cases)
    {
        OrchestraRun run;
        run.load (c.call + "\nchnset kValue, \"value\"\nchnset kTrigger, \"trigger\"", "chnset 0.5, \"c\"\n");

        const auto expectPeriod = [&] (double value, double trigger, const char* when)
        {
            EXPECT_EQ (run.number ("value"), value) << c.call << ": " << when;
            EXPECT_EQ (run.number ("trigger"), trigger) << c.call << ": " << when;
        };

        expectPeriod (0.5, c.firstTrigger, "first period");
        run.perform (1);
        expectPeriod (0.5, 0, "unchanged");

        setNumber (run, "c", 0.5000001);
        run.perform (1);
        expectPeriod (0.5000001, 1, "the least change");
        run.perform (1);
        expectPeriod (0.5000001, 0, "unchanged again");

        setNumber (run, "c", std::nan (""));

        for (int period = 0; period < 3; ++period)
        {
            run.perform (1);
            EXPECT_TRUE (std::isnan (run.number ("value"))) << c.call;
            EXPECT_EQ (run.number ("trigger"), 1.0) << c.call << ": a NaN differs from everything, itself too";
        }
    }
}

TEST (VorristGetValue, TextTriggersSeedOnTheFirstReadingAndCompareBytes)
{
    // The array form is read through its joined text: "[value]".
    struct Case
    {
        const char* call;
        const char* before;
        const char* after;
    };

    const Case cases[] = {
        { "SValue, kTrigger vorristGetValue \"t\"\nchnset SValue, \"value\"", "", "" },
        { "SValue, kTrigger vorristGet \"t\"\nchnset SValue, \"value\"", "", "" },
        { "SNames[] fillarray \"t\"\nSValues[], kTriggers[] vorristGetValue SNames\n"
          "chnset joinedk(SValues), \"value\"\nkTrigger = kTriggers[0]",
          "[", "]" },
    };

    // "e" followed by a combining acute accent, then the precomposed letter:
    // equal to the eye, different bytes.
    const auto decomposed = juce::String::fromUTF8 ("e\xcc\x81");
    const auto precomposed = juce::String::fromUTF8 ("\xc3\xa9");

    for (const auto& c : cases)
    {
        OrchestraRun run;
        run.load (juce::String (c.call) + "\nchnset kTrigger, \"trigger\"", "chnset \"" + decomposed + "\", \"t\"\n");

        const auto expectPeriod = [&] (const juce::String& value, double trigger, const char* when)
        {
            EXPECT_EQ (run.text ("value"), c.before + value + c.after) << c.call << ": " << when;
            EXPECT_EQ (run.number ("trigger"), trigger) << c.call << ": " << when;
        };

        expectPeriod (decomposed, 0, "the first reading only remembers");

        setText (run, "t", precomposed.toRawUTF8());
        run.perform (1);
        expectPeriod (precomposed, 1, "other bytes");

        run.perform (1);
        expectPeriod (precomposed, 0, "unchanged");

        setText (run, "t", "");
        run.perform (1);
        expectPeriod ("", 1, "the empty text is a text");
    }
}

TEST (VorristGetValue, TextTriggersForgetTheirTextWhenTheNoteEnds)
{
    // Instrument 2 plays twice on one instance; the text changes between the
    // notes. The second note starts from no remembered text, so its first
    // reading only remembers again, and nothing of the first note's text is
    // used after it was released.
    OrchestraRun run;
    run.load ("", "instr 2\n"
                  "SValue, kTrigger vorristGet \"t\"\n"
                  "SNames[] fillarray \"t\", \"u\"\n"
                  "SValues[], kTriggers[] vorristGetValue SNames\n"
                  "SChanged, kChanged vorristChanged SNames\n"
                  "kTotal chnget \"triggers\"\n"
                  "chnset kTotal + kTriggers[0] + kTriggers[1] + kTrigger + kChanged, \"triggers\"\n"
                  "chnset SValue, \"value\"\n"
                  "endin\n"
                  "chnset \"first\", \"t\"\n"
                  "chnset \"other\", \"u\"\n");

    const auto play = [&]
    {
        run.processor->inspect().engine()->InputMessage ("i 2 0 0.005");
        run.perform (16);
    };

    play();
    EXPECT_EQ (run.text ("value"), "first");
    EXPECT_EQ (run.number ("triggers"), 0.0);

    setText (run, "t", "second");
    play();
    EXPECT_EQ (run.text ("value"), "second");
    EXPECT_EQ (run.number ("triggers"), 0.0) << "seeded again, no change reported";
}

//==============================================================================
TEST (VorristChanged, ReportsTheLastChannelThatChangedInAPeriod)
{
    // Row 47 gives the name, row 48 the position.
    const char* const outputs[] = { "SChanged", "kChanged" };

    for (const auto* output : outputs)
    {
        OrchestraRun run;
        run.load ("SNames[] fillarray \"a\", \"b\", \"c\"\n" + juce::String (output) + ", kTrigger vorristChanged SNames\n"
                      + "chnset " + output + ", \"changed\"\nchnset kTrigger, \"trigger\"");
        const auto textOutput = juce::String (output).startsWith ("S");

        const auto expectReport = [&] (const char* name, int index, double trigger)
        {
            if (textOutput)
                EXPECT_EQ (run.text ("changed"), name);
            else
                EXPECT_EQ (run.number ("changed"), index);

            EXPECT_EQ (run.number ("trigger"), trigger);
        };

        // New channels are 0: nothing changed in the first period.
        expectReport ("", 0, 0);

        setNumber (run, "b", 1);
        setNumber (run, "c", 1);
        run.perform (1);
        expectReport ("c", 2, 1);

        run.perform (1);
        expectReport ("c", 2, 0);

        setNumber (run, "a", -1);
        run.perform (1);
        expectReport ("a", 0, 1);
    }
}

TEST (VorristChanged, FirstPeriodReportsEveryControlChannelThatIsNotZero)
{
    OrchestraRun run;
    run.load ("SNames[] fillarray \"a\", \"b\", \"c\", \"d\"\nkIndex, kTrigger vorristChanged SNames\n"
              "kCount init 0\nkCount += kTrigger\n"
              "chnset kIndex, \"index\"\nchnset kTrigger, \"trigger\"",
              "chnset 1, \"a\"\nchnset 2, \"c\"\n");

    EXPECT_EQ (run.number ("index"), 2.0) << "the last of a and c";
    EXPECT_EQ (run.number ("trigger"), 1.0);
}

TEST (VorristChanged, ThresholdsReportCrossingsByMode)
{
    struct Case
    {
        const char* arguments; // after the names
        double from;
        double to;
        bool reported;
    };

    const Case cases[] = {
        // Mode 0: upwards, from at most the threshold to above it.
        { "0.5, 0", 0.5, 0.6, true },
        { "0.5, 0", 0.6, 0.5, false },
        { "0.5, 0", 0.6, 0.7, false },
        { "0.5, 0.9", 0.4, 0.6, true },
        // Mode 1: downwards.
        { "0.5, 1", 0.5, 0.4, true },
        { "0.5, 1", 0.6, 0.5, false },
        { "0.5, 1", 0.4, 0.6, false },
        // Mode 2, also when no mode is given: either way.
        { "0.5, 2", 0.4, 0.6, true },
        { "0.5, 2", 0.6, 0.4, true },
        { "0.5", 0.6, 0.4, true },
        { "0.5", 0.6, 0.7, false },
        // Any other mode never reports.
        { "0.5, 3", 0.4, 0.6, false },
        { "0.5, -1", 0.6, 0.4, false },
        // Further mode arguments are ignored.
        { "0.5, 1, 0", 0.6, 0.4, true },
        { "0.5, 1, 0", 0.4, 0.6, false },
    };

    for (const auto& c : cases)
    {
        OrchestraRun run;
        run.load ("SNames[] fillarray \"other\", \"watched\"\n"
                  "kIndex, kTrigger vorristChanged SNames, "
                      + juce::String (c.arguments) + "\nchnset kIndex, \"index\"\nchnset kTrigger, \"trigger\"");
        setNumber (run, "watched", c.from);
        run.perform (1);
        setNumber (run, "watched", c.to);
        run.perform (1);

        EXPECT_EQ (run.number ("trigger"), c.reported ? 1.0 : 0.0) << c.arguments << ": " << c.from << " to " << c.to;

        if (c.reported)
        {
            EXPECT_EQ (run.number ("index"), 1.0);
        }
    }
}

TEST (VorristChanged, StringChannelsChangeByTheirBytesAndIgnoreThresholds)
{
    OrchestraRun run;
    run.load ("SNames[] fillarray \"n\", \"t\"\nSChanged, kTrigger vorristChanged SNames, 100, 0\n"
              "chnset SChanged, \"changed\"\nchnset kTrigger, \"trigger\"",
              "chnset \"one\", \"t\"\n");

    EXPECT_EQ (run.number ("trigger"), 0.0) << "the first reading of a text only remembers it";

    setText (run, "t", "One");
    run.perform (1);
    EXPECT_EQ (run.text ("changed"), "t");
    EXPECT_EQ (run.number ("trigger"), 1.0);

    setNumber (run, "n", 5);
    run.perform (1);
    EXPECT_EQ (run.number ("trigger"), 0.0) << "5 stays below the threshold 100";
    EXPECT_EQ (run.text ("changed"), "t");
}

TEST (VorristChanged, NamesPastTheRememberedRoomAreNotWatched)
{
    // 1100 names: the watchers keep numbers for the first 1024 and say once
    // that the rest are not watched. A sanitizer build checks that nothing
    // is written past the records.
    OrchestraRun run;
    run.load (namesArray (1100)
              + "kIndex, kTrigger vorristChanged SNames\n"
                "SName, kNamed vorristChanged SNames\n"
                "kValues[], kTriggers[] vorristGetValue SNames\n"
                "STexts[], kTextTriggers[] vorristGetValue SNames\n"
                "chnset kIndex, \"index\"\nchnset kTrigger + kNamed, \"triggers\"\n"
                "chnset kValues[1050], \"value\"\nchnset kTriggers[1050] + kTriggers[1000], \"valueTriggers\"\n"
                "chnset lenarray:k(kValues), \"count\"");
    run.perform (1);

    setNumber (run, "n1050", 2);
    run.perform (1);
    EXPECT_EQ (run.number ("triggers"), 0.0);
    EXPECT_EQ (run.number ("value"), 2.0) << "read, but not compared";
    EXPECT_EQ (run.number ("valueTriggers"), 0.0);
    EXPECT_EQ (run.number ("count"), 1100.0);

    setNumber (run, "n1000", 3);
    run.perform (1);
    EXPECT_EQ (run.number ("index"), 1000.0);
    EXPECT_EQ (run.number ("triggers"), 2.0);
    EXPECT_EQ (run.number ("valueTriggers"), 1.0);

    run.perform (3);
    const auto messages = run.processor->takeCsoundMessages();
    EXPECT_EQ (occurrences (messages, "vorristChanged watches the first 1024 of its 1100 channel names"), 2) << messages;
    EXPECT_EQ (occurrences (messages, "vorristGetValue watches the first 1024 of its 1100 channel names"), 1) << messages;
}
