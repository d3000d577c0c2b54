// The orchestra's own JSON state: vorristWriteStateData, vorristReadStateData,
// vorristSetStateValue and vorristGetStateValue, run through the processor
// and in an engine that has no processor.

#include "OpcodeTestHelpers.h"

using OpcodeTest::BareEngine;
using OpcodeTest::numbersOpcode;
using OpcodeTest::occurrences;
using OpcodeTest::OrchestraRun;
using OpcodeTest::quote;

namespace
{
// Loads body with the processor's state set to state first.
void loadWithState (OrchestraRun& run, const std::string& state, const juce::String& body, const juce::String& extra = {})
{
    // The state is set through this callback, not after load, because the opcodes run at init time
    // during load and would otherwise miss it. The lambda captures state by value, so it doesn't
    // depend on the caller's string.
    run.load (body, extra, [state] (VorristPluginProcessor& processor) { processor.inspect().orchestraStateData().set (state); });
}

std::string stateOf (const OrchestraRun& run)
{
    return run.processor->inspect().orchestraStateData().get();
}

const juce::String eAcute = juce::String::fromUTF8 ("\xc3\xa9");
} // namespace

TEST (VorristWriteStateData, MergesOrReplacesInCompactSortedForm)
{
    struct Case
    {
        const char* state;
        const char* mode;
        juce::String text;
        const char* expected;
        // Null means that the messages must not contain the word error; otherwise they must
        // contain this text.
        const char* report;
    };

    // Its member a is itself an object, to show how deep a merge goes: merging {"a":{"x":1}}
    // leaves a as {"x":1} with y gone, not as {"x":1,"y":5}.
    const char* const object = R"({"a":{"y":5},"c":"s"})";

    // Numbers keep their kind while their spelling is normalized: 1.50 becomes 1.5, 1e2 becomes
    // 100.0, 3.0 keeps its fraction and 2 stays without one. Keys come out sorted, and the escape
    // for é comes out as its UTF-8 bytes.
    const Case cases[] = {
        // Mode 1 merges the top level only, 1.9 truncates to 1; others replace.
        { object, "1", R"({"b":2,"a":{"x":1}})", R"({"a":{"x":1},"b":2,"c":"s"})", nullptr },
        { object, "1.9", R"({"b":2})", R"({"a":{"y":5},"b":2,"c":"s"})", nullptr },
        { object, "0.99", "[1, 2]", "[1,2]", nullptr },
        { object, "0", "[1, 2]", "[1,2]", nullptr },
        { object, "2", "[1, 2]", "[1,2]", nullptr },
        { object, "-1", "[1, 2]", "[1,2]", nullptr },
        { object, "0", R"( { "z" : 1.50, "a" : "\u00e9", "n": 3.0, "w": 1e2 } )",
          "{\"a\":\"\xc3\xa9\",\"n\":3.0,\"w\":100.0,\"z\":1.5}", nullptr },
        // A state that is empty, null or damaged counts as an empty object.
        { "", "1", R"({"b":2})", R"({"b":2})", nullptr },
        { "null", "1", R"({"b":2})", R"({"b":2})", nullptr },
        { "{oops", "1", R"({"b":2})", R"({"b":2})", nullptr },
        // Only objects merge; the state stays.
        { "[1,2]", "1", R"({"b":2})", "[1,2]", "only a JSON object merges" },
        { object, "1", "[3]", object, "only a JSON object merges" },
        { object, "1", "null", object, "only a JSON object merges" },
        // Text that is not JSON changes nothing.
        { object, "0", "", object, "JSON string is empty:\n\n" },
        { object, "0", R"({"a":)", object, "Invalid JSON data:{\"a\":\n\n" },
        { object, "1", R"({"a":1} x)", object, "Invalid JSON data:{\"a\":1} x\n" },
    };

    for (const auto& c : cases)
    {
        // A fresh run for each case, so that neither state nor messages carry over.
        OrchestraRun run;
        loadWithState (run, c.state, "vorristWriteStateData " + juce::String (c.mode) + ", " + quote (c.text));
        const auto messages = run.processor->takeCsoundMessages();

        EXPECT_EQ (stateOf (run), c.expected) << c.mode << " " << c.text;

        if (c.report != nullptr)
            EXPECT_TRUE (messages.contains (c.report)) << c.text << "\n" << messages;
        else
            EXPECT_FALSE (messages.contains ("error")) << c.text << "\n" << messages;
    }

    // An empty text reports twice: it is empty, then it is not JSON.
    OrchestraRun run;
    loadWithState (run, object, "vorristWriteStateData 1, \"\"");
    const auto messages = run.processor->takeCsoundMessages();
    const auto empty = messages.indexOf ("JSON string is empty:");
    EXPECT_GE (empty, 0);
    // The search starts where the first report was found, and indexOf gives -1 when nothing
    // follows, so this checks both that the second report is there and that it comes later. The
    // line break right after the colon shows that no data is quoted.
    EXPECT_GT (messages.indexOf (empty, "Invalid JSON data:\n"), empty) << messages;
    EXPECT_EQ (stateOf (run), object);
}

