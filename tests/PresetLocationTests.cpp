// Folder macros, where a widget finds its preset file, and the folder
// listings of the file widgets.

#include "TestSupport.h"
#include "FileUtilities.h"
#include "FolderListings.h"
#include "WidgetFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using TestSupport::ScratchFolder;
using Folders = FileUtilities::UserFolders;
using User = FileUtilities::PresetFileUser;

// Made-up absolute paths keep the expected texts the same whatever account runs the tests. The
// members are filled by position, so the order here has to follow the struct's.
const Folders folders { juce::File ("/home/ann"),          juce::File ("/home/ann/Desktop"),
                        juce::File ("/home/ann/Music"),    juce::File ("/home/ann/.config"),
                        juce::File ("/home/ann/Documents"), juce::File ("/home/ann/.local/share") };
} // namespace

// The macro that comes first in the table wins, wherever it stands in the text, and it is replaced
// at each of its occurrences while other macros stay as they are. With both the documents and the
// home macro present, only the home one is expanded; its path brings its own slash, hence
// "a//home/ann". Matching respects case, needs the "#", and asks for no separator after the macro,
// so "samples" ends up glued to "/home/ann".
TEST (FolderMacros, ExpandOnlyTheFirstMacroInTableOrder)
{
    const struct
    {
        const char* text;
        const char* expanded;
    } cases[] {
        { "#USER_HOME_DIRECTORY/presets", "/home/ann/presets" },
        { "#USER_DOCUMENTS_DIRECTORY/a/#USER_HOME_DIRECTORY", "#USER_DOCUMENTS_DIRECTORY/a//home/ann" },
        { "#USER_MUSIC_DIRECTORY:#USER_MUSIC_DIRECTORY", "/home/ann/Music:/home/ann/Music" },
        { "#user_home_directory/x", "#user_home_directory/x" },
        { "USER_HOME_DIRECTORY/x", "USER_HOME_DIRECTORY/x" },
        { "#USER_HOME_DIRECTORYsamples", "/home/annsamples" },
        { "#USER_DESKTOP_DIRECTORY", "/home/ann/Desktop" },
        { "#USER_APPLICATION_DATA_DIRECTORY/x", "/home/ann/.config/x" },
        { "#USER_DOCUMENTS_DIRECTORY/x", "/home/ann/Documents/x" },
        { "samples", "samples" },
        { "", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (FileUtilities::expandDirectoryMacro (c.text, folders), juce::String (c.expanded)) << c.text;
}

// Leaving out the folders argument must give the real home of the account, so the expected text is
// asked from JUCE instead of the fixed paths above.
TEST (FolderMacros, TheCurrentUsersHomeByDefault)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();
    EXPECT_EQ (FileUtilities::expandDirectoryMacro ("#USER_HOME_DIRECTORY/p"), home + "/p");
}

// A combo box takes "*.snaps" and ".snaps" as bare but not a lone "*", which a file button does
// accept. For a list box length decides too: six characters are bare, seven are not, except
// "*.snaps" itself. "äöü.sn" is six characters but nine bytes in UTF-8, so it pins down that
// characters are counted.
TEST (PresetFileLocation, BareFormsDependOnTheWidget)
{
    const struct
    {
        const char* fileType;
        User user;
        bool bare;
    } cases[] {
        { "*.snaps", User::comboBox, true },    { ".snaps", User::comboBox, true },
        { "*", User::comboBox, false },         { "*.SNAPS", User::comboBox, false },
        { "*", User::fileButton, true },        { "*.snaps", User::fileButton, true },
        { "a.snaps", User::fileButton, false }, { "123456", User::listBox, true },
        { "1234567", User::listBox, false },    { "äöü.sn", User::listBox, true },
        { "*.snaps", User::listBox, true },     { "a.snaps", User::listBox, false },
    };

    // The table holds UTF-8 bytes, which the plain juce::String constructor does not decode;
    // fromUTF8 keeps the umlauts single characters.
    for (const auto& c : cases)
        EXPECT_EQ (FileUtilities::isBarePresetFileType (juce::String::fromUTF8 (c.fileType), c.user), c.bare)
            << c.fileType << " " << static_cast<int> (c.user);
}

// A bare type stands for the document's name with ".snaps", another type for a path relative to
// the document's folder. That candidate wins if it is a file, then a file of the same name in the
// user's preset folder. With neither, the candidate path is still the answer, even if a folder
// sits there.
TEST (PresetFileLocation, CandidateBeforeTheUsersPresetFolder)
{
    // What lies on disk before the lookup. candidateIsFolder also puts a real file in the fallback
    // place, so the lookup has something to move on to.
    enum Present
    {
        neither,
        candidate,
        fallback,
        both,
        candidateIsFolder,
        bothFolders
    };

    const struct
    {
        const char* fileType;
        User user;
        Present present;
        // The prefix tells which of the two folders the rest of the path belongs to.
        const char* expected; // "doc/..." or "user/..."
    } cases[] {
        { "*.snaps", User::comboBox, both, "doc/Synth.snaps" },
        { "*.snaps", User::comboBox, fallback, "user/Synth.snaps" },
        { ".snaps", User::comboBox, neither, "doc/Synth.snaps" },
        { "*", User::fileButton, fallback, "user/Synth.snaps" },
        { "*", User::comboBox, neither, "doc/*" },
        { "sub/p.snaps", User::comboBox, both, "doc/sub/p.snaps" },
        { "sub/p.snaps", User::comboBox, fallback, "user/p.snaps" },
        { "sub/p.snaps", User::comboBox, candidateIsFolder, "user/p.snaps" },
        { "sub/p.snaps", User::comboBox, bothFolders, "doc/sub/p.snaps" },
        { "p.sna", User::listBox, fallback, "user/Synth.snaps" },
        { "p.snap", User::listBox, fallback, "user/Synth.snaps" },
        { "p.snaps", User::listBox, fallback, "user/p.snaps" },
    };

    for (const auto& c : cases)
    {
        // A new folder for each case, so that files left by one case cannot satisfy the next.
        const ScratchFolder scratch;
        const auto doc = scratch.folder.getChildFile ("Synth.vst3/Contents");
        const auto document = doc.getChildFile ("Synth.csd");
        auto userFolders = folders;
        // The shared paths are invented, so the data folder is moved to where the test can write
        // the fallback file.
        userFolders.data = scratch.folder.getChildFile ("data");
        const auto user = userFolders.data.getChildFile ("QUELTAudio/Synth");
        doc.createDirectory();

        const auto fileType = juce::String (c.fileType);
        // This only decides where the files are put. The expected column is written out by hand,
        // so a wrong answer here still fails the case.
        const auto bare = FileUtilities::isBarePresetFileType (fileType, c.user);
        const auto inDocFolder = doc.getChildFile (bare ? juce::String ("Synth.snaps") : fileType);
        // The fallback keeps the file name alone: "sub/p.snaps" is looked for as "p.snaps" in the
        // user's folder.
        const auto inUserFolder = user.getChildFile (inDocFolder.getFileName());

        if (c.present == candidate || c.present == both)
            scratch.write (inDocFolder.getRelativePathFrom (scratch.folder), "{}");
        if (c.present == fallback || c.present == both || c.present == candidateIsFolder)
            scratch.write (inUserFolder.getRelativePathFrom (scratch.folder), "{}");
        if (c.present == candidateIsFolder || c.present == bothFolders)
            inDocFolder.createDirectory();
        if (c.present == bothFolders)
            inUserFolder.createDirectory();

        // Files and folders are counted at all depths, so a preset folder made during the lookup
        // would show as well as a new file.
        const auto before = scratch.folder.findChildFiles (juce::File::findFilesAndDirectories, true).size();
        const auto found = FileUtilities::locatePresetFile (fileType, document, c.user, userFolders);
        const auto expected = juce::String (c.expected);
        // Cuts off the prefix, four characters for "doc/" and five for "user/": "user/p.snaps"
        // becomes "p.snaps" in the user's folder.
        const auto expectedFile = expected.startsWith ("doc/") ? doc.getChildFile (expected.substring (4))
                                                               : user.getChildFile (expected.substring (5));

        EXPECT_EQ (found, expectedFile) << c.fileType << " case " << static_cast<int> (c.present);
        EXPECT_EQ (scratch.folder.findChildFiles (juce::File::findFilesAndDirectories, true).size(), before)
            << "nothing created for " << c.fileType;
    }
}

TEST (PresetFileLocation, AbsoluteAndDocumentlessNames)
{
    const ScratchFolder scratch;
    const auto absolute = scratch.write ("elsewhere/x.snaps", "{}");

    // An absolute name comes back unchanged, although it lies outside the document's folder.
    EXPECT_EQ (FileUtilities::locatePresetFile (absolute.getFullPathName(), scratch.folder.getChildFile ("A.csd"),
                                                   User::comboBox, folders),
               absolute);
    // Without a document a relative name must not land in the working folder.
    EXPECT_EQ (FileUtilities::locatePresetFile ("*.snaps", {}, User::comboBox, folders), juce::File());
    EXPECT_EQ (FileUtilities::locatePresetFile ("p.snaps", {}, User::comboBox, folders), juce::File());
}

// Patterns are split at ";" or ",", match whatever the case, and apply to hidden files and folders
// too; an empty pattern lists everything. A sort that respected case would put "Drums.wav" before
// "b.wav".
TEST (FolderListing, DirectEntriesMatchingAnyPatternSortedIgnoringCase)
{
    const ScratchFolder scratch;

    // The last name gives both a folder "deep", which is listed, and a file inside it, which must
    // not be.
    for (const auto* name : { "b.wav", "A.WAV", "c.aif", ".hidden.wav", "notes.txt", "deep/d.wav" })
        scratch.write (name, "x");

    // (getChildFile would take this name for one in a home folder.)
    ASSERT_TRUE (juce::File (scratch.folder.getFullPathName() + "/~tilde.txt").replaceWithText ("x"));

    scratch.folder.getChildFile ("Drums.wav").createDirectory();

    const struct
    {
        const char* patterns;
        juce::StringArray names;
    } cases[] {
        { "*.wav", { ".hidden.wav", "A.WAV", "b.wav", "Drums.wav" } },
        { "*.wav; *.aif", { ".hidden.wav", "A.WAV", "b.wav", "c.aif", "Drums.wav" } },
        { "*.aif,*.txt", { "c.aif", "notes.txt", "~tilde.txt" } },
        { "", { ".hidden.wav", "A.WAV", "b.wav", "c.aif", "deep", "Drums.wav", "notes.txt", "~tilde.txt" } },
        { "*.mp3", {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (TestSupport::fileNames (WidgetFiles::listFolder (scratch.folder, c.patterns)), c.names) << c.patterns;

    // A name that starts with "~" is an entry of the folder, not of the home folder.
    for (const auto& entry : WidgetFiles::listFolder (scratch.folder, "~*"))
        EXPECT_EQ (entry.getParentDirectory(), scratch.folder);

    // A missing folder, a plain file and an empty path each give an empty list.
    EXPECT_TRUE (WidgetFiles::listFolder (scratch.folder.getChildFile ("missing"), "*").isEmpty());
    EXPECT_TRUE (WidgetFiles::listFolder (scratch.folder.getChildFile ("notes.txt"), "*").isEmpty());
    EXPECT_TRUE (WidgetFiles::listFolder ({}, "*").isEmpty());
}

// A folder is read once for many lists of it in one generation, read again
// when it changed, when a new generation starts, or when asked afresh.
TEST (FolderListing, KeptListingsAreReusedUntilTheFolderOrGenerationChanges)
{
    const ScratchFolder scratch;
    scratch.write ("a.wav", "x");
    const auto past = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (5);
    // Has to follow the write, because adding a file changes the folder's own time. The same holds
    // for the later writes.
    ASSERT_TRUE (scratch.folder.setLastModificationTime (past));

    FolderListings listings;
    // With reuse true a kept listing may answer; with false the folder is read whatever is kept.
    const auto names = [&] (bool reuse)
    { return TestSupport::fileNames (listings.list (scratch.folder, "*.wav", reuse).entries); };

    EXPECT_EQ (names (true), juce::StringArray ("a.wav"));
    EXPECT_EQ (names (true), juce::StringArray ("a.wav"));
    EXPECT_EQ (TestSupport::fileNames (listings.list (scratch.folder, "*", true).entries), juce::StringArray ("a.wav"));
    // The second "*.wav" call was answered from the kept listing, and "*" needed a read of its
    // own.
    EXPECT_EQ (listings.getNumReads(), 2) << "one read for each pattern";

    // Changed at a time of its own: read again.
    scratch.write ("b.wav", "x");
    // A whole second's difference still shows on file systems that store coarse times.
    ASSERT_TRUE (scratch.folder.setLastModificationTime (past + juce::RelativeTime::seconds (1)));
    EXPECT_EQ (names (true), juce::StringArray ({ "a.wav", "b.wav" }));
    EXPECT_EQ (listings.getNumReads(), 3);

    // A change the folder's time does not tell shows in the next generation
    // and in a listing asked afresh.
    scratch.write ("c.wav", "x");
    // Puts back the time of the last reading, which hides "c.wav" from the comparison. The next
    // line therefore expects the old two names.
    ASSERT_TRUE (scratch.folder.setLastModificationTime (past + juce::RelativeTime::seconds (1)));
    EXPECT_EQ (names (true), juce::StringArray ({ "a.wav", "b.wav" }));
    EXPECT_EQ (names (false), juce::StringArray ({ "a.wav", "b.wav", "c.wav" }));
    scratch.write ("d.wav", "x");
    ASSERT_TRUE (scratch.folder.setLastModificationTime (past + juce::RelativeTime::seconds (1)));
    listings.startGeneration();
    EXPECT_EQ (names (true), juce::StringArray ({ "a.wav", "b.wav", "c.wav", "d.wav" }));
    // Two reads at the start, one for the new time, one asked afresh and one for the new
    // generation; the outdated answer added none.
    EXPECT_EQ (listings.getNumReads(), 5);

    EXPECT_TRUE (listings.list (scratch.folder.getChildFile ("a.wav"), "*", true).entries.isEmpty());
    EXPECT_TRUE (listings.list (scratch.folder.getChildFile ("missing"), "*", true).entries.isEmpty());
}

// The thread that loads the plug-in and the message thread list folders of
// one instance at the same time.
TEST (FolderListing, ListsFromSeveralThreadsAtOnce)
{
    const ScratchFolder scratch;

    // The folder stays unchanged from here on, so each list must hold exactly 50 entries however
    // the threads interleave.
    for (int i = 0; i < 50; ++i)
        scratch.write ("f" + juce::String (i) + ".wav", "x");

    FolderListings listings;
    std::atomic<int> wrong { 0 };

    const auto lister = [&] (bool reuse)
    {
        for (int i = 0; i < 200; ++i)
        {
            if (listings.list (scratch.folder, "*.wav", reuse).entries.size() != 50)
                ++wrong;

            // True at 0, 50, 100 and 150, so each of the three threads starts four generations
            // while the others may be listing.
            if (i % 50 == 0)
                listings.startGeneration();
        }
    };

    // One thread may reuse listings, the next reads each time, and this thread joins in as a
    // third: 600 lists in all.
    std::thread loading (lister, true);
    std::thread other (lister, false);
    lister (true);
    // Both threads use locals of this test by reference, so they must end before the count is read
    // and the locals go.
    loading.join();
    other.join();
    EXPECT_EQ (wrong.load(), 0);
}
