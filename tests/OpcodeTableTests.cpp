// The opcode table as an orchestra sees it: the names and type strings the
// engine knows, and calls with as many arguments as the engine accepts.

#include "OpcodeTestHelpers.h"

#include "OpcodeSupport.h"

#include <map>
#include <set>
#include <tuple>

using OpcodeTest::OrchestraRun;

// Checks the opcode table from the engine's side, in two ways. The first test asks a loaded engine
// for its opcode list and compares the rows under the plug-in's names with a written-out copy of
// the table, so a changed, lost or added overload fails. The second test compiles and runs
// variadic calls filled to the engine's input limit, each in a run of its own, then checks that
// one input more does not compile. A change to the table's names or type strings therefore has to
// be made in the expected rows here too.
TEST (OpcodeTable, TheEngineKnowsEveryNameAndTypePair)
{
    // (name, outputs, inputs) of the 67 rows.
    const std::multiset<std::tuple<std::string, std::string, std::string>> expected {
        { "strToFile", "i", "SSO" },                 { "fileToStr", "S", "S" },
        { "vorristChannelStateSave", "i", "S" },     { "vorristChannelStateSave", "k", "S" },
        { "vorristChannelStateRecall", "i", "S" },   { "vorristChannelStateRecall", "k", "SO" },
        { "vorristChannelStateRecall", "k", "SS[]" }, { "strToArray", "S[]", "SS" },
        { "strRemove", "S", "SSo" },                 { "vorristWriteStateData", "", "iS" },
        { "vorristReadStateData", "S", "" },         { "vorristGetStateValue", "i", "S" },
        { "vorristGetStateValue", "k", "S" },        { "vorristGetStateValue", "k[]", "S" },
        { "vorristGetStateValue", "i[]", "S" },      { "vorristGetStateValue", "S", "S" },
        { "vorristGetStateValue", "S[]", "S" },      { "vorristSetStateValue", "", "Sk" },
        { "vorristSetStateValue", "", "Si" },        { "vorristSetStateValue", "", "Si[]" },
        { "vorristSetStateValue", "", "Sk[]" },      { "vorristSetStateValue", "", "SS" },
        { "vorristSetStateValue", "", "SS" },        { "vorristSetStateValue", "", "SS[]" },
        { "vorristSetStateValue", "", "SS[]" },      { "vorristSet", "", "SW" },
        { "vorristSet", "", "SSN" },                 { "vorristSet", "", "kSS" },
        { "vorristSet", "", "kSSM" },                { "vorristSet", "", "kSSk[]" },
        { "vorristSet", "", "kSW" },                 { "vorristSetValue", "", "Si" },
        { "vorristSetValue", "", "SkP" },            { "vorristSetValue", "", "SS" },
        { "vorristSetValue", "", "SSk" },            { "vorristGetValue", "k", "S" },
        { "vorristGetValue", "k[]", "S[]" },         { "vorristGetValue", "i", "S" },
        { "vorristGetValue", "kk", "S" },            { "vorristGetValue", "k[]k[]", "S[]" },
        { "vorristGetValue", "S", "S" },             { "vorristGetValue", "S[]", "S[]" },
        { "vorristGetValue", "Sk", "S" },            { "vorristGetValue", "S[]k[]", "S[]" },
        { "vorristGet", "k[]", "SS" },               { "vorristGet", "i[]", "SS" },
        { "vorristChanged", "Sk", "S[]" },           { "vorristChanged", "kk", "S[]" },
        { "vorristChanged", "kk", "S[]kM" },         { "vorristChanged", "Sk", "S[]kM" },
        { "vorristGet", "S[]", "SS" },               { "vorristGet", "k", "SS" },
        { "vorristGet", "i", "SS" },                 { "vorristGet", "S", "SS" },
        { "vorristGet", "Sk", "S" },                 { "vorristGet", "S", "S" },
        { "vorristGet", "kk", "S" },                 { "vorristGet", "k", "S" },
        { "vorristCreate", "", "SS" },               { "vorristCopyFile", "", "SW" },
        { "vorristFindFiles", "S[]", "SW" },         { "vorristFindFiles", "S[]", "kSW" },
        { "vorristGetFilename", "S", "S" },          { "vorristGetFilePath", "S", "S" },
        { "vorristGetFileExtension", "S", "S" },     { "vorristGetFileNoExtension", "S", "S" },
        { "vorristGetWidgetChannels", "S[]", "W" },
    };

    // Several rows share a name, so the 67 rows come down to 23 names. These pick the plug-in's
    // rows out of everything else the engine lists.
    std::set<std::string> names;

    for (const auto& row : expected)
        names.insert (std::get<0> (row));

    OrchestraRun run;
    run.load ({});
    auto* const engine = run.processor->inspect().engine()->GetCsound();

    // The engine allocates the list and fills in this pointer. It has to go back through
    // csoundDisposeOpcodeList with the same engine.
    opcodeListEntry* list = nullptr;
    const auto count = csoundNewOpcodeList (engine, &list);
    ASSERT_GT (count, 0);

    // A multiset, because vorristSetStateValue has two rows with inputs "SS" and two with "SS[]".
    // A plain set would merge each pair and leave 65 rows, hiding a lost duplicate.
    std::multiset<std::tuple<std::string, std::string, std::string>> registered;

    for (int i = 0; i < count; ++i)
    {
        // A type string may be a null pointer, which std::string cannot be built from, so null is
        // read as no types.
        const auto* const outputs = list[i].outypes != nullptr ? list[i].outypes : "";
        const auto* const inputs = list[i].intypes != nullptr ? list[i].intypes : "";

        // Outputs given as the text "(null)" count as none, like a null pointer. The filter goes
        // by name alone, so an unexpected overload of a listed name gets in and breaks the
        // comparison.
        if (names.count (list[i].opname) != 0)
            registered.insert ({ list[i].opname, std::string (outputs) == "(null)" ? "" : outputs, inputs });
    }

    // The tuples hold their own copies of the strings, so the comparison below does not depend on
    // the list.
    csoundDisposeOpcodeList (engine, list);

    // The two sizes guard the expected rows themselves: a row deleted by mistake from both the
    // table and this test would still be noticed.
    EXPECT_EQ (names.size(), 23u);
    EXPECT_EQ (expected.size(), 67u);
    EXPECT_EQ (registered, expected);
}

