// strToFile, fileToStr, vorristFindFiles and vorristCopyFile, run by an
// orchestra whose document folder is not the working folder.

#include "OpcodeTestHelpers.h"

using OpcodeTest::OrchestraRun;
using OpcodeTest::quote;

namespace
{
// The file names of the full paths in a text made by `joined`, sorted
// regardless of case; each
// path must lie in folder.
juce::String namesIn (const juce::String& joined, const juce::File& folder)
{
    // The text is split back into full paths, so folder and name can be checked separately. An
    // empty result leaves the loop with nothing to check and gives an empty string.
    auto paths = OpcodeTest::splitJoined (joined);
    juce::StringArray names;

    for (const auto& path : paths)
    {
        const juce::File file (path);
        // EXPECT rather than ASSERT: gtest's ASSERT macros return without a value and so do not
        // compile in a function that returns a string. A path in the wrong folder is reported and
        // its name is still added, so the caller's comparison shows the whole list as well.
        EXPECT_EQ (file.getParentDirectory(), folder) << path;
        names.add (file.getFileName());
    }

    // Sorting here makes the tests independent of the order in which the file system lists
    // entries. Ignoring case puts x.wav before Y.WAV; a case-sensitive sort would put Y.WAV before
    // b.txt, and the expected lists below would no longer match.
    names.sort (true);
    return names.joinIntoString (" ");
}
} // namespace

TEST (StrToFileAndFileToStr, WriteAndReadInTheDocumentFolder)
{
    OrchestraRun run;
    // The doubled backslash leaves \n for Csound to turn into a line feed. The write has to stand
    // before the read, because the statements run in order and SRead takes its text from the file
    // just made.
    run.load ("iWritten strToFile \"a\\nb\", \"o.txt\"\n"
              "SRead fileToStr \"o.txt\"\n"
              "chnset iWritten, \"written\"\n"
              "chnset SRead, \"read\"");

    EXPECT_EQ (run.number ("written"), 1.0);
    EXPECT_EQ (run.file ("o.txt").loadFileAsString(), "a\nb") << "the text is written as it is";
    // The file holds no final line feed, as the check above shows, so the one at the end of the
    // text comes from the reading side.
    EXPECT_EQ (run.text ("read"), "a\nb\n") << "every line read ends in a line feed";
    EXPECT_FALSE (run.workingFolder.folder.getChildFile ("o.txt").exists()) << "nothing goes to the working folder";
}

TEST (StrToFile, AppendsOnlyWhenTheFlagTruncatesToOne)
{
    struct Case
    {
        // Pasted straight after the file name in the call, so it brings its own comma; a blank one
        // leaves the argument out.
        const char* flag;
        bool exists;
        const char* expected;
    };

    // 1.7 truncates to 1 and appends, turning "old" into "oldnew", while 0, 2 and -1 replace the
    // old text. Appending to a file that does not exist yet creates it, so the flag 1 without an
    // old file gives just "new".
    const Case cases[] = {
        { "", true, "new" },      { ", 0", true, "new" },     { ", 2", true, "new" },
        { ", -1", true, "new" },  { ", 1", true, "oldnew" },  { ", 1.7", true, "oldnew" },
        { ", 1", false, "new" },  { "", false, "new" },
    };

    OrchestraRun run;
    juce::String body;

    // All cases go into one orchestra that is loaded once. The index in the file, variable and
    // channel names keeps them apart: case 4 writes flag4.txt and reports on the channel written4.
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto name = "flag" + juce::String (i) + ".txt";

        // Must happen before run.load, since the old text has to be there when the opcode runs.
        if (cases[i].exists)
            run.write (name, "old");

        body << "iWritten" << juce::String (i) << " strToFile \"new\", \"" << name << "\"" << cases[i].flag << "\n"
             << "chnset iWritten" << juce::String (i) << ", \"written" << juce::String (i) << "\"\n";
    }

    // The folder is never created, so the file cannot be opened. The opcode then reports 0 where a
    // successful write gives 1, and prints a message.
    body << "iUnwritable strToFile \"new\", \"no folder/x.txt\"\nchnset iUnwritable, \"unwritable\"\n";
    run.load (body);

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto name = "flag" + juce::String (i) + ".txt";
        EXPECT_EQ (run.file (name).loadFileAsString(), cases[i].expected) << "flag \"" << cases[i].flag << "\"";
        EXPECT_EQ (run.number (("written" + juce::String (i)).toRawUTF8()), 1.0) << "flag \"" << cases[i].flag << "\"";
    }

    EXPECT_EQ (run.number ("unwritable"), 0.0);
    EXPECT_TRUE (run.processor->takeCsoundMessages().contains ("*** strToFile could not open file for writing ***"));
}

