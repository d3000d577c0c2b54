// The "soundfiler" widget in a loaded editor: its view follows the tree,
// selections reach the channels in samples of the view whatever the host's
// rate, and sound files resolve against each instance's own document folder.

#include "DrawingTestHelpers.h"
#include "EditorTestHelpers.h"
#include "SoundTestHelpers.h"
#include "VorristSoundfiler.h"

#include <gtest/gtest.h>

namespace
{
namespace ids = VorristIdentifierIds;
using EditorTest::LoadedDocument;
using EditorTest::makeDragEvent;
using EditorTest::makeMouseEvent;

// An orchestra with the selection channels and a 4 s table (number 1) and a
// 1 s table (number 2), both at 44100 samples a second of the view.
const juce::String orchestra = "chn_k \"st\", 3\nchn_k \"len\", 3\n"
                               "giFour ftgen 1, 0, 176400, 10, 1\n"
                               "giOne ftgen 2, 0, 44100, 10, 1, 0.5\n"
                               "instr 1\nendin";

// The document with one sound-file line, loaded and prepared at that rate,
// and its editor.
struct SoundfilerEditor
{
    // The view is 400 × 200 pixels, so the 4 s table unzoomed gives 100 pixels a second. The
    // callback receives the document's folder and can put files there that the line refers to.
    SoundfilerEditor (const juce::String& line, double hostRate = 44100.0,
                      const std::function<void (const juce::File&)>& beforeLoading = {})
        : loaded ("form size(420, 220)\nsoundfiler bounds(10, 10, 400, 200) " + line, orchestra)
    {
        if (beforeLoading)
        {
            // The folder exists only once the document member is built. Files therefore go in
            // afterwards, and Csound is created from the document with them in place.
            beforeLoading (loaded.folder.folder);
            loaded.processor->createCsound (loaded.document, true);
        }

        // As a host prepares it.
        loaded.processor->setRateAndBufferSizeDetails (hostRate, 512);
        // In JUCE it is the call before this one that stores the rate getSampleRate returns. Both
        // come before the editor opens, so the widget is built with the host's rate already known.
        loaded.processor->prepareToPlay (hostRate, 512);
        editor = loaded.openStandardEditor();
        // Its name follows its first channel: found by class.
        for (auto* each : editor->getWidgets())
            if (auto* found = dynamic_cast<VorristSoundfiler*> (each))
                widget = found;
    }

    // JUCE needs an editor to be gone before its processor. The members' order would see to that,
    // but the resources are released in this body, so the editor is closed here first.
    ~SoundfilerEditor()
    {
        editor.reset();
        loaded.processor->releaseResources();
    }

    // Valid only when the constructor found the widget; otherwise the pointer is null.
    SoundFileView& view() { return widget->getView(); }

    // Sends the drag event even when both positions are equal. Pending messages are dispatched at
    // the end, so the channels already hold the selection when this returns.
    void drag (float fromX, float toX, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        const juce::Point<float> from (fromX, 100.0f);
        const juce::Point<float> to (toX, 100.0f);
        view().mouseDown (makeMouseEvent (view(), from, mods));
        view().mouseDrag (makeDragEvent (view(), to, from, 1, mods));
        view().mouseUp (makeDragEvent (view(), to, from, 1, mods));
        EditorTest::dispatchPendingMessages();
    }

    // Changes the property in the tree, not in the view, and then runs what the change left
    // pending. A test can look at the view straight afterwards.
    void set (const juce::Identifier& identifier, const juce::var& value)
    {
        loaded.setWidgetProperty (widget->getName(), identifier, value);
        EditorTest::runPendingWork (*editor);
    }

    // Declared before the editor so that it is destroyed after it; the editor belongs to the
    // processor in here.
    LoadedDocument loaded;
    std::unique_ptr<VorristPluginEditor> editor;
    // Not owned: it points into the editor and is valid only as long as that is open.
    VorristSoundfiler* widget = nullptr;
};
} // namespace

