/*
 * Loads documents through a real processor and checks what each load leaves behind: the widget
 * tree, the compile result, suspension, the merged copy on disk and, towards the end, the sound.
 * The tests typically write a document into a scratch folder, make a processor for it, call
 * createCsound with true for the first load, and then change the file and reload through
 * reloadIfDocumentChanged or the timer. Tests that only concern widgets use an orchestra that
 * fails to compile, since the tree is built all the same. The audio tests need a working one and
 * must call prepareToPlay before running blocks.
 */
#include "LoadingTestHelpers.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

using namespace LoadingTest;
namespace ids = VorristIdentifierIds;

namespace
{
// An orchestra that no engine compiles.
const juce::String brokenInstrument { "instr 1\n  this is not an opcode\nendin" };

// Rewrites a document with a modification time one minute later than before.
void rewrite (const juce::File& document, const juce::String& text)
{
    // Read before the write, which sets a new time of its own. Moving it on by a whole minute
    // makes the change visible even when load and rewrite fall within one step of the file
    // system's clock.
    const auto before = document.getLastModificationTime();
    document.replaceWithText (text);
    document.setLastModificationTime (before + juce::RelativeTime::minutes (1));
}

int permissionsOf (const juce::File& file)
{
    // The mask drops the file type bits, leaving modes such as 0700. A failed stat gives -1, which
    // equals no mode. A symbolic link is followed, so the result would be its target's mode.
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? static_cast<int> (info.st_mode & 0777) : -1;
}

juce::String importingDocument (const juce::String& widgetLine)
{
    // No test writes parts.txt: naming an import is enough to make the processor compile a merged
    // copy. The escapes in the orchestra should come out there as prints "a<b> & c".
    return makeDocument ("form size(300, 200) import(\"parts.txt\") autoUpdate()\n" + widgetLine,
                         "instr 1\n  prints $quote;a$lt;b$gt; &amp; c$quote;\nendin");
}
} // namespace

TEST (DocumentLoading, AMissingDocumentOrAFolderChangesNothing)
{
    ScratchFolder folder;
    LogCapture log;

    const auto document = folder.write ("Kept.csd", makeDocument ("rslider channel(\"kept\")", brokenInstrument));
    auto processor = makeProcessor (document);
    processor->createCsound (document, true);

    // The baseline is taken after the good load, whose failed compile may itself write to the log.
    const auto before = describeWidgets (processor->getWidgetTree());
    const auto modified = processor->inspect().csdLastModified();
    const auto lines = log.lines.size();

    // An existing folder, a file that is not there and an empty path: none of them may clear the
    // loaded tree, change the watched file or add a log line.
    for (const auto& target : { folder.folder, folder.folder.getChildFile ("Gone.csd"), juce::File() })
    {
        processor->createCsound (target, false);

        EXPECT_EQ (describeWidgets (processor->getWidgetTree()), before) << target.getFullPathName();
        EXPECT_EQ (processor->inspect().currentCsdFile(), document);
        EXPECT_EQ (processor->inspect().csdLastModified(), modified);
    }

    EXPECT_EQ (log.lines.size(), lines);
}

TEST (DocumentLoading, AFailedCompileSuspendsButTheLoadIsKept)
{
    ScratchFolder folder;
    LogCapture quiet;

    const auto document = folder.write ("Broken.csd", makeDocument ("form size(300, 200)\nrslider channel(\"gain\")",
                                                                   brokenInstrument));
    // juce::Time counts months from 0, so 3 is April. The comparison below reads the time back
    // from the file instead of repeating this one, as the file may not keep the milliseconds.
    document.setLastModificationTime (juce::Time (2021, 3, 4, 5, 6, 7, 890));

    auto processor = makeProcessor (document);
    // A processor that has loaded nothing is not suspended, so the suspension seen after the load
    // comes from the failed compile.
    EXPECT_FALSE (processor->isSuspended());

    processor->createCsound (document, true);

    EXPECT_NE (processor->inspect().compileResult(), 0);
    EXPECT_TRUE (processor->isSuspended());
    // The tree is filled although the orchestra failed, so an editor can still show the widgets.
    EXPECT_EQ (namesOfChildren (processor->getWidgetTree()), juce::StringArray ({ "form", "gain" }));
    EXPECT_EQ (processor->inspect().currentCsdFile(), document);
    EXPECT_EQ (processor->inspect().csdLastModified(), document.getLastModificationTime().toMilliseconds());
    // The stored number gives the year 2021 only if it counts milliseconds since 1970.
    EXPECT_EQ (juce::Time (processor->inspect().csdLastModified()).getYear(), 2021);

    // Host parameters come with the first load only.
    processor->createCsound (document, false);
    // One slider makes one parameter. Had the second load, called with false, added its own, both
    // counts would be 2.
    EXPECT_EQ (processor->inspect().vorristParameters().size(), 1);
    EXPECT_EQ (processor->getParameters().size(), 1);
}

