// Channel snapshots: vorristChannelStateSave and vorristChannelStateRecall,
// run by an orchestra whose document folder is not the working folder.

#include "OpcodeTestHelpers.h"

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

using OpcodeTest::OrchestraRun;
using OpcodeTest::quote;

namespace
{
// Built with fromUTF8 because the plain char constructor of juce::String takes ASCII only, while
// these two bytes form one character.
const juce::String eAcute = juce::String::fromUTF8 ("\xc3\xa9");

// The names of the files in a folder, hidden ones included.
juce::StringArray fileNamesIn (const juce::File& folder)
{
    // Folders are left out and subfolders are not entered, so a test sees just the files directly
    // in the folder.
    juce::StringArray names;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
        names.add (file.getFileName());

    // The order in which a folder is searched is not fixed, so the names are sorted for
    // comparison. Case counts: "Document.csd" comes before "snap.json".
    names.sort (false);
    return names;
}
} // namespace

TEST (VorristChannelStateSave, WritesUnreservedChannelsSortedAndIndented)
{
    // Run in an engine of their own, which has no channels but these.
    struct Case
    {
        juce::String channels;
        juce::String file; // in the scratch folder, as the orchestra names it
        // UTF-8 bytes of the name to find on disk, which differs from the name in the orchestra
        // where backslashes turn into "/".
        const char* written;
        juce::String expected;
    };

    // The first case sets seven channels and finds three in the file: MOUSE_X, CSOUND_GESTURES,
    // LINUX and Linux are left out. Whole numbers are written with a fraction, 1 as 1.0, because a
    // recall skips numbers without one. In the backslash case the orchestra reads four backslashes
    // as two and two as one, so the channel holds a\\b\c; the pair becomes "/", and the single one
    // is escaped again in JSON.
    const Case cases[] = {
        { "chnset 0.5, \"gain\"\nchnset \"abc\", \"label\"\nchnset 1, \"mode\"\nchnset 3, \"MOUSE_X\"\n"
          "chnset 1, \"CSOUND_GESTURES\"\nchnset 1, \"LINUX\"\nchnset 1, \"Linux\"",
          "snap.json", "snap.json", "{\n    \"gain\": 0.5,\n    \"label\": \"abc\",\n    \"mode\": 1.0\n}\n" },
        // Case matters, and other names of the plug-in's channels are saved.
        { "chnset 2, \"mouse_x\"\nchnset 4, \"KEY_DOWN\"", "snap.json", "snap.json",
          "{\n    \"KEY_DOWN\": 4.0,\n    \"mouse_x\": 2.0\n}\n" },
        // Pairs of backslashes become "/" in texts and in the file name.
        { "chnset \"a\\\\\\\\b\\\\c\", \"path\"", "sub\\\\snap.json", "sub/snap.json", "{\n    \"path\": \"a/b\\\\c\"\n}\n" },
        { {}, "nothing.json", "nothing.json", "null\n" },
        // UTF-8 stays UTF-8 in texts and file names; other bytes are replaced.
        { "chnset \"" + eAcute + "\", \"label\"", eAcute + ".json", "\xc3\xa9.json", "{\n    \"label\": \"" + eAcute + "\"\n}\n" },
        { "chnset 1, sprintf(\"%c\", 255)\nchnset sprintf(\"x%cy\", 255), \"text\"", "bytes.json", "bytes.json",
          juce::String::fromUTF8 ("{\n    \"text\": \"x\xef\xbf\xbdy\",\n    \"\xef\xbf\xbd\": 1.0\n}\n") },
    };

    for (const auto& c : cases)
    {
        // A new folder for each case, so that the count of files below is not upset by the case
        // before.
        TestSupport::ScratchFolder folder;
        // One case saves into this folder, so it has to exist first. As a folder it does not
        // appear in fileNamesIn.
        folder.folder.getChildFile ("sub").createDirectory();
        OpcodeTest::BareEngine bare;
        // The channels are set on the lines before the save, as the snapshot holds what exists
        // when the save runs. The result goes through a channel because that is where the test can
        // read it.
        ASSERT_TRUE (bare.start (c.channels + "\niSaved vorristChannelStateSave "
                                 + quote (folder.folder.getFullPathName() + "/" + c.file) + "\nchnset iSaved, \"saved\""))
            << bare.messages;
        const auto file = folder.folder.getChildFile (juce::String::fromUTF8 (c.written));

        EXPECT_EQ (bare.number ("saved"), 1.0) << c.channels;
        EXPECT_EQ (file.loadFileAsString(), c.expected) << c.channels;
        // The parent is asked for, not the scratch folder itself, since one case writes into
        // "sub".
        EXPECT_EQ (fileNamesIn (file.getParentDirectory()), juce::StringArray (file.getFileName()))
            << "no temporary file is left";
    }
}

