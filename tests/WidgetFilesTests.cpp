// How widgets find and read the files their lines name: relative names in
// their own document's folder whatever the working folder is, and only
// regular files within the caps.

#include "EditorTestHelpers.h"
#include "SoundTestHelpers.h"
#include "WidgetFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;
using EditorTest::LoadedDocument;
using TestSupport::LogCapture;
using TestSupport::ScratchFolder;

// The documents of these tests hold this one line, so child 0 of the widget tree is the text box.
// Its file item is a bare name, which makes the result depend on the folder it is looked up in.
const juce::String textBoxLine { "textbox bounds(0, 0, 100, 20) file(\"a.txt\")" };

// A missing value becomes "<nothing>", so a failed read differs from an empty file and shows up
// readably when a comparison fails.
juce::String readName (const LoadedDocument& loaded, const juce::ValueTree& tree)
{
    return WidgetFiles::readText (W::getStringProp (tree, ids::file), tree, *loaded.processor).value_or ("<nothing>");
}

// A tree as the orchestra makes one at run time: no document path.
juce::ValueTree treeWithoutDocument (const juce::String& fileName)
{
    juce::ValueTree tree ("widget");
    W::setProperty (tree, ids::name, "made");
    W::setProperty (tree, ids::file, fileName);
    return tree;
}
} // namespace

TEST (WidgetFiles, EachInstanceReadsRelativeNamesInItsOwnDocumentsFolder)
{
    // Both instances run the same line at the same time, and only the contents of their files
    // differ, so the text that comes back tells which folder was used.
    const LoadedDocument first (textBoxLine);
    const LoadedDocument second (textBoxLine);
    first.folder.write ("a.txt", "first");
    second.folder.write ("a.txt", "second");

    // Whatever folder the host or another instance made current.
    const ScratchFolder elsewhere;
    // The working folder gets an a.txt too. A lookup that went through the working folder would
    // then return the wrong words rather than merely fail, and the comparison would name the
    // culprit.
    elsewhere.write ("a.txt", "working folder");
    const TestSupport::ScopedWorkingFolder working (elsewhere.folder);

    for (const auto* loaded : { &first, &second })
    {
        const auto tree = loaded->processor->getWidgetTree().getChild (0);
        ASSERT_EQ (W::getStringProp (tree, ids::file), "a.txt");
        // The expected text is read straight through juce::File, not through WidgetFiles, so the
        // check does not lean on the code it tests.
        const auto own = loaded->folder.folder.getChildFile ("a.txt").loadFileAsString();

        EXPECT_EQ (WidgetFiles::getBaseFolder (tree, *loaded->processor), loaded->folder.folder);
        EXPECT_EQ (readName (*loaded, tree), own);
        EXPECT_EQ (readName (*loaded, treeWithoutDocument ("a.txt")), own) << "the processor's document folder";
        // No sub/b.txt was written. Resolving only joins the name to the folder, and whether the
        // file exists is left to the reading functions.
        EXPECT_EQ (WidgetFiles::resolve ("sub/b.txt", tree, *loaded->processor),
                   loaded->folder.folder.getChildFile ("sub/b.txt"));
    }

    // A full path stands as it is.
    const auto secondFile = second.folder.folder.getChildFile ("a.txt");
    const auto firstTree = first.processor->getWidgetTree().getChild (0);
    // The first instance is given a path into the second one's folder. A full path is not confined
    // to the document's folder, so it must resolve and read there.
    EXPECT_EQ (WidgetFiles::resolve (secondFile.getFullPathName(), firstTree, *first.processor), secondFile);
    EXPECT_EQ (WidgetFiles::readText (secondFile.getFullPathName(), firstTree, *first.processor).value_or (""), "second");

    // No name names no file, and is no error.
    const LogCapture log;
    EXPECT_EQ (WidgetFiles::resolve ("", firstTree, *first.processor), juce::File());
    EXPECT_FALSE (WidgetFiles::readText ("", firstTree, *first.processor).has_value());
    EXPECT_FALSE (WidgetFiles::readPicture ("", firstTree, *first.processor).has_value());
    EXPECT_TRUE (log.lines.isEmpty()) << log.text();
}