TEST (VorristStateValues, SettersStoreWhatReadersReadBack)
{
    OrchestraRun run;
    // All of this runs at init time from top to bottom, so the readers see what the setters above
    // them stored in the same pass. SState is read after the last setter and therefore holds all
    // six members.
    loadWithState (run, "",
                   "vorristSetStateValue \"n\", 1\n"
                   "iNumbers[] fillarray 1, 2.5, 3\n"
                   "vorristSetStateValue \"numbers\", iNumbers\n"
                   "vorristSetStateValue \"s\", \"abc\"\n"
                   "vorristSetStateValue \"quote\", \"a\\\"b\"\n"
                   "STexts[] fillarray \"x\", \"y\"\n"
                   "vorristSetStateValue \"texts\", STexts\n"
                   "vorristSetStateValue \"e\", \"" + eAcute + "\"\n"
                   "SState vorristReadStateData\n"
                   "chnset SState, \"state\"\n"
                   "iN vorristGetStateValue \"n\"\n"
                   "chnset iN, \"n\"\n"
                   "iRead[] vorristGetStateValue \"numbers\"\n"
                   "chnset sprintf(\"%g %g %g %d\", iRead[0], iRead[1], iRead[2], lenarray(iRead)), \"numbers\"\n"
                   "SS vorristGetStateValue \"s\"\n"
                   "chnset SS, \"s\"\n"
                   "SQuote vorristGetStateValue \"quote\"\n"
                   "chnset SQuote, \"quote\"\n"
                   "SE vorristGetStateValue \"e\"\n"
                   "chnset SE, \"e\"\n"
                   "SRead[] vorristGetStateValue \"texts\"\n"
                   "chnset joined(SRead), \"texts\"");

    // The members are sorted by key, not kept in the order they were set, and numbers carry a
    // fraction: the 1 set for n is stored as 1.0.
    const auto expected = "{\"e\":\"" + eAcute + "\",\"n\":1.0,\"numbers\":[1.0,2.5,3.0],\"quote\":\"a\\\"b\",\"s\":\"abc\","
                          "\"texts\":[\"x\",\"y\"]}";
    EXPECT_EQ (juce::String::fromUTF8 (stateOf (run).c_str()), expected);
    EXPECT_EQ (run.text ("state"), expected);
    // This works because the setter stored 1.0; the number reader doesn't take a number without a
    // fraction, as the next test shows with five.
    EXPECT_EQ (run.number ("n"), 1.0);
    EXPECT_EQ (run.text ("numbers"), "1 2.5 3 3");
    EXPECT_EQ (run.text ("s"), "\"abc\"") << "a string reads as its JSON text";
    EXPECT_EQ (run.text ("quote"), "\"a\\\"b\"");
    EXPECT_EQ (run.text ("e"), "\"" + eAcute + "\"") << "UTF-8 is kept as it is";
    // joined puts brackets round each element; the quotes inside them belong to the elements' JSON
    // texts.
    EXPECT_EQ (run.text ("texts"), "[\"x\"][\"y\"]");
    EXPECT_FALSE (run.processor->takeCsoundMessages().contains ("Creating new internal state object"))
        << "the processor's state exists before the orchestra runs";
}