TEST (FileToStr, KeepsTheTextAndStopsTheInstanceOnAMissingFile)
{
    struct Case
    {
        const char* content;
        const char* expected;
    };

    // A carriage return is kept, and a line feed is added only where the last line lacks one:
    // "a\n\n" comes back unchanged, and an empty file gives no line feed at all. The last case has
    // letters of two bytes each, which is why the texts pass through fromUTF8 on both sides.
    const Case cases[] = {
        { "a\r\nb", "a\r\nb\n" },
        { "a\n\n", "a\n\n" },
        { "", "" },
        { "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9\n" },
    };

    OrchestraRun run;
    juce::String body;

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto name = "text" + juce::String (i) + ".txt";
        run.write (name, juce::String::fromUTF8 (cases[i].content));
        body << "SRead" << juce::String (i) << " fileToStr \"" << name << "\"\nchnset SRead" << juce::String (i)
             << ", \"read" << juce::String (i) << "\"\n";
    }

    // This part has to stay at the end of the orchestra: the missing file stops the instance, so
    // any case placed after it would not run. The channel keeps "before" because the second chnset
    // is not reached.
    body << "chnset \"before\", \"missing\"\nSMissing fileToStr \"missing.txt\"\nchnset \"after\", \"missing\"";
    run.load (body);

    for (size_t i = 0; i < std::size (cases); ++i)
        EXPECT_EQ (run.text (("read" + juce::String (i)).toRawUTF8()), juce::String::fromUTF8 (cases[i].expected));

    EXPECT_EQ (run.text ("missing"), "before") << "the instance stops at the missing file";
    EXPECT_TRUE (run.processor->takeCsoundMessages().contains ("fileToStr could not open file for reading"));
}

TEST (VorristFindFiles, ListsEntriesOfTheChosenKindMatchingThePattern)
{
    OrchestraRun run;

    // inner.wav appears in none of the expected lists, which shows that the search does not go
    // down into subfolders. The hidden file and the upper-case extension are there for the listing
    // and the pattern cases.
    for (const auto* name : { "files/x.wav", "files/Y.WAV", "files/b.txt", "files/.hidden", "files/sub/inner.wav",
                              "\xc3\xa9/\xc3\xbc.wav" })
        run.write (juce::String::fromUTF8 (name), "data");

    struct Case
    {
        juce::String arguments;
        // The folder in which each found path must lie, also when the argument itself is an
        // absolute path.
        const char* folder;
        const char* expected;
    };

    // The expected names stand in the order that namesIn produces. An unknown kind such as "other"
    // lists files. Patterns ignore case, so "*.WAV" also finds x.wav, and they may be separated by
    // semicolons or commas: "*.txt,x*" finds b.txt and x.wav. A pattern made only of separators
    // filters nothing, and a missing folder gives no entries.
    const Case cases[] = {
        { "\"files\"", "files", ".hidden b.txt x.wav Y.WAV" },
        { "\"files\", \"files\"", "files", ".hidden b.txt x.wav Y.WAV" },
        { "\"files\", \"other\"", "files", ".hidden b.txt x.wav Y.WAV" },
        { "\"files\", \"directories\"", "files", "sub" },
        { "\"files\", \"filesAndDirectories\"", "files", ".hidden b.txt sub x.wav Y.WAV" },
        { "\"files\", \"directoriesAndFiles\"", "files", ".hidden b.txt sub x.wav Y.WAV" },
        { "\"files\", \"files\", \"*.WAV\"", "files", "x.wav Y.WAV" },
        { "\"files\", \"files\", \"*.txt; *.wav\"", "files", "b.txt x.wav Y.WAV" },
        { "\"files\", \"files\", \"*.txt,x*\"", "files", "b.txt x.wav" },
        { "\"files\", \"directories\", \"s?b\"", "files", "sub" },
        { "\"files\", \"files\", \"*.WAV\", \"\"", "files", ".hidden b.txt x.wav Y.WAV" },
        { "\"files\", \"files\", \" ; \"", "files", ".hidden b.txt x.wav Y.WAV" },
        { "\"missing\"", "missing", "" },
        { quote (run.file ("files").getFullPathName()), "files", ".hidden b.txt x.wav Y.WAV" },
        { juce::String::fromUTF8 ("\"\xc3\xa9\""), "\xc3\xa9", "\xc3\xbc.wav" },
    };

    juce::String body;

    // Each found array is joined into one text so that it can leave the orchestra through a string
    // channel; namesIn takes it apart again.
    for (size_t i = 0; i < std::size (cases); ++i)
        body << "SFound" << juce::String (i) << "[] vorristFindFiles " << cases[i].arguments << "\nchnset joined(SFound"
             << juce::String (i) << "), \"found" << juce::String (i) << "\"\n";

    run.load (body);

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto folder = run.file (juce::String::fromUTF8 (cases[i].folder));
        EXPECT_EQ (namesIn (run.text (("found" + juce::String (i)).toRawUTF8()), folder),
                   juce::String::fromUTF8 (cases[i].expected))
            << cases[i].arguments;
    }
}