// Each file is offered to both the text and the picture reader, because they share the rules on
// file kinds but have different caps.
TEST (WidgetFiles, OnlyRegularFilesWithinTheCapsAreRead)
{
    const LoadedDocument loaded (textBoxLine);
    const auto& folder = loaded.folder.folder;
    const auto tree = loaded.processor->getWidgetTree().getChild (0);

    loaded.folder.write ("small.txt", "small");
    // The helpers return an empty File when they cannot make what was asked. The test stops there,
    // since a missing FIFO would be refused for another reason than the one under test.
    ASSERT_NE (TestSupport::makeFifo (folder.getChildFile ("fifo")), juce::File());
    // The link points to a FIFO, so the check has to judge what a link leads to and not the link
    // itself.
    ASSERT_NE (TestSupport::makeLink (folder.getChildFile ("link to fifo"), "fifo"), juce::File());
    // A sparse file reports its size without that much data being written. One byte over the cap
    // is the smallest size that must be refused.
    ASSERT_NE (TestSupport::makeSparseFile (folder.getChildFile ("big text"), WidgetFiles::textCap + 1), juce::File());
    ASSERT_NE (TestSupport::makeSparseFile (folder.getChildFile ("big picture"), WidgetFiles::pictureCap + 1),
               juce::File());
    folder.getChildFile ("folder").createDirectory();

    // The two flags are separate because one file can pass one cap and fail the other. An empty
    // logged text means that neither read may log a word.
    struct Case
    {
        const char* name;
        bool textRead;
        bool pictureRead;
        const char* logged;
    };

    // "big text" is 16 MB and one byte: too large for text but well within the 64 MB for pictures,
    // so its log line comes from the text read alone. small.txt counts as a picture because
    // readPicture hands over the bytes without decoding them. /dev/zero has no end, so it must be
    // refused before reading starts.
    const Case cases[] {
        { "small.txt", true, true, "" },
        { "fifo", false, false, "not a regular file" },
        { "link to fifo", false, false, "not a regular file" },
        { "/dev/zero", false, false, "not a regular file" },
        { "folder", false, false, "is a folder" },
        { "missing.txt", false, false, "does not exist" },
        { "big text", false, true, "larger than 16 MB" },
        { "big picture", false, false, "larger than 64 MB" },
    };

    for (const auto& c : cases)
    {
        // A fresh capture for each row covers both reads, so a message from an earlier row cannot
        // satisfy this one.
        LogCapture log;
        const auto text = WidgetFiles::readText (c.name, tree, *loaded.processor);
        const auto picture = WidgetFiles::readPicture (c.name, tree, *loaded.processor);

        EXPECT_EQ (text.has_value(), c.textRead) << c.name;
        EXPECT_EQ (picture.has_value(), c.pictureRead) << c.name;

        if (juce::String (c.logged).isEmpty())
        {
            EXPECT_TRUE (log.lines.isEmpty()) << c.name << ": " << log.text();
        }
        else
        {
            EXPECT_TRUE (log.text().contains (c.logged)) << c.name << ": " << log.text();
            EXPECT_TRUE (log.text().contains (W::getStringProp (tree, ids::name))) << "names the widget: " << log.text();
        }
    }

    EXPECT_EQ (WidgetFiles::readText ("small.txt", tree, *loaded.processor).value_or (""), "small");
    // The size shows that the file arrives whole, with its last byte, and is not cut at the text
    // cap.
    EXPECT_EQ (WidgetFiles::readPicture ("big text", tree, *loaded.processor)->getSize(),
               static_cast<size_t> (WidgetFiles::textCap + 1));
}

namespace
{
using SoundTest::writeRampWav;

// A WAV header of two 16-bit channels whose data chunk claims nearly 4 GB,
// followed by only a few samples.
juce::File writeWavClaimingHugeLength (const juce::File& file)
{
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    // All 32 bits set is the largest length the field can hold. JUCE writes these integers in
    // little-endian order, as a WAV file needs them.
    out.writeInt (-1);
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort (2);
    out.writeInt (44100);
    // Bytes per second: a frame is two channels of 2 bytes, so 4 bytes at 44100 frames. The next
    // field repeats the 4 as the frame size, and the two must agree.
    out.writeInt (44100 * 4);
    out.writeShort (4);
    out.writeShort (16);
    out.write ("data", 4);
    // 0xfffffff0 is 4294967280 bytes. At 4 bytes a frame that claims 1073741820 frames, or
    // 2147483640 samples over both channels, while the loop below writes just 64.
    out.writeInt (static_cast<int> (0xfffffff0u));

    for (int i = 0; i < 64; ++i)
        out.writeShort (static_cast<short> (i));

    file.replaceWithData (out.getData(), out.getDataSize());
    return file;
}
} // namespace