TEST (VorristGetStateValue, ReadsOnlyItsOwnKindAndReportsInvalidState)
{
    // Each reader's output starts with a value of its own, to show whether it
    // is written; the readers print what they hold.
    const juce::String readers =
        "iN = 7\niN vorristGetStateValue \"$KEY\"\nchnset iN, \"number\"\n"
        "iA[] fillarray 7, 7\niA vorristGetStateValue \"$KEY\"\nchnset numbers(iA), \"array\"\n"
        "SS = \"before\"\nSS vorristGetStateValue \"$KEY\"\nchnset SS, \"string\"\n"
        "ST[] fillarray \"p\", \"q\"\nST vorristGetStateValue \"$KEY\"\nchnset joined(ST), \"strings\"\n";

    struct Case
    {
        const char* state;
        const char* key;
        // Besides being the expected value, -1 marks the cases whose state isn't valid JSON. The
        // message checks below depend on it, so a case with a valid state must not expect -1.
        double number;
        const char* array;
        const char* string;
        const char* strings;
    };

    const char* const state = R"({"five":5,"f":2.5,"s":"q\"t","arr":[1,2.5,"x",true],"mixed":[1,"a",null,"b"]})";

    // For arr the number array takes the full length of four, with 0 in place of "x" and true. The
    // string array also grows to four but packs its strings at the front: "x" goes to slot 0, the
    // old q stays in slot 1 and the new slots are empty. For mixed, "a" and "b" move from slots 1
    // and 3 to 0 and 1. With a valid state, the string reader empties its output when the member
    // is no string, while the other readers keep theirs when the member isn't of their kind.
    const Case cases[] = {
        { state, "f", 2.5, "7 7", "", "[p][q]" },
        { state, "five", 7, "7 7", "", "[p][q]" }, // a number without fraction is not taken
        { state, "s", 7, "7 7", "\"q\\\"t\"", "[p][q]" },
        { state, "arr", 7, "1 2.5 0 0", "", "[\"x\"][q][][]" }, // slots beyond the strings keep their text
        { state, "mixed", 7, "1 0 0 0", "", "[\"a\"][\"b\"][][]" },
        { state, "missing", 7, "7 7", "", "[p][q]" },
        { "[1,2]", "0", 7, "7 7", "", "[p][q]" }, // no object, no members
        // Nothing stored yet, or a damaged state.
        { "", "f", -1, "-1", "", "[]" },
        { "{oops", "f", -1, "-1", "", "[]" },
    };

    for (const auto& c : cases)
    {
        OrchestraRun run;
        loadWithState (run, c.state, readers.replace ("$KEY", c.key), numbersOpcode);
        const auto messages = run.processor->takeCsoundMessages();
        const auto context = juce::String (c.state) + " " + c.key;

        EXPECT_EQ (run.number ("number"), c.number) << context;
        EXPECT_EQ (run.text ("array"), c.array) << context;
        EXPECT_EQ (run.text ("string"), c.string) << context;
        EXPECT_EQ (run.text ("strings"), c.strings) << context;

        const auto invalid = "Invalid JSON data:" + juce::String (c.state) + "\n";
        EXPECT_EQ (messages.indexOf (invalid) >= 0, c.number == -1) << context << "\n" << messages;
        // The first and last positions differ only if the report occurs at least twice. When it is
        // absent both are -1, so the comparison is false, as the valid states require.
        EXPECT_EQ (messages.indexOf (invalid) != messages.lastIndexOf (invalid), c.number == -1)
            << "the number and string-array readers report, the others do not\n" << messages;
    }
}

TEST (VorristStateValues, EmptyKeysAreReportedAndStillUsed)
{
    OrchestraRun run;
    // The order matters: both readers run before the setter, so the number reader still finds 2.5,
    // which the setter then replaces with 1.0.
    loadWithState (run, R"({"":2.5})",
                   "SS = \"before\"\nSS vorristGetStateValue \"\"\nchnset SS, \"string\"\n"
                   "iN vorristGetStateValue \"\"\nchnset iN, \"number\"\n"
                   "vorristSetStateValue \"\", 1\n");
    const auto messages = run.processor->takeCsoundMessages();

    EXPECT_EQ (run.text ("string"), "before") << "the string reader ignores an empty key";
    EXPECT_EQ (run.number ("number"), 2.5) << "the number reader reports and reads it";
    // contains heeds case, so "JSON key is empty:" can't satisfy the check for "Key is empty";
    // each report is proved on its own.
    EXPECT_TRUE (messages.contains ("Key is empty\n")) << messages;
    EXPECT_TRUE (messages.contains ("JSON key is empty:\n")) << messages;
    EXPECT_EQ (stateOf (run), R"({"":1.0})");
}

TEST (VorristSetStateValue, ControlRateSettersRewriteTheWholeStateEveryPeriod)
{
    OrchestraRun run;
    // The setters get k-rate arguments and so run again in each period; the reader stands after
    // them and gets the value of the same period, not of the one before.
    loadWithState (run, R"({"kept":"x"})",
                   "kCount init 0\nkCount += 1\n"
                   "vorristSetStateValue \"a\", kCount\n"
                   "kValues[] fillarray kCount, kCount * 2\n"
                   "vorristSetStateValue \"b\", kValues\n"
                   "kN vorristGetStateValue \"a\"\nchnset kN, \"a\"");
    // load has already performed some periods. Their number is taken from the channel instead of
    // being assumed, and the expected values are counted from it.
    const auto periods = run.number ("a");
    ASSERT_GE (periods, 1.0);

    run.perform (2);
    // With one period before, the count is 3 after two more, and the state reads
    // {"a":3.0,"b":[3.0,6.0],"kept":"x"}. One decimal place matches how the state writes whole
    // values.
    const auto count = juce::String (periods + 2, 1);
    EXPECT_EQ (stateOf (run), ("{\"a\":" + count + ",\"b\":[" + count + "," + juce::String ((periods + 2) * 2, 1)
                               + "],\"kept\":\"x\"}").toStdString());
    EXPECT_EQ (run.number ("a"), periods + 2);
}