TEST (VorristChannelStateSave, TakesNamesWithoutAFullPathInTheDocumentFolder)
{
    OrchestraRun run;
    run.load ("chnset 0.5, \"gain\"\niSaved vorristChannelStateSave \"snap.json\"\nchnset iSaved, \"saved\"");

    EXPECT_EQ (run.number ("saved"), 1.0);
    // Looks for one entry instead of comparing the whole file, as a plug-in's engine can have
    // channels besides those of the test.
    EXPECT_TRUE (run.file ("snap.json").loadFileAsString().contains ("\n    \"gain\": 0.5"));
    // A name resolved against the working folder would leave its file here.
    EXPECT_EQ (fileNamesIn (run.workingFolder.folder).size(), 0);
    EXPECT_EQ (fileNamesIn (run.folder()), juce::StringArray ({ "Document.csd", "snap.json" }));
}

TEST (VorristChannelStateSave, KeepsTheEarlierFileWhenItCannotWriteWhole)
{
    OrchestraRun run;
    // Makes "folder.json" a folder, so that the first save finds a folder where its file should
    // go.
    run.write ("folder.json/inside.txt", "x");
    // A plain file in the place of a parent folder: "not a folder/x.json" can then not be created.
    run.write ("not a folder", "x");
    const auto readOnly = run.write ("read-only.json", "kept");
    // Replacing a file by a rename needs write permission for its folder, not for the file. The
    // mode alone would therefore not keep the file from being replaced, and the save has to
    // respect it.
    ASSERT_EQ (::chmod (readOnly.getFullPathName().toRawUTF8(), 0444), 0);
    const auto big = run.file ("big.json");

    // The first three saves run once, at i-time, while kBig saves again in every period, which the
    // steps below depend on. The text is set in the header, once, so that the test can change it
    // later without the instrument putting it back. Its 64 characters make the snapshot longer
    // than the 16 bytes allowed below.
    run.load ("iFolder vorristChannelStateSave \"folder.json\"\nchnset iFolder, \"folder\"\n"
              "iParent vorristChannelStateSave \"not a folder/x.json\"\nchnset iParent, \"parent\"\n"
              "iReadOnly vorristChannelStateSave \"read-only.json\"\nchnset iReadOnly, \"readOnly\"\n"
              "kBig vorristChannelStateSave \"big.json\"\nchnset kBig, \"big\"",
              "chnset \"" + juce::String::repeatedString ("x", 64) + "\", \"text\"");

    EXPECT_EQ (run.number ("folder"), 0.0);
    EXPECT_EQ (run.number ("parent"), 0.0);
    EXPECT_EQ (run.number ("readOnly"), 0.0);
    EXPECT_EQ (readOnly.loadFileAsString(), "kept") << "a read-only snapshot is never replaced";
    EXPECT_EQ (run.number ("big"), 1.0) << "the control-rate form saved in the first periods";
    const auto saved = big.loadFileAsString();
    // Asserted, since the later comparison with this text proves something only if it is a
    // complete snapshot.
    ASSERT_TRUE (saved.startsWith ("{") && saved.endsWith ("}\n")) << saved;

    // Files may now hold 16 bytes at most: the next save cannot be written
    // whole and must leave the last complete one in place.
    struct rlimit previous {};
    ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &previous), 0);
    // Going beyond the file size limit raises SIGXFSZ, which ends the process by default. Once the
    // signal is ignored, the write fails with an error instead, so this has to come before the
    // limit is set.
    const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    struct rlimit small = previous;
    // Only the soft limit is lowered. The hard one stays, because a process without privileges
    // could not raise it again afterwards.
    small.rlim_cur = 16;
    ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &small), 0);

    // With a changed text, a new snapshot would differ from the saved one, so an overwritten file
    // shows.
    run.processor->inspect().engine()->SetStringChannel ("text", const_cast<char*> ("changed"));
    run.perform (1);

    ::setrlimit (RLIMIT_FSIZE, &previous);
    // The old handler returns only after the limit is lifted; the other way round, a long write in
    // between could end the process. Both are restored before the expectations, whose output may
    // go to a file too.
    std::signal (SIGXFSZ, previousHandler);

    EXPECT_EQ (run.number ("big"), 0.0) << "a save that could not be written reports it";
    EXPECT_EQ (big.loadFileAsString(), saved);
    EXPECT_FALSE (fileNamesIn (run.folder()).joinIntoString ("|").contains (".tmp")) << "no temporary file is left";

    // A failed save must not stop the instance: the same opcode tries again in the next period and
    // succeeds.
    run.perform (1);
    EXPECT_EQ (run.number ("big"), 1.0);
    EXPECT_TRUE (big.loadFileAsString().contains ("\"changed\""));
}