TEST (OpcodeTable, VariadicCallsAtTheEnginesLimitStayInsideTheirRecords)
{
    // The engine accepts up to 1998 inputs and writes a pointer for each into
    // the record before the opcode runs. Each call ends its instrument, so a
    // record too small would be overrun past its allocation.
    constexpr int maxInputs = VARGMAX - 1;

    // For a count of 2 this gives "s0" and "s1", quotes included, with a comma and a line break
    // between them. The breaks keep nearly two thousand arguments from forming one huge source
    // line.
    const auto strings = [] (int count)
    {
        juce::StringArray items;

        for (int i = 0; i < count; ++i)
            items.add ("\"s" + juce::String (i) + "\"");

        return items.joinIntoString (",\n");
    };

    // The same layout with bare numbers: a count of 3 gives 0, 1 and 2.
    const auto numbers = [] (int count)
    {
        juce::StringArray items;

        for (int i = 0; i < count; ++i)
            items.add (juce::String (i));

        return items.joinIntoString (",\n");
    };

    struct Case
    {
        juce::String call;
        juce::String expectedReport;
    };

    // Each generated list is shortened by the arguments written before it, so every call has
    // exactly maxInputs inputs. For example, vorristSet 1, "c", "i" has three fixed ones and takes
    // 1998 - 3 = 1995 numbers. An argument added to a call must be taken off its list, or the call
    // goes over the limit and no longer compiles.
    const Case cases[] = {
        { "vorristSet \"c\", " + strings (maxInputs - 1), "" },
        { "vorristSet \"c\", \"i\", " + numbers (maxInputs - 2), "" },
        { "vorristSet 1, \"c\", \"i\", " + numbers (maxInputs - 3), "" },
        { "vorristSet 1, \"c\", " + strings (maxInputs - 2), "" },
        { "SNames[] init 1\nkIndex, kTrigger vorristChanged SNames, 0.5, " + numbers (maxInputs - 2), "" },
        { "SNames[] init 1\nSChanged, kTrigger vorristChanged SNames, 0.5, " + numbers (maxInputs - 2), "" },
        { "SChannels[] vorristGetWidgetChannels " + strings (maxInputs), "" },
        { "SFound[] vorristFindFiles \"f\", " + strings (maxInputs - 1), "" },
        { "SFound[] vorristFindFiles 1, \"f\", " + strings (maxInputs - 2), "" },
        { "vorristCopyFile \"copies\", " + strings (maxInputs - 1), "vorristCopyFile - Warning" },
    };

    for (const auto& c : cases)
    {
        // A fresh run for each case keeps one call's messages, and any damage to its engine, out
        // of the next.
        OrchestraRun run;
        run.load (c.call + "\nchnset 1, \"done\"");
        // Loading has already run one control period. This runs another, so opcodes working at
        // control rate are called again after their first pass.
        run.perform (1);
        const auto messages = run.processor->takeCsoundMessages();

        // The calls are thousands of characters long, so a failure prints just the start of the
        // call and of the messages.
        EXPECT_TRUE (messages.contains (c.expectedReport)) << c.call.substring (0, 60) << "\n" << messages.substring (0, 2000);
        EXPECT_FALSE (messages.contains ("error:")) << c.call.substring (0, 60) << "\n" << messages.substring (0, 2000);
    }

    // One more input is refused when the orchestra is compiled.
    OrchestraRun run;
    // Must be set before load(), which otherwise reports the expected compile error as a test
    // failure.
    run.mustCompile = false;
    // This opcode has no fixed arguments, so the list alone makes 1999 inputs.
    run.load ("SChannels[] vorristGetWidgetChannels " + strings (maxInputs + 1));
    EXPECT_NE (run.processor->inspect().compileResult(), 0);
}