TEST (VorristSetStateValue, StateThatIsNoObjectOrNotUtf8NeverStopsThePerformance)
{
    // Instrument 1 counts the periods the engine performs while instrument 2
    // runs the setter, for two periods.
    const juce::String counter = "kCount chnget \"count\"\nchnset kCount + 1, \"count\"\nschedule 2, 0, 64 / sr";

    struct Case
    {
        const char* state;
        juce::String body;
        std::string expected;
        const char* report;
    };

    // The byte 255 can't occur in UTF-8. The orchestra makes it at run time, so the orchestra's
    // own text stays valid.
    const auto invalidByte = "sprintf(\"%c\", 255)";
    // The UTF-8 bytes of U+FFFD, the replacement character, which takes the place of the invalid
    // byte in keys, values and array elements alike.
    const std::string replacement = "\xef\xbf\xbd";

    const Case cases[] = {
        { "[1,2]", "vorristSetStateValue \"k\", 1", "[1,2]", "the internal state is not a JSON object" },
        { "[1,2]", "vorristSetStateValue \"k\", \"v\"", "[1,2]", "the internal state is not a JSON object" },
        { "{oops", "vorristSetStateValue \"k\", 1", "{oops", "the internal state is not valid JSON" },
        { "", juce::String ("vorristSetStateValue ") + invalidByte + ", 1", "{\"" + replacement + "\":1.0}", nullptr },
        { "", juce::String ("vorristSetStateValue \"k\", ") + invalidByte, "{\"k\":\"" + replacement + "\"}", nullptr },
        { "", juce::String ("SKeys[] fillarray \"a\", ") + invalidByte + "\nvorristSetStateValue \"k\", SKeys",
          "{\"k\":[\"a\",\"" + replacement + "\"]}", nullptr },
    };

    for (const auto& c : cases)
    {
        OrchestraRun run;
        // The counter is the body, as instrument 1, and the case goes in as instrument 2 through
        // the extra code, so the counter doesn't share an instrument with the setter under test.
        loadWithState (run, c.state, counter, "instr 2\n" + c.body + "\nendin\n");
        const auto before = run.number ("count");
        run.perform (3);
        const auto messages = run.processor->takeCsoundMessages();

        EXPECT_EQ (stateOf (run), c.expected) << c.body;
        // The count grows by one in each period performed, so a performance that stopped would
        // leave it below before + 3. Periods performed by load are already in before.
        EXPECT_EQ (run.number ("count"), before + 3) << c.body << messages;

        if (c.report != nullptr)
            EXPECT_TRUE (messages.contains (c.report)) << c.body << "\n" << messages;
        else
            EXPECT_FALSE (messages.contains ("error")) << c.body << "\n" << messages;
    }
}

TEST (VorristStateValues, WithoutAProcessorTheFirstSetterMakesTheState)
{
    BareEngine bare;
    // The first three calls meet no state: reading it whole reports a problem, and the write and
    // the value reader each report an invalid variable. The setter for "a" then makes the state,
    // so the setter for "b" and the second write find it, and that write can merge "c" into it.
    ASSERT_TRUE (bare.start ("SBefore vorristReadStateData\n"
                             "vorristWriteStateData 1, \"{}\"\n"
                             "iBefore = 7\niBefore vorristGetStateValue \"a\"\n"
                             "chnset sprintf(\"%g\", iBefore), \"before\"\n"
                             "vorristSetStateValue \"a\", 1\n"
                             "vorristSetStateValue \"b\", \"x\"\n"
                             "vorristWriteStateData 1, \"{\\\"c\\\": 2.5}\"\n"
                             "SAfter vorristReadStateData\n"
                             "chnset SAfter, \"after\"\n"))
        << bare.messages;

    const auto messages = juce::String::fromUTF8 (bare.messages.c_str());
    EXPECT_EQ (occurrences (messages, "There was a problem reading internal state data\n"), 1) << messages;
    EXPECT_EQ (occurrences (messages, "Internal JSON global var is not valid."), 2) << "the writer and the reader";
    EXPECT_EQ (bare.text ("before"), "7") << "a reader leaves its output as it is";

    const auto created = messages.indexOf ("Creating new internal state object...\n");
    EXPECT_GE (created, 0) << messages;
    EXPECT_EQ (occurrences (messages, "Creating new internal state object..."), 1) << "only the first setter makes it";
    EXPECT_EQ (bare.text ("after"), R"({"a":1.0,"b":"x","c":2.5})");
}