// The numbers sent are seconds times 44100 at either host rate: from x = 100 to 300 is 1 to 3 s,
// sent as start 44100 and length 88200. The host's rate must not scale them.
TEST (SoundfilerWidget, SelectionReachesTheChannelsInSamplesOfTheView)
{
    struct Case
    {
        const char* what;
        float fromX, toX;
        double start, length;
    };

    const Case cases[] { { "drag right", 100.0f, 300.0f, 44100.0, 88200.0 },
                         { "drag left", 300.0f, 100.0f, 44100.0, 88200.0 },
                         { "click", 50.0f, 50.0f, 22050.0, 0.0 } };

    for (const auto hostRate : { 44100.0, 48000.0 })
    {
        SoundfilerEditor sf ("tableNumber(0, 1) channel(\"st\", \"len\") zoom(0)", hostRate);
        ASSERT_NE (sf.widget, nullptr);
        EXPECT_EQ (sf.widget->getName(), "st");
        // Has to hold before the rest means anything: with the wrong rate in the processor, the
        // 48000 round would only repeat the first.
        ASSERT_EQ (sf.loaded.processor->getSampleRate(), hostRate);
        EXPECT_EQ (sf.view().sampleRate, static_cast<float> (hostRate));
        // The view knows the host's rate but does not use it for time. Table 1 has 176400 samples,
        // 4 s at 44100; at 48000 it would come out as 3.675 s.
        EXPECT_NEAR (sf.view().getTotalLength(), 4.0, 1e-9);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.what) + " at " + juce::String (hostRate));
            sf.drag (c.fromX, c.toX);
            EXPECT_EQ (sf.loaded.getControl ("st"), c.start);
            EXPECT_EQ (sf.loaded.getControl ("len"), c.length);
        }

        // A ctrl press is a popup click: no marker, nothing sent on the press.
        sf.loaded.processor->writeWidgetChannel ("st", -1.0);
        // The channel was just set to -1, which no selection gives, so anything sent would show.
        // An ordinary press here would send 88200.
        sf.view().mouseDown (makeMouseEvent (sf.view(), { 200.0f, 100.0f },
                                             juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
        EditorTest::dispatchPendingMessages();
        EXPECT_EQ (sf.loaded.getControl ("st"), -1.0);
        // Still the marker of the click at x = 50, the last of the cases above; this check relies
        // on that order.
        EXPECT_EQ (SoundFileView::toSamples (sf.view().regionStart), 22050);
    }
}

TEST (SoundfilerWidget, ChannelCountDecidesWhatIsSent)
{
    {
        // A single channel receives the start only. The 7 written to the other one must survive
        // the drag.
        SoundfilerEditor one ("tableNumber(0, 1) channel(\"st\")");
        one.loaded.processor->writeWidgetChannel ("len", 7.0);
        one.drag (100.0f, 300.0f);
        EXPECT_EQ (one.loaded.getControl ("st"), 44100.0);
        EXPECT_EQ (one.loaded.getControl ("len"), 7.0);
    }
    {
        // With no channel to send to, the widget makes its view unselectable, so the drag leaves a
        // region of length 0.
        SoundfilerEditor none ("tableNumber(0, 1)");
        EXPECT_FALSE (none.view().selectable);
        none.drag (100.0f, 300.0f);
        EXPECT_EQ (none.view().regionLength, 0.0);
        EXPECT_EQ (none.loaded.getControl ("st"), 0.0);
    }
    {
        // Without a scrubber the selection is neither drawn nor kept back.
        SoundfilerEditor hidden ("tableNumber(0, 1) channel(\"st\", \"len\") showScrubber(0)");
        EXPECT_FALSE (hidden.view().getScrubber().isVisible());
        // Moving the scrubber through the tree must not make it visible again once the line has
        // hidden it.
        hidden.set (ids::scrubberposition, 88200);
        EXPECT_FALSE (hidden.view().getScrubber().isVisible());
        hidden.drag (100.0f, 300.0f);
        EXPECT_EQ (hidden.loaded.getControl ("len"), 88200.0);
    }
}

// The second number of tableNumber picks the table here: (1, 2) shows the 1 s of table 2 and (2,
// 1) the 4 s of table 1.
TEST (SoundfilerWidget, TablesAndVisibleRangeFromTheLine)
{
    struct Case
    {
        const char* line;
        double totalSeconds, start, end;
    };

    // sampleRange is in samples at 44100 a second, so 44100 to 88200 shows 1 to 2 s. A range with
    // one value, or one whose start lies after its end (3 s to 2 s), is ignored and all data is
    // shown. A zoom of 0.5 shows the middle half.
    for (const auto& c : { Case { "tableNumber(1, 2)", 1.0, 0.0, 1.0 },
                           Case { "tableNumber(2, 1) sampleRange(44100, 88200)", 4.0, 1.0, 2.0 },
                           Case { "tableNumber(0, 1) sampleRange(44100)", 4.0, 0.0, 4.0 },
                           Case { "tableNumber(0, 1) sampleRange(132300, 88200)", 4.0, 0.0, 4.0 },
                           Case { "tableNumber(0, 1) zoom(0.5)", 4.0, 1.0, 3.0 } })
    {
        SCOPED_TRACE (c.line);
        SoundfilerEditor sf (c.line);
        EXPECT_NEAR (sf.view().getTotalLength(), c.totalSeconds, 1e-9);
        EXPECT_NEAR (sf.view().getVisibleRange().getStart(), c.start, 1e-9);
        EXPECT_NEAR (sf.view().getVisibleRange().getEnd(), c.end, 1e-9);
    }

    // A table that does not exist leaves the view empty.
    SoundfilerEditor missing ("tableNumber(0, 9)");
    EXPECT_EQ (missing.view().getTotalLength(), 0.0);
}