TEST (VorristFindFiles, TriggeredFormSearchesOnlyWhenTheTriggerIsOne)
{
    OrchestraRun run;
    run.write ("files/a.wav", "data");
    run.write ("files/b.wav", "data");
    run.load ("kTrigger chnget \"trigger\"\n"
              "SFound[] vorristFindFiles kTrigger, \"files\", \"files\", \"*.wav\"\n"
              "chnset joinedk(SFound), \"found\"");
    const auto folder = run.file ("files");

    // The channel is set before performing, so the orchestra sees the new trigger in that same
    // run. It keeps its value afterwards, until the next call changes it.
    const auto search = [&run] (double trigger)
    {
        run.processor->inspect().engine()->SetControlChannel ("trigger", trigger);
        run.perform (1);
    };

    EXPECT_EQ (run.text ("found"), "") << "trigger 0 at i-time";

    search (1.0);
    EXPECT_EQ (namesIn (run.text ("found"), folder), "a.wav b.wav");

    // With a third file on disk, a search that should not happen would show up as a third name in
    // the checks that follow.
    run.write ("files/c.wav", "data");

    // The trigger is compared as it is, neither truncated nor rounded: 1.5 and 0.999 do not count
    // as 1, unlike the flag of strToFile, where 1.7 does. Without a search the earlier result
    // stays in the array.
    for (const auto trigger : { 0.0, 2.0, 1.5, 0.999 })
    {
        search (trigger);
        EXPECT_EQ (namesIn (run.text ("found"), folder), "a.wav b.wav") << "trigger " << trigger;
    }

    search (1.0);
    EXPECT_EQ (namesIn (run.text ("found"), folder), "a.wav b.wav c.wav");

    // The output shrinks and grows again without stale entries.
    run.file ("files/a.wav").deleteFile();
    run.file ("files/b.wav").deleteFile();
    // The trigger was already 1 in the previous call, so the level counts and no change from 0 to
    // 1 is needed.
    search (1.0);
    EXPECT_EQ (namesIn (run.text ("found"), folder), "c.wav");

    for (const auto* name : { "files/d.wav", "files/e.wav", "files/f.wav" })
        run.write (name, "data");

    // The array goes from three entries to one and now to four, more than it has held before.
    search (1.0);
    EXPECT_EQ (namesIn (run.text ("found"), folder), "c.wav d.wav e.wav f.wav");
}

