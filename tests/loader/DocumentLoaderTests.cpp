// A whole load: what the loader hands the processor for a document's text.

#include "DocumentTestHelpers.h"

#include "DocumentLoader.h"

using namespace LoadingTest;
namespace ids = VorristIdentifierIds;

// Runs complete documents through DocumentLoader::load and checks the result it returns: the
// widget tree, the form settings, the warnings and, when files are imported, the merged text. Each
// test first writes its files into a scratch folder, then passes the loader both the document's
// file and its text. The loader keeps the plants of its latest load as a member, so the tests also
// check that a second load does not inherit them.
TEST (DocumentLoader, ADocumentWithoutImportsGivesItsWidgetsAndFormSettingsOnly)
{
    ScratchFolder folder;
    const juce::File dejaVu ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    // The copy must succeed before the load, since the form line names the typeface by its file in
    // the document's folder. A machine without this font stops the test here.
    ASSERT_TRUE (dejaVu.copyFileTo (folder.folder.getChildFile ("Face.ttf")));
    const auto document = folder.write ("Plain.csd", makeDocument ("form size(300, 200) guiMode(\"queue\") guiRefresh(16) "
                                                                   "preCycles(2) logger(1) typeface(\"Face.ttf\") autoUpdate()\n"
                                                                   "rslider bounds(0, 0, $SCREEN_WIDTH, 50) channel(\"gain\")"));

    DocumentLoader loader;
    const auto loaded = loader.load (document, document.loadFileAsString());

    EXPECT_FALSE (loaded.importsFiles);
    EXPECT_TRUE (loaded.mergedText.isEmpty());
    EXPECT_TRUE (loaded.warnings.isEmpty()) << loaded.warnings.joinIntoString ("\n");

    EXPECT_EQ (namesOfChildren (loaded.section.widgets), juce::StringArray ({ "form", "gain" }));
    const auto gain = findWidget (loaded.section.widgets, "gain");
    // $SCREEN_WIDTH stands for the width in the form's size: 300 of 300 by 200, so the slider
    // spans the whole form.
    EXPECT_EQ (WidgetData::getBounds (gain), juce::Rectangle<int> (0, 0, 300, 50));
    EXPECT_EQ (gain.getProperty (ids::csdfile).toString(), document.getFullPathName());

    const auto& form = loaded.section.form;
    EXPECT_TRUE (form.seen);
    EXPECT_EQ (form.guiMode, 0);
    EXPECT_EQ (form.refreshRate, 16);
    EXPECT_EQ (form.preCycles, 2);
    EXPECT_TRUE (form.wantsLog);
    EXPECT_TRUE (form.autoUpdate);
    EXPECT_TRUE (form.formLineMet);
    ASSERT_NE (form.typeface, nullptr);
    // The name comes from inside the font, not from the file, which is called Face.ttf here.
    EXPECT_EQ (form.typeface->getName(), "DejaVu Sans");
    EXPECT_EQ (form.typefaceFile, folder.folder.getChildFile ("Face.ttf").getFullPathName());

    // The loader opens no log file: that is the processor's.
    EXPECT_FALSE (folder.folder.getChildFile ("Plain_Log.txt").exists());

    // Without a form line nothing is asked of the processor.
    const auto formless = folder.write ("Formless.csd", makeDocument ("rslider channel(\"gain\")"));
    // The form settings are copied out of the result, so they outlive the temporary loader and its
    // result.
    const auto bare = DocumentLoader().load (formless, formless.loadFileAsString()).section.form;
    EXPECT_FALSE (bare.seen || bare.formLineMet || bare.autoUpdate);
    EXPECT_EQ (bare.typeface, nullptr);
}

TEST (DocumentLoader, ADocumentThatImportsGivesTheMergedTextToCompile)
{
    ScratchFolder folder;
    LogCapture log;
    folder.write ("knob.plant", makePlant ("knob", "", "rslider bounds(0, 0, 50, 50) channel(\"gain\")",
                                           "instr 2\n  Sword = \"a<b> & 'c'\"\nendin"));
    folder.write ("more.txt", "button bounds(0, 0, 10, 10) channel(\"more\")");
    const auto document = folder.write ("Merged.csd", makeDocument ("form size(200, 100) import(\"knob.plant\", \"more.txt\", \"gone.txt\")\n"
                                                                    "knob bounds(10, 10, 100, 100) channel(\"k\")"));

    DocumentLoader loader;
    const auto loaded = loader.load (document, document.loadFileAsString());

    EXPECT_TRUE (loaded.importsFiles);
    EXPECT_EQ (loader.importedPlants.size(), 1);

    // The plant's code stands first in the orchestra, with its escapes turned
    // back; the instance's widgets and the imported lines are in the tree.
    const auto orchestra = loaded.mergedText.fromFirstOccurrenceOf ("<CsInstruments>\n", false, false);
    EXPECT_TRUE (orchestra.startsWith ("\ninstr 2\n  Sword = \"a<b> & 'c'\"\nendin\n")) << orchestra;
    EXPECT_FALSE (loaded.mergedText.contains ("\r"));

    juce::StringArray mergedLines;
    mergedLines.addLines (loaded.mergedText);
    // The size is the text's length in UTF-8 bytes plus one for each line: 10 bytes over 3 lines
    // would count as 13.
    EXPECT_EQ (loaded.mergedSize, static_cast<juce::int64> (loaded.mergedText.getNumBytesAsUTF8()) + mergedLines.size());

    const auto names = namesOfChildren (loaded.section.widgets);
    // The instance's channel is put in front of the plant's: "k" and "gain" give "kgain". Lines
    // from a plain text file keep their channel as it is.
    EXPECT_TRUE (names.contains ("kgain")) << names.joinIntoString (", ");
    EXPECT_TRUE (names.contains ("more")) << names.joinIntoString (", ");

    // Its own messages go to its log as they arise.
    EXPECT_TRUE (log.text().contains ("gone.txt does not exist; skipped")) << log.text();

    // The next load starts afresh.
    const auto plain = folder.write ("Plain.csd", makeDocument ("rslider channel(\"a\")"));
    EXPECT_FALSE (loader.load (plain, plain.loadFileAsString()).importsFiles);
    EXPECT_TRUE (loader.importedPlants.isEmpty());
}

TEST (DocumentLoader, WidgetLineWarningsComeWithTheResultEachOnce)
{
    ScratchFolder folder;
    LogCapture global;
    // Three double quotes stand in this line, so the one after the l opens a string that nothing
    // closes. The line is used twice to show that equal warnings are merged.
    const juce::String faulty ("label bounds(0, 0, 80, 16) text(\"unclosed) channel(\"l\")");
    const auto document = folder.write ("Faulty.csd", makeDocument (faulty + "\n" + faulty));

    const auto loaded = DocumentLoader().load (document, document.loadFileAsString());

    ASSERT_EQ (loaded.warnings.size(), 1) << loaded.warnings.joinIntoString ("\n");
    EXPECT_TRUE (loaded.warnings[0].contains ("unclosed double quote")) << loaded.warnings[0];
    // The repeated warning is dropped entirely; it is not counted as a further one either.
    EXPECT_EQ (loaded.furtherWarnings, 0);
    // These warnings travel with the result and stay out of the log, unlike the messages about
    // missing import files.
    EXPECT_FALSE (global.text().contains ("unclosed")) << global.text();
}