TEST (VorristChannelStateSave, AnEmptyFileNameStopsTheInstance)
{
    OrchestraRun run;
    // The 7 would reach "saved" if the instance carried on with iSaved untouched. "before" shows
    // that the lines ahead of the save did run.
    run.load ("chnset 1, \"before\"\niSaved = 7\niSaved vorristChannelStateSave \"\"\nchnset iSaved, \"saved\"");

    EXPECT_EQ (run.number ("before"), 1.0);
    EXPECT_EQ (run.number ("saved"), 0.0) << "initialisation stops at the save";
    EXPECT_TRUE (run.processor->takeCsoundMessages().contains ("channelSaveState - Filename is empty\n"));
}

TEST (VorristChannelStateRecall, AppliesFloatsAndStringsToTheirOwnKindOfChannel)
{
    OrchestraRun run;
    run.write ("snap.json", juce::String::fromUTF8 (R"({
        "gain": 0.5, "label": "abc", "five": 5, "fiveFloat": 5.0, "fresh": 2.0, "freshText": "new",
        "text": 1.5, "number": "x", "flag": true, "nothing": null, "list": [1.0], "object": {"a": 1.0},
        "CSOUND_GESTURES": 1.0, "LINUX": 0.0, "IS_A_PLUGIN": 0.0, "e": "\u00e9", "é": "direct"
    })"));
    // Decoys in the working folder.
    run.workingFolder.write ("snap.json", R"({"gain": 0.75})");

    // The channels start in the orchestra's header: a string channel set by
    // an instrument would be set again in every period.
    run.load ("iRecalled vorristChannelStateRecall \"snap.json\"\nchnset iRecalled, \"recalled\"",
              "chnset 0.25, \"gain\"\nchnset \"old\", \"label\"\nchnset 7, \"five\"\nchnset 7, \"fiveFloat\"\n"
              "chnset \"text\", \"text\"\nchnset 9, \"number\"\nchnset 3, \"flag\"\nchnset 3, \"nothing\"\n"
              "chnset 3, \"list\"\nchnset 3, \"object\"\nchnset 0, \"CSOUND_GESTURES\"\n");

    // Skipped entries do not count as a failure.
    EXPECT_EQ (run.number ("recalled"), 1.0);
    EXPECT_EQ (run.number ("gain"), 0.5);
    EXPECT_EQ (run.text ("label"), "abc");
    EXPECT_EQ (run.number ("five"), 7.0) << "a number without fraction is skipped";
    EXPECT_EQ (run.number ("fiveFloat"), 5.0);
    EXPECT_EQ (run.number ("fresh"), 2.0) << "a missing channel is made";
    EXPECT_EQ (run.text ("freshText"), "new");
    EXPECT_EQ (run.text ("text"), "text") << "a number never reaches a string channel";
    EXPECT_EQ (run.number ("number"), 9.0) << "a string never reaches a control channel";

    for (const auto* skipped : { "flag", "nothing", "list", "object" })
        EXPECT_EQ (run.number (skipped), 3.0) << skipped;

    EXPECT_EQ (run.number ("CSOUND_GESTURES"), 0.0) << "reserved channels are the plug-in's own";
    // The snapshot holds 0.0 for this channel and the next, so a 1 means that the recall left them
    // alone.
    EXPECT_EQ (run.number ("LINUX"), 1.0);
    EXPECT_EQ (run.number ("IS_A_PLUGIN"), 1.0);
    EXPECT_EQ (run.text ("e"), eAcute);
    EXPECT_EQ (run.text (eAcute.toRawUTF8()), "direct");
}