TEST (WidgetFiles, SoundsAreReadWholeFromRegularFilesWithinTheCap)
{
    const LoadedDocument loaded (textBoxLine);
    const auto& folder = loaded.folder.folder;
    const auto tree = loaded.processor->getWidgetTree().getChild (0);

    // The ramp climbs by 1/4000 a frame and its second channel starts 0.01 higher, so a swapped
    // channel or a shifted start shows in the samples checked below.
    writeRampWav (folder.getChildFile ("tone.wav"), 2, 1000, 48000.0);

    {
        const LogCapture log;
        const auto sound = WidgetFiles::readSound ("tone.wav", tree, *loaded.processor);
        ASSERT_TRUE (sound.has_value()) << log.text();
        EXPECT_EQ (sound->sampleRate, 48000.0);
        EXPECT_EQ (sound->samples.getNumChannels(), 2);
        EXPECT_EQ (sound->samples.getNumSamples(), 1000);
        EXPECT_NEAR (sound->samples.getSample (0, 0), 0.0f, 1.0e-4f);
        EXPECT_NEAR (sound->samples.getSample (1, 0), 0.01f, 1.0e-4f);
        // The last frame holds 999 / 4000 = 0.24975, which shows that the sound was read to its
        // end.
        EXPECT_NEAR (sound->samples.getSample (0, 999), 999.0f / 4000.0f, 1.0e-4f);
        EXPECT_TRUE (log.lines.isEmpty()) << log.text();
    }

    // The cap counts every channel: 2 × 1000 samples.
    juce::String reason;
    const auto tone = folder.getChildFile ("tone.wav");
    // The cap itself is allowed: 2000 samples pass at a cap of 2000 and fail at 1999. This
    // overload takes a file and hands its reason back through the argument.
    EXPECT_TRUE (WidgetFiles::readSound (tone, reason, 2000).has_value()) << reason;
    EXPECT_FALSE (WidgetFiles::readSound (tone, reason, 1999).has_value());
    EXPECT_TRUE (reason.contains ("more than the 1999 samples")) << reason;

    // A FIFO is refused without waiting for a writer.
    ASSERT_NE (TestSupport::makeFifo (folder.getChildFile ("fifo.wav")), juce::File());
    // Opening a FIFO to read normally blocks until something opens it to write, and here nothing
    // does. The time limit turns such a wait into a failure.
    const TestSupport::CallTimer call;
    {
        const LogCapture log;
        EXPECT_FALSE (WidgetFiles::readSound ("fifo.wav", tree, *loaded.processor).has_value());
        EXPECT_TRUE (log.text().contains ("not a regular file")) << log.text();
    }
    EXPECT_LT (call.waited(), 1.0) << "it took " << call.took() << " s";

    writeWavClaimingHugeLength (folder.getChildFile ("huge.wav"));
    // The same words go under two endings, so the ending .wav alone must not make a file count as
    // a sound.
    loaded.folder.write ("notes.wav", "these are words, not sound");
    loaded.folder.write ("notes.txt", "these are words, not sound");
    folder.getChildFile ("folder.wav").createDirectory();

    struct Case
    {
        const char* name;
        const char* logged;
    };

    // 67108864 is 64 × 1024 × 1024, the cap when none is passed. huge.wav is a tiny file, so it
    // must be refused by the length its header claims, before memory for that many samples is
    // asked for.
    const Case refused[] {
        { "folder.wav", "is a folder" },
        { "missing.wav", "does not exist" },
        { "notes.wav", "not a sound file" },
        { "notes.txt", "not a sound file" },
        { "/dev/zero", "not a regular file" },
        { "huge.wav", "more than the 67108864 samples" },
    };

    for (const auto& c : refused)
    {
        const LogCapture log;
        EXPECT_FALSE (WidgetFiles::readSound (c.name, tree, *loaded.processor).has_value()) << c.name;
        EXPECT_TRUE (log.text().contains (c.logged)) << c.name << ": " << log.text();
        EXPECT_TRUE (log.text().contains (W::getStringProp (tree, ids::name))) << "names the widget: " << log.text();
    }
}