TEST (DocumentLoading, EachLoadStartsWithoutTheLastLoadsPlants)
{
    ScratchFolder folder;
    LogCapture quiet;

    const auto document = folder.write ("Fresh.csd", makeDocument ("label channel(\"one\")\nknob channel(\"k\")\nlabel channel(\"two\")",
                                                                  brokenInstrument));
    auto processor = makeProcessor (document);
    // Leftovers as an earlier load might leave them: a plant with the same name as the knob line,
    // and a shifted line count. Both must be gone before the widget lines are read.
    processor->inspect().importedPlants().add ({ "", "knob", "", { "image", "}" } });
    processor->inspect().lineNumberOffset() = 7;

    for (int load = 0; load < 2; ++load)
    {
        processor->createCsound (document, load == 0);

        EXPECT_TRUE (processor->inspect().importedPlants().isEmpty());
        // The last field rises 1.0, 2.0, 3.0 with the lines. An offset of 7 carried over, or a
        // count that continued from the first load, would show here.
        EXPECT_EQ (describeWidgets (processor->getWidgetTree()), juce::StringArray ({ "one|one||0|1.0", "k|k||0|2.0", "two|two||0|3.0" }));
    }
}

TEST (DocumentLoading, AnImportingDocumentCompilesAPrivateMergedCopyAndIsStillWatched)
{
    ScratchFolder folder;
    LogCapture quiet;

    const auto document = folder.write ("Merged.csd", importingDocument ("rslider channel(\"first\")"));
    auto processor = makeProcessor (document);
    processor->createCsound (document, true);

    const auto merged = processor->inspect().temporaryDocument().getFile();
    ASSERT_TRUE (merged.existsAsFile());
    // Only the end of the name is compared, because the part before it differs from one processor
    // to the next.
    EXPECT_TRUE (merged.getFileName().endsWith ("Merged_temp.csd"));
    EXPECT_EQ (merged.getParentDirectory().getFileName(), "vorrist-" + juce::String (static_cast<juce::int64> (::geteuid())));
    EXPECT_EQ (permissionsOf (merged.getParentDirectory()), 0700);

    // Loaded as raw bytes so that the line endings are checked exactly as they lie on disk.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (merged.loadFileAsData (bytes));
    const auto text = bytes.toString();
    EXPECT_TRUE (text.contains ("<Vorrist>\r\nform size(300, 200)"));
    // Once every CR LF pair is taken out, a newline that remains must have been written without
    // its carriage return.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    EXPECT_TRUE (text.contains ("prints \"a<b> & c\""));

    // The user's document is what is read, named and watched.
    EXPECT_EQ (processor->inspect().currentCsdFile(), document);
    EXPECT_EQ (processor->inspect().csdLastModified(), document.getLastModificationTime().toMilliseconds());
    // Widgets carry the path of the user's document, not that of the merged copy that was
    // compiled.
    EXPECT_EQ (findWidget (processor->getWidgetTree(), "first").getProperty (ids::csdfile).toString(), document.getFullPathName());
    EXPECT_FALSE (processor->reloadIfDocumentChanged());

    rewrite (document, importingDocument ("rslider channel(\"second\")"));
    EXPECT_TRUE (processor->reloadIfDocumentChanged());
    EXPECT_EQ (namesOfChildren (processor->getWidgetTree()), juce::StringArray ({ "form", "second" }));
    EXPECT_TRUE (merged.loadFileAsString().contains ("channel(\"second\")"));

    // One file per processor, reused by every load and gone with it.
    EXPECT_EQ (processor->inspect().temporaryDocument().getFile(), merged);
    // Counted before the second processor exists, since its copy would match the same pattern.
    EXPECT_EQ (merged.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*Merged_temp.csd"), 1);

    auto other = makeProcessor (document);
    other->createCsound (document, true);
    EXPECT_NE (other->inspect().temporaryDocument().getFile(), merged);
    EXPECT_TRUE (other->inspect().temporaryDocument().getFile().existsAsFile());

    // Destroying the processor deletes its own copy; the other processor is still using its file,
    // so that one must stay.
    processor.reset();
    EXPECT_FALSE (merged.exists());
    EXPECT_TRUE (other->inspect().temporaryDocument().getFile().existsAsFile());
}

TEST (DocumentLoading, TheMergedCopyGoesOnlyIntoAFolderOfTheUsersOwn)
{
    ScratchFolder folder;
    // Must be in place before anything asks for the private folder, whose location follows from
    // TMPDIR. The variable gets its old value back at the end of the scope.
    const TestSupport::ScopedEnvironment temporaryFolder ("TMPDIR", folder.folder.getFullPathName());

    const auto privateFolder = folder.folder.getChildFile ("vorrist-" + juce::String (static_cast<juce::int64> (::geteuid())));
    const auto elsewhere = folder.folder.getChildFile ("elsewhere");
    elsewhere.createDirectory();

    // A link planted where the folder belongs is refused.
    ASSERT_TRUE (elsewhere.createSymbolicLink (privateFolder, false));
    juce::String error;
    // An empty File is the refusal, with the reason in error. Following the link instead would put
    // the merged copy into a folder chosen by whoever made the link.
    EXPECT_EQ (TemporaryDocument::getPrivateFolder (error), juce::File());
    EXPECT_TRUE (error.contains (privateFolder.getFullPathName()));

    // A document that needs the merged copy then fails to load, loudly.
    {
        LogCapture log;
        const auto document = folder.write ("Refused.csd", importingDocument ("rslider channel(\"r\")"));
        auto processor = makeProcessor (document);
        processor->createCsound (document, true);

        EXPECT_TRUE (processor->isSuspended());
        EXPECT_TRUE (log.lines.joinIntoString ("\n").contains ("Could not write the merged copy of " + document.getFullPathName()));
        // Nothing may have been written through the link, not even for a moment that left a file
        // behind.
        EXPECT_EQ (elsewhere.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    }

    // A folder of the user's own that others may enter is made private.
    ASSERT_EQ (::unlink (privateFolder.getFullPathName().toRawUTF8()), 0);
    // mkdir's mode is reduced by the process's umask: under 077 the folder would start out as 0700
    // and the test would prove nothing. The chmod that follows sets 0755 whatever the umask.
    ASSERT_EQ (::mkdir (privateFolder.getFullPathName().toRawUTF8(), 0755), 0);
    ::chmod (privateFolder.getFullPathName().toRawUTF8(), 0755);
    // Still holds the text of the refusal above, which would otherwise appear as the message of a
    // failing check below.
    error.clear();
    EXPECT_EQ (TemporaryDocument::getPrivateFolder (error), privateFolder) << error;
    EXPECT_EQ (permissionsOf (privateFolder), 0700);
}

TEST (DocumentLoading, AReloadReadsTheChangedDocument)
{
    ScratchFolder folder;
    LogCapture quiet;

    const auto document = folder.write ("Live.csd", makeDocument ("form size(300, 200) autoUpdate()\n"
                                                                 "#define LOOK alpha(0.5)\n"
                                                                 "rslider channel(\"a\") $LOOK",
                                                                 brokenInstrument));
    auto processor = makeProcessor (document);
    processor->createCsound (document, true);
    // Shows that $LOOK was expanded in the first load, without which its absence after the reload
    // would mean nothing.
    EXPECT_EQ (static_cast<double> (findWidget (processor->getWidgetTree(), "a").getProperty (ids::alpha)), 0.5);
    EXPECT_FALSE (processor->reloadIfDocumentChanged());

    // The define is dropped but $LOOK is still used, so alpha should fall back to 1.0.
    // $SCREEN_WIDTH must take the new form's 500, not the 300 of the last load.
    rewrite (document, makeDocument ("form size(500, 200)\n"
                                     "rslider channel(\"a\") $LOOK\n"
                                     "hslider bounds(0, 0, $SCREEN_WIDTH, 10) channel(\"b\")",
                                     brokenInstrument));
    ASSERT_TRUE (processor->reloadIfDocumentChanged());

    // The deleted define expands no more; the new form size is used.
    EXPECT_EQ (namesOfChildren (processor->getWidgetTree()), juce::StringArray ({ "form", "a", "b" }));
    EXPECT_EQ (static_cast<double> (findWidget (processor->getWidgetTree(), "a").getProperty (ids::alpha)), 1.0);
    EXPECT_EQ (WidgetData::getBounds (findWidget (processor->getWidgetTree(), "b")).getWidth(), 500);
    EXPECT_EQ (processor->inspect().csdLastModified(), document.getLastModificationTime().toMilliseconds());
    EXPECT_FALSE (processor->reloadIfDocumentChanged());
}

TEST (DocumentLoading, TheTimerChecksTheDocumentOnEvery51stTick)
{
    ScratchFolder folder;
    LogCapture quiet;

    const auto document = folder.write ("Timed.csd", makeDocument ("form size(300, 200) autoUpdate()\nrslider channel(\"a\")",
                                                                  brokenInstrument));
    auto processor = makeProcessor (document);
    processor->createCsound (document, true);
    // The counter runs from 0 to 50 and the document is checked on the tick that finds it at 0.
    // Starting at 1 leaves a full run of ticks before the next check.
    processor->inspect().timerTicks() = 1;

    rewrite (document, makeDocument ("form size(300, 200) autoUpdate()\nrslider channel(\"a\")\nrslider channel(\"b\")",
                                     brokenInstrument));

    // Forty-nine ticks take the counter from 1 to 50 and the fiftieth wraps it to 0, all without
    // looking at the file. The next tick finds 0, reloads and leaves 1.
    for (int tick = 1; tick <= 50; ++tick)
        processor->timerCallback();

    EXPECT_EQ (namesOfChildren (processor->getWidgetTree()), juce::StringArray ({ "form", "a" }));
    EXPECT_EQ (processor->inspect().timerTicks(), 0);

    processor->timerCallback();
    EXPECT_EQ (namesOfChildren (processor->getWidgetTree()), juce::StringArray ({ "form", "a", "b" }));
    EXPECT_EQ (processor->inspect().timerTicks(), 1);
}

//==============================================================================
namespace
{
// Runs blocks of 64 samples through the processor with `input` on the first
// two input channels and silence on the others; the peak of output channel 0
// in the last block.
float runBlocks (juce::AudioProcessor& processor, int numBlocks, float input = 0.0f)
{
    constexpr int blockSize = 64;
    // processBlock takes its input and returns its output in the same buffer, so it needs the
    // larger of the two channel counts.
    const auto numChannels = juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (numChannels, blockSize);

    for (int block = 0; block < numBlocks; ++block)
    {
        // The buffer still holds the last block's output, which would otherwise be fed back in as
        // input.
        buffer.clear();

        // Stops after two channels so that further inputs, such as a side input, stay silent.
        for (int channel = 0; channel < juce::jmin (2, processor.getTotalNumInputChannels()); ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), input, blockSize);

        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    // The largest absolute sample, so a negative level would read as positive. At least one block
    // must have run, because a new AudioBuffer holds undefined samples.
    return buffer.getMagnitude (0, 0, blockSize);
}

// A document whose output level is the slider's value times a gain from a
// file beside the document; the form imports files, so Csound compiles the
// merged copy.
juce::String levelDocument (double sliderValue)
{
    // The third number of range is the starting value: 0.25 with giGain = 2 should give a level of
    // 0.5.
    return makeDocument ("form size(300, 200) import(\"parts.txt\") autoUpdate()\n"
                         "hslider channel(\"level\") range(0, 1, " + juce::String (sliderValue) + ")",
                         "#include \"gain.inc\"\ninstr 1\n  kLevel chnget \"level\"\n  aOut = kLevel * giGain\n  outs aOut, aOut\nendin");
}
} // namespace

TEST (DocumentLoading, TheExampleDocumentLoadsAndSounds)
{
    LogCapture quiet;
    auto processor = VorristPluginProcessor::createForDocument (juce::File (VORRIST_EXAMPLE_DOCUMENT));

    // The orchestra starts once the host gives its rate.
    EXPECT_EQ (processor->inspect().engine(), nullptr);
    // Creates the engine and compiles the orchestra, so the channel values below can only be read
    // after this call.
    processor->prepareToPlay (44100.0, 64);

    ASSERT_EQ (processor->inspect().compileResult(), 0);
    EXPECT_FALSE (processor->isSuspended());
    EXPECT_EQ (processor->getWidgetTree().getNumChildren(), 7);
    EXPECT_EQ (processor->inspect().screenWidth(), 400);
    EXPECT_EQ (processor->inspect().screenHeight(), 190);

    for (const auto* channel : { "depth", "threshold", "attack", "release", "reduction" })
        EXPECT_TRUE (findWidget (processor->getWidgetTree(), channel).isValid()) << channel;

    // The sliders' starting values must have reached the engine's channels before any audio has
    // run.
    EXPECT_NEAR (processor->inspect().engine()->GetControlChannel ("depth"), 0.8, 1e-6);
    EXPECT_NEAR (processor->inspect().engine()->GetControlChannel ("threshold"), -30.0, 1e-6);

    // A silent side input leaves the main input as it is.
    EXPECT_NEAR (runBlocks (*processor, 200, 0.5f), 0.5f, 1e-3f);
    // Two hundred blocks of 64 samples are about 0.29 seconds at 44100 Hz, after which the silent
    // side input has still caused no reduction.
    EXPECT_NEAR (processor->inspect().engine()->GetControlChannel ("reduction"), 0.0, 1e-6);
}

TEST (DocumentLoading, AMergedCopyCompilesBesideTheDocumentAndReloadsFollowTheDocument)
{
    ScratchFolder folder;
    LogCapture quiet;

    // Written before the load, because the include is read while compiling. It lies beside the
    // document and not beside the merged copy, so a successful compile shows that includes are
    // looked up in the document's folder.
    folder.write ("gain.inc", "giGain = 2\n");
    const auto document = folder.write ("Level.csd", levelDocument (0.25));
    auto processor = makeProcessor (document);
    processor->createCsound (document, true);

    ASSERT_EQ (processor->inspect().compileResult(), 0);
    EXPECT_FALSE (processor->isSuspended());
    // The engine's file is the merged copy while the folder remains the document's own;
    // currentCsdFile, checked at the end, is the document too.
    EXPECT_EQ (processor->inspect().csdFile(), processor->inspect().temporaryDocument().getFile());
    EXPECT_EQ (processor->inspect().csdFolder(), folder.folder);

    processor->prepareToPlay (44100.0, 64);
    EXPECT_NEAR (runBlocks (*processor, 4), 0.5f, 1e-6f);

    rewrite (document, levelDocument (0.4));
    ASSERT_TRUE (processor->reloadIfDocumentChanged());

    ASSERT_EQ (processor->inspect().compileResult(), 0);
    // The slider's new 0.4 times the gain of 2. No second prepareToPlay is needed: the reloaded
    // engine runs at the rate the host gave before.
    EXPECT_NEAR (runBlocks (*processor, 4), 0.8f, 1e-6f);
    EXPECT_EQ (processor->inspect().currentCsdFile(), document);
    EXPECT_FALSE (processor->reloadIfDocumentChanged());
}

TEST (DocumentLoading, AFailedLoadStaysSilentUntilTheCorrectedDocumentIsLoaded)
{
    ScratchFolder folder;
    LogCapture quiet;

    const auto document = folder.write ("Fixed.csd", makeDocument ("form autoUpdate()\nhslider channel(\"level\") value(0.3)",
                                                                  brokenInstrument));
    auto processor = makeProcessor (document);
    processor->createCsound (document, true);

    EXPECT_NE (processor->inspect().compileResult(), 0);
    EXPECT_TRUE (processor->isSuspended());
    // The host giving its rate must not wake a processor whose orchestra failed: the output stays
    // exactly zero.
    processor->prepareToPlay (44100.0, 64);
    EXPECT_EQ (runBlocks (*processor, 4), 0.0f);

    // Only the orchestra changes. It sends the channel out without a gain, so the slider's 0.3 is
    // the expected level.
    rewrite (document, makeDocument ("form autoUpdate()\nhslider channel(\"level\") value(0.3)",
                                     "instr 1\n  aOut = chnget:k(\"level\")\n  outs aOut, aOut\nendin"));
    ASSERT_TRUE (processor->reloadIfDocumentChanged());

    ASSERT_EQ (processor->inspect().compileResult(), 0);
    EXPECT_FALSE (processor->isSuspended());
    EXPECT_NEAR (runBlocks (*processor, 4), 0.3f, 1e-6f);
    // The slider's parameter was made by the first load, although that one failed to compile, and
    // the reload must keep it without adding another.
    EXPECT_EQ (processor->inspect().vorristParameters().size(), 1);
    EXPECT_EQ (processor->getParameters().size(), 1);
}