TEST (VorristCopyFile, CopiesIntoTheCopyFolderAndNeverOntoOrOutsideIt)
{
    OrchestraRun run;
    // With the document one folder down there is a folder above it in which ../outside.wav can
    // lie.
    run.documentPath = "doc/Document.csd";
    run.write ("a.wav", "A");
    run.write ("b.wav", "B");
    run.write ("sub/c.wav", "C");
    run.write ("Existing/a.wav", "old");
    run.write ("NotAFolder", "plain file");
    run.write ("../outside.wav", "O");
    const auto absoluteSource = run.file ("a.wav").getFullPathName();

    // The order matters at the end only: the call without files stops the instance, so it comes
    // last, after the channel "done" has shown that the failing calls before it did not. The
    // absolute folder and "." both name the folder in which a.wav already lies, so these two calls
    // would copy the file onto itself.
    run.load ("vorristCopyFile \"Set.bank\", \"a.wav\"\n"
              "vorristCopyFile \"Plain\", \"a.wav\", \"b.wav\"\n"
              "vorristCopyFile \"Existing\", \"a.wav\"\n"
              "vorristCopyFile \"Absolute\", " + quote (absoluteSource) + "\n"
              "vorristCopyFile " + quote (run.folder().getFullPathName()) + ", " + quote (absoluteSource) + "\n"
              "vorristCopyFile \".\", \"a.wav\"\n"
              "vorristCopyFile \"Up\", \"../outside.wav\"\n"
              "vorristCopyFile \"Missing\", \"nofile.wav\", \"b.wav\"\n"
              "vorristCopyFile \"NotAFolder\", \"a.wav\"\n"
              "vorristCopyFile \"nowhere/Set.bank\", \"a.wav\"\n"
              "vorristCopyFile \"Nested\", \"sub/c.wav\", \"b.wav\"\n"
              "chnset 1, \"done\"\n"
              "vorristCopyFile \"Only\"\n"
              "chnset 1, \"afterOnly\"");
    const auto messages = run.processor->takeCsoundMessages();

    struct Expected
    {
        const char* path;
        const char* content; // nullptr: must not exist
    };

    // Only the file name of a source is used in the target: ../outside.wav arrives as
    // Up/outside.wav and not one level higher. Set.bank keeps its extension as a folder name, so
    // no folder Set may appear. In Missing and Nested the first file fails and b.wav is still
    // copied.
    const Expected files[] = {
        { "Set.bank/a.wav", "A" },        { "Set", nullptr },
        { "Plain/a.wav", "A" },           { "Plain/b.wav", "B" },
        { "Existing/a.wav", "A" },        { "Absolute/a.wav", "A" },
        { "a.wav", "A" },                 { "Up/outside.wav", "O" },
        { "outside.wav", nullptr },       { "../outside.wav", "O" },
        { "Missing/b.wav", "B" },         { "NotAFolder", "plain file" },
        { "nowhere", nullptr },           { "Nested/b.wav", "B" },
        { "Nested/sub", nullptr },        { "Only", nullptr },
    };

    for (const auto& expected : files)
    {
        const auto file = run.file (expected.path);

        if (expected.content == nullptr)
            EXPECT_FALSE (file.exists()) << expected.path;
        else
            EXPECT_EQ (file.loadFileAsString(), expected.content) << expected.path;
    }

    EXPECT_TRUE (messages.contains ("vorristCopyFile will not copy '" + absoluteSource + "' onto itself."));
    EXPECT_TRUE (messages.contains ("vorristCopyFile - Warning: The file '" + run.file ("nofile.wav").getFullPathName()
                                    + "' does not exist."));
    EXPECT_TRUE (messages.contains ("is not a folder; nothing copied."));
    // The searched text ends at "Set" without a closing quote, so it matches whatever the message
    // adds to the path after that.
    EXPECT_TRUE (messages.contains ("vorristCopyFile could not make the folder '" + run.file ("nowhere/Set").getFullPathName()));
    EXPECT_TRUE (messages.contains ("vorristCopyFile could not copy '" + run.file ("sub/c.wav").getFullPathName()));
    EXPECT_TRUE (messages.contains ("Not enough parameters passed to vorristCopyFile.\n"));

    EXPECT_EQ (run.number ("done"), 1.0) << "failed copies do not stop the instance";
    EXPECT_EQ (run.number ("afterOnly"), 0.0) << "a call without files stops it";
}

TEST (VorristCopyFile, CopiesAHundredFilesInOneCall)
{
    OrchestraRun run;
    juce::String call = "vorristCopyFile \"Many\"";

    // Each file holds its own index, so a file copied under another's name would be noticed, not
    // just one that is missing.
    for (int i = 0; i < 100; ++i)
    {
        run.write ("f" + juce::String (i) + ".wav", juce::String (i));
        call << ", \"f" << juce::String (i) << ".wav\"";
    }

    run.load (call);

    for (int i = 0; i < 100; ++i)
        EXPECT_EQ (run.file ("Many/f" + juce::String (i) + ".wav").loadFileAsString(), juce::String (i));
}

TEST (OpcodeReports, ReachCsoundAndTheInstanceLogButNotTheSharedLogger)
{
    const auto orchestra = "iWritten strToFile \"x\", \"no folder/x.txt\"";
    const auto report = "*** strToFile could not open file for writing ***";
    // Made before both runs, so the check at the end of the test covers the reports of each.
    TestSupport::LogCapture sharedLog;

    OrchestraRun withLog;
    const auto logFile = withLog.workingFolder.folder.getChildFile ("instance.log");
    // The callback receives the processor and gives it a logger of its own, which writes to
    // logFile.
    withLog.load (orchestra, {}, [&logFile] (VorristPluginProcessor& processor)
                  { processor.setFileLogger (std::make_unique<juce::FileLogger> (logFile, juce::String())); });

    EXPECT_TRUE (withLog.processor->takeCsoundMessages().contains (report));
    // The processor and its logger are still alive here, so the report has to be on disk already
    // and not only once the logger is destroyed.
    EXPECT_TRUE (logFile.loadFileAsString().contains (report));

    // The same orchestra with no instance log: the report must still reach Csound's messages, and
    // must not turn to the shared logger instead.
    OrchestraRun withoutLog;
    withoutLog.load (orchestra);

    EXPECT_TRUE (withoutLog.processor->takeCsoundMessages().contains (report));
    EXPECT_FALSE (sharedLog.text().contains (report));
}
