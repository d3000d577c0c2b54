/*
 * Checks the file helpers: searching a folder, loading a typeface, deriving a document's path and
 * name from a plugin binary, and replacing text. The searches work on a scratch folder that is
 * filled anew for each test, and they hand back their results through arrays and a counter passed
 * in by the caller. The typeface tests run from a missing file over broken ones to an installed
 * font. One test changes the working folder of the whole process and has to put it back before it
 * ends.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "FileUtilities.h"

namespace
{
// A scratch folder holding b.snaps, a.snaps, notes.txt and a folder x.snaps.
struct PresetFolder : TestSupport::ScratchFolder
{
    // b.snaps is written before a.snaps, so creation order differs from the sorted order the tests
    // expect. The folder x.snaps matches the pattern too and must be left out of the results.
    PresetFolder()
    {
        write ("b.snaps", "{}");
        write ("a.snaps", "{}");
        write ("notes.txt", "notes");
        folder.getChildFile ("x.snaps").createDirectory();
    }
};

using TestSupport::fileNames;
} // namespace

TEST (SearchDirectoryForFiles, FindsMatchingFilesSortedAndNamesThem)
{
    PresetFolder presets;
    juce::Array<juce::File> files;
    juce::StringArray names;
    // Starts at a value no search can give, so a counter left untouched is noticed.
    int count = -1;

    FileUtilities::searchDirectoryForFiles (presets.folder.getFullPathName(), "*.snaps", files, names, count, {});

    EXPECT_EQ (fileNames (files), juce::StringArray ({ "a.snaps", "b.snaps" }));
    EXPECT_EQ (names, juce::StringArray ({ "a", "b" }));
    EXPECT_EQ (count, 2);
}

TEST (SearchDirectoryForFiles, EarlierElementsAreSortedInAndNamedAgain)
{
    PresetFolder presets;
    juce::Array<juce::File> files { presets.folder.getChildFile ("aa.other") };
    juce::StringArray names { "old" };
    int count = 0;

    // The arrays are added to, not cleared. The files are sorted together, old and new, and then a
    // name is added for each of them, so "old" stays in front and names ends up with four elements
    // against three files. The count follows the files.
    FileUtilities::searchDirectoryForFiles (presets.folder.getFullPathName(), "*.snaps", files, names, count, {});

    EXPECT_EQ (fileNames (files), juce::StringArray ({ "a.snaps", "aa.other", "b.snaps" }));
    EXPECT_EQ (names, juce::StringArray ({ "old", "a", "aa", "b" }));
    EXPECT_EQ (count, 3);
}

TEST (SearchDirectoryForFiles, RelativeAndEmptyFoldersResolveInTheBaseFolder)
{
    PresetFolder presets;
    const auto parent = presets.folder.getParentDirectory();
    const auto previousWorkingDirectory = juce::File::getCurrentWorkingDirectory();
    // Away from the scratch folder, a relative name can no longer be found by way of the working
    // folder, only through the base that is passed in.
    juce::File::getSpecialLocation (juce::File::userHomeDirectory).setAsCurrentWorkingDirectory();

    struct Case { const char* what; juce::String directory; juce::File base; int expectedCount; };
    const Case cases[] = {
        { "relative folder", presets.folder.getFileName(), parent, 2 },
        { "empty folder", {}, presets.folder, 2 },
        { "absolute folder ignores the base", presets.folder.getFullPathName(), juce::File ("/nonexistent"), 2 },
        { "missing folder", "no-such-folder", parent, 0 },
        { "a file, not a folder", "notes.txt", presets.folder, 0 },
    };

    // The checks in this loop are EXPECTs: an ASSERT would leave the test at once and skip the
    // line that restores the working folder.
    for (const auto& c : cases)
    {
        juce::Array<juce::File> files;
        juce::StringArray names;
        int count = -1;
        FileUtilities::searchDirectoryForFiles (c.directory, "*.snaps", files, names, count, c.base);
        EXPECT_EQ (count, c.expectedCount) << c.what;
        EXPECT_EQ (names.size(), c.expectedCount) << c.what;
    }

    // The working folder belongs to the process, so later tests would inherit the change.
    previousWorkingDirectory.setAsCurrentWorkingDirectory();
}

TEST (GetFontFromFile, MakesATypefaceOnlyFromAnExistingFile)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    EXPECT_EQ (FileUtilities::getFontFromFile (folder.getChildFile ("_vorrist_no_such_font.ttf")), nullptr);
    // A folder exists but is not a file, so a check for mere existence would not be enough.
    EXPECT_EQ (FileUtilities::getFontFromFile (folder), nullptr);

}

TEST (GetFontFromFile, FileWithoutAFontGivesNullAndALogLine)
{

    // A truncated TrueType header is as broken as text.
    const juce::MemoryBlock contents[] = { juce::MemoryBlock ("not a font", 10),
                                           juce::MemoryBlock ("\0\1\0\0\0\0", 6),
                                           juce::MemoryBlock() };

    // The sizes are given with the contents because the header begins with a zero byte, at which a
    // plain C string would end.
    for (const auto& content : contents)
    {
        juce::TemporaryFile junk (".ttf");
        // Creates the file first, so that the empty block is also tested with a file that exists.
        ASSERT_TRUE (junk.getFile().create().wasOk());
        ASSERT_TRUE (junk.getFile().appendData (content.getData(), content.getSize()));

        // A new capture for each content, so exactly one line is expected each time.
        TestSupport::LogCapture log;
        EXPECT_EQ (FileUtilities::getFontFromFile (junk.getFile()), nullptr);
        EXPECT_EQ (log.lines, juce::StringArray ("Could not read a font from " + junk.getFile().getFullPathName()));
    }
}

TEST (GetFontFromFile, ReadsTheFamilyOfATrueTypeFile)
{
    const juce::File font ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    // Fails the test where the font is missing instead of passing over it.
    ASSERT_TRUE (font.existsAsFile()) << "fonts-dejavu-core is not installed";

    const auto typeface = FileUtilities::getFontFromFile (font);
    ASSERT_NE (typeface, nullptr);
    EXPECT_EQ (typeface->getName(), "DejaVu Sans");
}

TEST (DocumentLocator, LooksBesideTheBinarysFolderOrInsideAnLv2Bundle)
{
    struct Case { const char* binary; const char* document; const char* name; };
    // The document takes its name from the binary, not from the bundle. Inside a folder ending in
    // .lv2 a leading "lib" is dropped and the document lies beside the binary; otherwise it lies
    // one folder higher. A folder called just "lv2" is no bundle. The last dot starts an
    // extension, so My.Synth gives "My".
    const Case cases[] = {
        { "/p/Synth.vst3/Contents/x86_64-linux/Synth.so", "/p/Synth.vst3/Contents/Synth.csd", "Synth" },
        { "/p/Synth.lv2/libSynth.so", "/p/Synth.lv2/Synth.csd", "Synth" },
        // A bundle copied or linked under another name: the binary names it.
        { "/p/Synth copy.lv2/libSynth.so", "/p/Synth copy.lv2/Synth.csd", "Synth" },
        { "/p/Other.lv2/libSynth.so", "/p/Other.lv2/Synth.csd", "Synth" },
        { "/p/Other.lv2/Synth.so", "/p/Other.lv2/Synth.csd", "Synth" },
        { "/p/Release/Standalone/Synth", "/p/Release/Synth.csd", "Synth" },
        { "/p/Release/Standalone/My.Synth", "/p/Release/My.csd", "My" },
        { "/p/lv2/Synth.so", "/p/Synth.csd", "Synth" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (FileUtilities::getDocumentForBinary (juce::File (c.binary)).getFullPathName(),
                   juce::String (c.document)) << c.binary;
        EXPECT_EQ (FileUtilities::getPluginName (juce::File (c.binary)), c.name) << c.binary;
    }
}

// One pass over the text gives what the framework's replace gives.
TEST (ReplaceAll, ReplacesAsTheFrameworkDoes)
{
    struct Case
    {
        const char* text;
        const char* target;
        const char* replacement;
    };

    // Matches do not overlap, and inserted text is not searched again: "aaaa" with "aa" for "b"
    // gives "bb", and "aaa" with "a" for "aa" gives six letters and then stops.
    const Case cases[] {
        { "a&b&&c", "&", "&amp;" },
        { "aaaa", "aa", "b" },
        { "aaa", "a", "aa" },
        { "$quote;x$quote;", "$quote;", "\"" },
        { "no match", "zz", "y" },
        { "", "a", "b" },
        { "\xc3\xa9t\xc3\xa9", "\xc3\xa9", "e" },
        { "abc", "abc", "" },
    };

    for (const auto& c : cases)
    {
        const auto text = juce::String::fromUTF8 (c.text);
        const auto target = juce::String::fromUTF8 (c.target);
        const auto replacement = juce::String::fromUTF8 (c.replacement);
        // The framework's own result is the expected value, so no case has to spell one out.
        EXPECT_EQ (FileUtilities::replaceAll (text, target, replacement), text.replace (target, replacement)) << c.text;
    }

    // An empty target leaves the text as it is.
    EXPECT_EQ (FileUtilities::replaceAll ("abc", {}, "x"), "abc");
    EXPECT_EQ (FileUtilities::decodeCodeEscapes ("if (a $lt; b &amp;&amp; $quote;c$quote; $gt; d)"), "if (a < b && \"c\" > d)");
}