TEST (VorristChannelStateRecall, RestoresWhatWasSavedInEveryForm)
{
    // Instrument 1 saves at i-time; the test changes the channels and starts
    // instrument 2, which recalls. The control-rate forms recall again in
    // every period.
    struct Case
    {
        juce::String recall;
        // Expected after the recall: 0.5 is the saved value, 0.1 the one the test set in between.
        double gain;
        bool everyPeriod;
    };

    // The last form names "gain" in an array, which keeps that channel at 0.1 while "label" and
    // "mode" are still recalled.
    const Case cases[] = {
        { "iRecalled vorristChannelStateRecall \"snap.json\"\nchnset iRecalled, \"recalled\"", 0.5, false },
        { "kRecalled vorristChannelStateRecall \"snap.json\"\nchnset kRecalled, \"recalled\"", 0.5, true },
        { "kRecalled vorristChannelStateRecall \"snap.json\", 1\nchnset kRecalled, \"recalled\"", 0.5, true },
        { "SKeep[] fillarray \"gain\"\nkRecalled vorristChannelStateRecall \"snap.json\", SKeep\n"
          "chnset kRecalled, \"recalled\"", 0.1, true },
    };

    for (const auto& c : cases)
    {
        OrchestraRun run;
        run.load ("iSaved vorristChannelStateSave \"snap.json\"",
                  "chnset 0.5, \"gain\"\nchnset \"abc\", \"label\"\nchnset 1, \"mode\"\ninstr 2\n" + c.recall + "\nendin\n");
        auto& csound = *run.processor->inspect().engine();

        // Loading has already run the save, so these values are not in the snapshot.
        csound.SetControlChannel ("gain", 0.1);
        csound.SetStringChannel ("label", const_cast<char*> ("changed"));
        csound.SetControlChannel ("mode", 2.0);
        // Starts instrument 2 at once for one second, far longer than the periods performed here,
        // so the control-rate forms are still running at the last check.
        csound.InputMessage ("i 2 0 1");
        run.perform (2);

        EXPECT_EQ (run.number ("recalled"), 1.0) << c.recall;
        EXPECT_EQ (run.number ("gain"), c.gain) << c.recall;
        EXPECT_EQ (run.text ("label"), "abc") << c.recall;
        EXPECT_EQ (run.number ("mode"), 1.0) << c.recall;

        csound.SetControlChannel ("mode", 5.0);
        run.perform (1);
        // An i-time recall has done its work and leaves the 5; a control-rate one puts back the
        // saved 1.
        EXPECT_EQ (run.number ("mode"), c.everyPeriod ? 1.0 : 5.0) << c.recall;
    }
}