TEST (SoundfilerWidget, PropertyChangesMoveTheView)
{
    for (const auto hostRate : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE (hostRate);
        SoundfilerEditor sf ("tableNumber(0, 1) zoom(0.5)", hostRate);

        // 88200 samples are 2 s, and the 2 s shown by the zoom lie around it, from 1 to 3 s, at
        // both host rates.
        sf.set (ids::scrubberposition, 88200);
        EXPECT_NEAR (sf.view().getVisibleRange().getStart(), 1.0, 1e-9);
        EXPECT_NEAR (sf.view().getVisibleRange().getEnd(), 3.0, 1e-9);

        // Any change places the scrubber again: at 0 the view returns to the start.
        sf.set (ids::scrubberposition, 0);
        // Together these ask for 2 to 4 s, but the scrubber is still at 0 and is placed again
        // after each change, which brings the range back to the start.
        sf.set (ids::startpos, 88200);
        sf.set (ids::endpos, 176400);
        EXPECT_NEAR (sf.view().getVisibleRange().getStart(), 0.0, 1e-9);

        // 3.5 s. Centred, the range would end at 4.5 s, so it stops at the end of the data.
        sf.set (ids::scrubberposition, 154350);
        EXPECT_NEAR (sf.view().getVisibleRange().getEnd(), 4.0, 1e-9);
        sf.set (ids::scrubberposition, 0);
        // A change that has nothing to do with the range must not move it. The colour is given as
        // hex text, alpha first.
        sf.set (ids::colour, "ffff0000");
        EXPECT_NEAR (sf.view().getVisibleRange().getStart(), 0.0, 1e-9);
        EXPECT_EQ (sf.view().colour, juce::Colour (0xffff0000));

        // The negative factor also works on an open editor: all data is shown and the buttons go
        // away.
        sf.set (ids::zoom, -1);
        EXPECT_NEAR (sf.view().getVisibleRange().getLength(), 4.0, 1e-9);
        EXPECT_FALSE (sf.view().getZoomInButton().isVisible());

        sf.set (ids::tablebackgroundcolour, "ff102030");
        EXPECT_EQ (sf.view().backgroundColour, juce::Colour (0xff102030));

        EXPECT_EQ (sf.view().getBounds(), sf.widget->getLocalBounds());
    }
}

namespace
{
// A sound-file line in a document written into its own folder, with the
// sound files the test puts there first.
struct SoundFolder
{
    // The lambda runs while the editor member is being built, so the tone is in the folder before
    // Csound is created there. The tone is written at 44100, while the default host rate is 48000:
    // a length or selection scaled by the host's rate would show up.
    SoundFolder (double toneSeconds, const juce::String& line = "file(\"tone.wav\") channel(\"st\", \"len\") zoom(0)",
                 double hostRate = 48000.0)
        : sf (line, hostRate, [toneSeconds] (const juce::File& folder)
              { SoundTest::writeToneWav (folder.getChildFile ("tone.wav"), toneSeconds); })
    {
    }

    // In the document's own folder, where the names given in its line are looked up.
    juce::File file (const juce::String& name) const { return sf.loaded.folder.folder.getChildFile (name); }

    SoundfilerEditor sf;
};
} // namespace

// Three files share one name but last 4, 1 and 2 s, so the length alone tells which one a view has
// read.
TEST (SoundfilerWidget, EachInstanceShowsTheFileOfItsOwnFolder)
{
    // The working folder holds a third "tone.wav" that neither may show.
    TestSupport::ScratchFolder elsewhere;
    SoundTest::writeToneWav (elsewhere.folder.getChildFile ("tone.wav"), 2.0);
    // The working directory belongs to the whole process, so it is remembered here and put back at
    // the end for the tests that follow.
    const auto previous = juce::File::getCurrentWorkingDirectory();

    SoundFolder four (4.0);
    SoundFolder one (1.0);
    EXPECT_NEAR (four.sf.view().getTotalLength(), 4.0, 1e-9);
    EXPECT_NEAR (one.sf.view().getTotalLength(), 1.0, 1e-9);

    // Reloaded by `update`, still from their own folders.
    elsewhere.folder.setAsCurrentWorkingDirectory();

    // Now a name resolved against the working directory would find the 2 s file. The instances
    // must also not share a folder with each other, so both are reloaded before either is checked.
    for (auto* each : { &four, &one })
        each->sf.set (ids::update, 1);

    EXPECT_NEAR (four.sf.view().getTotalLength(), 4.0, 1e-9);
    EXPECT_NEAR (one.sf.view().getTotalLength(), 1.0, 1e-9);
    previous.setAsCurrentWorkingDirectory();
}