TEST (VorristStateData, JsonNestedTooDeeplyIsRefusedAndThePerformanceGoesOn)
{
    // nested(levels, open, close): open 2^levels times, then close as often
    // (written out recursively, 65,536 levels overflowed the audio thread's
    // stack). Instrument 1 counts the periods; instrument 2 runs the case.
    const juce::String nestedOpcode = R"(
opcode nested, S, iSS
  iLevels, SOpen, SClose xin
  iLevel = 0
  while iLevel < iLevels do
    SOpen strcat SOpen, SOpen
    SClose strcat SClose, SClose
    iLevel += 1
  od
  xout strcat(SOpen, SClose)
endop
)";
    const juce::String counter = "kCount chnget \"count\"\nchnset kCount + 1, \"count\"\nschedule 2, 0, 64 / sr";
    const std::string kept = R"({"kept":1})";
    // Builds in C++ what nested builds in the orchestra, but takes the number of levels itself,
    // not a power of two: deep (2, "[", "]") is [[]], and nested(8, ...) matches deep (256, ...).
    const auto deep = [] (int levels, const std::string& open, const std::string& close)
    {
        return (juce::String::repeatedString (open, levels) + juce::String::repeatedString (close, levels)).toStdString();
    };

    struct Case
    {
        const char* what;
        std::string state;
        juce::String body;
        std::string expected;
        const char* report;
    };

    // nested(16, ...) doubles 16 times to 65,536 levels and nested(8, ...) to 256; one more pair
    // round the latter gives 257. So the deepest nesting taken and the first refused are both
    // covered. The object text has no value at its centre, yet the report expected is the one
    // about depth.
    const Case cases[] = {
        { "arrays 65,536 deep, replacing", kept, "vorristWriteStateData 0, nested(16, \"[\", \"]\")", kept,
          "vorristWriteStateData: the JSON data nests more than 256 levels deep; the internal state is unchanged" },
        { "objects 65,536 deep, merged", kept, "vorristWriteStateData 1, nested(16, \"{\\\"a\\\":\", \"}\")", kept,
          "nests more than 256 levels deep" },
        { "arrays 257 deep", kept, "vorristWriteStateData 0, strcat(\"[\", strcat(nested(8, \"[\", \"]\"), \"]\"))", kept,
          "nests more than 256 levels deep" },
        { "arrays 256 deep", kept, "vorristWriteStateData 0, nested(8, \"[\", \"]\")", deep (256, "[", "]"), nullptr },
        // A state this deep is never taken in (a restore refuses it); set
        // here, it reads as no JSON and is never written out.
        { "a state 65,536 deep, read", deep (65536, "[", "]"), "iValue vorristGetStateValue \"k\"\nchnset iValue, \"value\"",
          deep (65536, "[", "]"), "Invalid JSON data:[[[[" },
        { "a state 65,536 deep, set", deep (65536, "[", "]"), "vorristSetStateValue \"k\", 1", deep (65536, "[", "]"),
          "the internal state is not valid JSON" },
    };

    for (const auto& c : cases)
    {
        OrchestraRun run;
        loadWithState (run, c.state, counter, nestedOpcode + "instr 2\n" + c.body + "\nendin\n");
        const auto before = run.number ("count");
        run.perform (3);
        const auto messages = run.processor->takeCsoundMessages();

        // EXPECT_TRUE instead of EXPECT_EQ, since a failure would otherwise print whole states of
        // up to 131,072 characters; the first 40 are shown. The messages below are cut for the
        // same reason, as they can quote the state.
        EXPECT_TRUE (stateOf (run) == c.expected) << c.what << ": " << stateOf (run).substr (0, 40);
        EXPECT_EQ (run.number ("count"), before + 3) << c.what << messages.substring (0, 2000);

        if (c.report != nullptr)
            EXPECT_TRUE (messages.contains (c.report)) << c.what << "\n" << messages.substring (0, 2000);
        else
            EXPECT_FALSE (messages.contains ("error")) << c.what << "\n" << messages.substring (0, 2000);
    }
}