TEST (VorristChannelStateRecall, ReportsFilesItCannotUseAndChangesNothing)
{
    // An i-time recall that reports stops its instance before it performs; a
    // control-rate one stops it at once, before its output reaches "recalled".
    struct Case
    {
        juce::String recall;
        juce::String report; // none when empty
        // The channel and the variable both start at 7, so 7 means that the recall delivered no
        // result. A 0 or 1 is the result it did deliver.
        double recalled;
        bool performs;
    };

    // Matched to the letter, so this text has to change together with the opcode's message.
    const auto unableToOpen = [] (const char* name)
    {
        return "Unable to open file:\n" + juce::String (name) + "\nPlease make sure you have the correct filenanme and extension\n";
    };

    // An empty name is reported, but the instance goes on, unlike with the save. Valid JSON that
    // is no object holds nothing to recall and counts as a success; the object inside the array is
    // not searched, so its 0.9 stays out of "gain".
    const Case cases[] = {
        { "iRecalled vorristChannelStateRecall \"missing.json\"", unableToOpen ("missing.json"), 0, false },
        { "kRecalled vorristChannelStateRecall \"missing.json\"", unableToOpen ("missing.json"), 7, false },
        { "iRecalled vorristChannelStateRecall \"folder\"", unableToOpen ("folder"), 0, false },
        { "iRecalled vorristChannelStateRecall \"bad.json\"", "Found invalid JSON data in bad.json", 7, false },
        { "kRecalled vorristChannelStateRecall \"bad.json\"", "Found invalid JSON data in bad.json\n", 7, false },
        { "iRecalled vorristChannelStateRecall \"deep.json\"",
          "deep.json is not recalled: its JSON data nests more than 256 levels deep", 7, false },
        { "iRecalled vorristChannelStateRecall \"\"", "vorristChannelStateRecall - Filename is empty\n", 0, true },
        { "iRecalled vorristChannelStateRecall \"null.json\"", {}, 1, true },
        { "kRecalled vorristChannelStateRecall \"array.json\"", {}, 1, true },
    };

    for (const auto& c : cases)
    {
        OrchestraRun run;
        // "gain" stands before the break, so values applied while still reading would show up as
        // 0.9.
        run.write ("bad.json", R"({"gain": 0.9,)");
        run.write ("null.json", "null\n");
        run.write ("array.json", R"([{"gain": 0.9}])");
        run.write ("deep.json", "{\"gain\": 0.9, \"deep\": " + juce::String::repeatedString ("[", 65536)
                                    + juce::String::repeatedString ("]", 65536) + "}");
        run.write ("folder/x", "x");

        // Takes "iRecalled" or "kRecalled" from the start of the line, so that the same orchestra
        // text serves both rates.
        const auto variable = c.recall.upToFirstOccurrenceOf (" ", false, false);
        // The counter grows by one in each period the instance performs, which tells a stopped
        // instance from a running one.
        run.load (variable + " init 7\n" + c.recall + "\nchnset " + variable + ", \"recalled\"\n"
                      "kCount chnget \"count\"\nchnset kCount + 1, \"count\"",
                  "chnset 0.25, \"gain\"\nchnset 7, \"recalled\"");
        // Read after loading, as periods may have run by then; only growth from here on counts.
        const auto before = run.number ("count");
        run.perform (2);
        const auto messages = run.processor->takeCsoundMessages();

        EXPECT_EQ (run.number ("gain"), 0.25) << c.recall;
        EXPECT_EQ (run.number ("recalled"), c.recalled) << c.recall;
        EXPECT_EQ (run.number ("count") > before, c.performs) << c.recall << "\n" << messages;

        if (c.report.isNotEmpty())
            EXPECT_TRUE (messages.contains (c.report)) << c.recall << "\n" << messages;
        else
            EXPECT_FALSE (messages.contains ("error")) << c.recall << "\n" << messages;

        // An empty name must not be reported a second time as a file that cannot be opened.
        if (c.recall.contains ("\"\""))
        {
            EXPECT_FALSE (messages.contains ("Unable to open file")) << messages;
        }
    }
}