TEST (SoundfilerWidget, FileChangesReloadAndRefusalsKeepTheWaveform)
{
    SoundFolder folder (4.0);
    auto& sf = folder.sf;
    ASSERT_TRUE (sf.view().hasData());
    ASSERT_NEAR (sf.view().getTotalLength(), 4.0, 1e-9);

    // Written after the document was loaded: these files are found when the property names them,
    // not at load time.
    SoundTest::writeToneWav (folder.file ("short.wav"), 1.0);
    folder.file ("sub").createDirectory();
    folder.file ("broken.wav").replaceWithText ("RIFF, but no sound in it");

    // A tree change reads the file afterwards, not inside the change.
    sf.loaded.setWidgetProperty (sf.widget->getName(), ids::file, "short.wav");
    EXPECT_NEAR (sf.view().getTotalLength(), 4.0, 1e-9);
    // The change above went in without the helper that also runs pending work, so the old 4 s
    // could still be seen. Only this call lets the file be read.
    EditorTest::runPendingWork (*sf.editor);
    EXPECT_NEAR (sf.view().getTotalLength(), 1.0, 1e-9);

    struct Case
    {
        const char* file;
        bool hasData;
        double seconds;
    };

    // Starts before the refusals below, so that their messages are caught.
    TestSupport::LogCapture log;

    // The cases build on each other. The folder empties the view, tone.wav fills it again, and the
    // broken and missing files must then leave those 4 s in place. The length is compared only
    // where data is expected, so the seconds beside the folder are not used.
    for (const auto& c : { Case { "sub", false, 1.0 }, Case { "tone.wav", true, 4.0 },
                           Case { "broken.wav", true, 4.0 }, Case { "missing.wav", true, 4.0 },
                           Case { "", false, 4.0 } })
    {
        SCOPED_TRACE (c.file);
        sf.set (ids::file, c.file);
        EXPECT_EQ (sf.view().hasData(), c.hasData);

        if (c.hasData)
        {
            EXPECT_NEAR (sf.view().getTotalLength(), c.seconds, 1e-9);
        }
    }

    // A refusal on this path has no caller to return a result to; it is logged with the widget's
    // name, which is its first channel, and the file's.
    EXPECT_TRUE (log.text().contains ("The widget st cannot use its file")) << log.text();
    EXPECT_TRUE (log.text().contains ("broken.wav")) << log.text();

    // `update` reads the same name again.
    sf.set (ids::file, "tone.wav");
    // Same name, new contents: the file property does not change, so it takes `update` to have the
    // file read again, now 2 s long.
    SoundTest::writeToneWav (folder.file ("tone.wav"), 2.0);
    sf.set (ids::update, 1);
    EXPECT_NEAR (sf.view().getTotalLength(), 2.0, 1e-9);
}

// The whole path at a host rate that differs from the view's: the line names the file, the drag
// reaches the channels, and the editor draws both. The colours in the line are the green and dark
// blue that the pixels are compared with.
TEST (SoundfilerWidget, EditorDrawsTheFileAndSendsDragsAt48000)
{
    SoundFolder folder (4.0, "file(\"tone.wav\") channel(\"st\", \"len\") zoom(0) colour(0, 255, 0) "
                             "tableBackgroundColour(0, 0, 64)");
    auto& sf = folder.sf;
    ASSERT_NEAR (sf.view().getTotalLength(), 4.0, 1e-9);

    sf.drag (100.0f, 300.0f);
    EXPECT_EQ (sf.loaded.getControl ("st"), 44100.0);
    EXPECT_EQ (sf.loaded.getControl ("len"), 88200.0);

    // Taken after the drag, so the selection from 1 to 3 s is in the picture, at x = 110 to 310 of
    // the editor.
    const auto image = EditorTest::snapshotOf (*sf.editor);
    DrawingTest::keepSnapshot (image, "soundfiler-editor");
    const auto isGreen = [] (juce::Colour c) { return DrawingTest::near (c, juce::Colour (0xff00ff00), 40); };

    // In editor pixels: the widget sits at (10, 10); waveform left of the
    // selection, background above the waveform area.
    EXPECT_GT (DrawingTest::countPixels (image.getClippedImage ({ 20, 25, 80, 160 }), isGreen), 500);
    EXPECT_TRUE (DrawingTest::near (image.getPixelAt (60, 14), juce::Colour (0xff000040)))
        << DrawingTest::describe (image.getPixelAt (60, 14));
    // Both points lie inside the selection, at x = 200 and 240 of the view and half its height.
    EXPECT_FALSE (isGreen (image.getPixelAt (210, 100)) && isGreen (image.getPixelAt (250, 100)))
        << "the selection tints the waveform";
}
