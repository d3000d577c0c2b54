// The sound-file view on its own: zoom, zoom buttons, wheel, selection and
// click marker, the time base of selection and scrubber at any host rate,
// what it draws and the files it reads.

#include "DrawingTestHelpers.h"
#include "EditorTestHelpers.h"
#include "SoundFileView.h"
#include "SoundTestHelpers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
using EditorTest::makeDragEvent;
using EditorTest::makeMouseEvent;

// Far apart in colour, so a pixel can be told to belong to one or the other when the drawn images
// are checked.
const juce::Colour waveform (0xff00ff00);
const juce::Colour background (0xff000040);

// A view 400 × 200 pixels showing a 4 s tone, built with that host rate.
struct ToneView
{
    // With the default 4 s tone and no zoom, 400 pixels span 4 s. One second is then 100 pixels
    // and 44100 samples, which is the scale behind the expected numbers in the tests.
    explicit ToneView (int hostRate = 44100, double zoom = 0.0, double seconds = 4.0)
        : view (hostRate, waveform, background)
    {
        view.setBounds (0, 0, 400, 200);
        // The zoom is given before there is any data; the view has to keep the factor and apply it
        // when the waveform arrives.
        view.setZoomFactor (zoom);
        view.setWaveform (SoundTest::makeTone (seconds), 1);
    }

    // Dispatches after each press, so ten presses arrive as ten steps. Change messages left
    // pending would merge into a single one.
    void press (ZoomButton& button, int times = 1)
    {
        for (int i = 0; i < times; ++i)
        {
            button.mouseDown (makeMouseEvent (button, { 5.0f, 5.0f }));
            button.dispatchPendingMessages();
        }
    }

    // A press at fromX, a drag to toX and the release, at mid-height.
    void drag (float fromX, float toX, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        const juce::Point<float> from (fromX, 100.0f);
        const juce::Point<float> to (toX, 100.0f);
        view.mouseDown (makeMouseEvent (view, from, mods));

        // A click has no drag event at all: with equal positions only the press and the release
        // are sent.
        if (toX != fromX)
            view.mouseDrag (makeDragEvent (view, to, from, 1, mods));

        view.mouseUp (makeDragEvent (view, to, from, 1, mods));
    }

    // In seconds, like the range the view returns.
    double visibleLength() const { return view.getVisibleRange().getLength(); }

    SoundFileView view;
};

// Counts the view's change messages.
struct ChangeCount : juce::ChangeListener
{
    // Counts deliveries, not sends: a ChangeBroadcaster merges whatever is sent before the next
    // dispatch.
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++messages; }
    int messages = 0;
};
} // namespace

// The view shows the fraction 1 - zoom of the data and never less than one percent of this tone:
// 0.5 leaves 2 s of 4 s, 0.99 leaves 0.04 s, and 3.0 gives the same 0.04 s. A negative factor
// shows all data and hides the buttons.
TEST (SoundFileView, ZoomFactorShowsAFractionAndPlacesTheButtons)
{
    struct Case
    {
        double zoom;
        double shownSeconds;
        bool buttons;
    };

    for (const auto& [zoom, shownSeconds, buttons] : { Case { -1.0, 4.0, false }, Case { 0.0, 4.0, true },
                                                       Case { 0.5, 2.0, true }, Case { 0.99, 0.04, true },
                                                       Case { 3.0, 0.04, true } })
    {
        SCOPED_TRACE (zoom);
        ToneView tone (44100, zoom);
        EXPECT_NEAR (tone.visibleLength(), shownSeconds, 1e-9);
        EXPECT_EQ (tone.view.getZoomInButton().isVisible(), buttons);
        EXPECT_EQ (tone.view.getZoomOutButton().isVisible(), buttons);
        // Checked for the negative zoom too: hidden buttons are still laid out. The zoom-out
        // button ends at the right edge (380 + 20 = 400), and both end at 180, just above the
        // scroll bar at 182.
        EXPECT_EQ (tone.view.getZoomInButton().getBounds(), juce::Rectangle<int> (357, 160, 20, 20));
        EXPECT_EQ (tone.view.getZoomOutButton().getBounds(), juce::Rectangle<int> (380, 160, 20, 20));
        EXPECT_EQ (tone.view.getScrollBar().getBounds(), juce::Rectangle<int> (2, 182, 396, 16));
    }

    // A tiny block still shows at least a millisecond.
    SoundFileView tiny (44100, waveform, background);
    // One percent of 0.01 s would be 0.0001 s, so here the lower limit of 0.001 s decides the
    // result.
    tiny.setZoomFactor (0.99);
    tiny.setWaveform (SoundTest::makeTone (0.01), 1);
    EXPECT_NEAR (tiny.getVisibleRange().getLength(), 0.001, 1e-9);
}

// Each press moves the zoom by a tenth of the whole. Nine presses in leave 1 - 0.9 = 0.1 of 4 s,
// or 0.4 s. The tenth would leave nothing, so the one percent limit gives 0.04 s.
TEST (SoundFileView, ZoomButtonsStepBetweenAllAndOnePercent)
{
    ToneView tone;
    tone.press (tone.view.getZoomInButton(), 9);
    EXPECT_NEAR (tone.visibleLength(), 0.4, 1e-9);

    tone.press (tone.view.getZoomInButton());
    EXPECT_NEAR (tone.visibleLength(), 0.04, 1e-9);

    // Presses past the limit change nothing and must not add up in the factor, or the way back out
    // would need extra presses.
    tone.press (tone.view.getZoomInButton(), 3);
    EXPECT_NEAR (tone.visibleLength(), 0.04, 1e-9);
    EXPECT_LE (tone.view.getZoom(), 1.0);

    // Thirteen presses went in, so fourteen out is one more than could be needed. The factor has
    // to stop at 0, or the single press in that follows would not reach 3.6 s.
    tone.press (tone.view.getZoomOutButton(), 14);
    EXPECT_NEAR (tone.visibleLength(), 4.0, 1e-9);
    EXPECT_GE (tone.view.getZoom(), 0.0);

    // Out of zoom at 0, one press in goes straight to 10 %.
    tone.press (tone.view.getZoomInButton());
    EXPECT_NEAR (tone.visibleLength(), 3.6, 1e-9);
}

TEST (SoundFileView, WheelScrollsInsideTheDataOnlyPastHalfASecond)
{
    // Only the horizontal delta is set. The negative one moves the visible range later in the
    // data, the positive one earlier.
    const juce::MouseWheelDetails left { -1.0f, 0.0f, false, false, false };
    const juce::MouseWheelDetails right { 1.0f, 0.0f, false, false, false };

    ToneView tone (44100, 0.5);
    // Half of 4 s is shown around the middle of the data: (4 - 2) / 2 puts the start at 1 s.
    ASSERT_NEAR (tone.view.getVisibleRange().getStart(), 1.0, 1e-9);
    tone.view.mouseWheelMove (makeMouseEvent (tone.view, { 10.0f, 10.0f }), left);
    EXPECT_NEAR (tone.view.getVisibleRange().getStart(), 1.2, 1e-9);
    EXPECT_NEAR (tone.visibleLength(), 2.0, 1e-9);

    // From 1.2 s the start can move only 0.8 s further before the end meets the data's end at 4 s.
    // Twenty more steps therefore test the stop, not the distance.
    for (int i = 0; i < 20; ++i)
        tone.view.mouseWheelMove (makeMouseEvent (tone.view, { 10.0f, 10.0f }), left);

    EXPECT_NEAR (tone.view.getVisibleRange().getEnd(), 4.0, 1e-9);

    for (int i = 0; i < 40; ++i)
        tone.view.mouseWheelMove (makeMouseEvent (tone.view, { 10.0f, 10.0f }), right);

    EXPECT_NEAR (tone.view.getVisibleRange().getStart(), 0.0, 1e-9);

    // Zoomed to half of 0.5 s, this tone has hidden data on both sides, yet the wheel must leave
    // it alone. The ranges are compared exactly because nothing may move.
    ToneView shortTone (44100, 0.5, 0.5);
    const auto before = shortTone.view.getVisibleRange();
    shortTone.view.mouseWheelMove (makeMouseEvent (shortTone.view, { 10.0f, 10.0f }), left);
    EXPECT_EQ (shortTone.view.getVisibleRange(), before);
}

// The expected samples do not depend on the host rate. At 100 pixels a second, x = 100 is 1 s and
// 44100 samples, and the 200 pixels up to x = 300 are 2 s and 88200 samples. A drag to the left
// gives the same region, since the start is its left edge.
TEST (SoundFileView, SelectionInSamplesOfTheViewAtAnyHostRate)
{
    struct Case
    {
        const char* what;
        float fromX, toX;
        juce::int64 start, length;
    };

    const Case cases[] {
        { "drag right", 100.0f, 300.0f, 44100, 88200 },
        { "drag left", 300.0f, 100.0f, 44100, 88200 },
        { "click", 50.0f, 50.0f, 22050, 0 },
        { "drag from the left edge", 0.0f, 200.0f, 0, 88200 },
    };

    for (const auto hostRate : { 44100, 48000, 96000 })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.what) + " at " + juce::String (hostRate));
            ToneView tone (hostRate);
            ChangeCount changes;
            tone.view.addChangeListener (&changes);
            tone.drag (c.fromX, c.toX);
            tone.view.dispatchPendingMessages();

            // The region is held in seconds; toSamples turns it into samples at 44100 a second.
            EXPECT_EQ (SoundFileView::toSamples (tone.view.regionStart), c.start);
            EXPECT_EQ (SoundFileView::toSamples (tone.view.regionLength), c.length);
            EXPECT_EQ (changes.messages, 1) << "press and release coalesce";
            // The counter is declared after the view and so destroyed before it; it has to be
            // taken off the view's list while it still exists.
            tone.view.removeChangeListener (&changes);
        }
    }
}

TEST (SoundFileView, PopupPressesAndUnselectableViewsKeepTheSelection)
{
    ToneView tone;
    tone.drag (100.0f, 300.0f);
    ChangeCount changes;
    tone.view.addChangeListener (&changes);

    // Right button, ctrl with the left button, and ctrl alone: the marker
    // stays where it was; only the release sends.
    for (const auto mods : { juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier),
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier),
                             juce::ModifierKeys (juce::ModifierKeys::ctrlModifier) })
    {
        EXPECT_TRUE (SoundFileView::isPopupClick (mods));
        // An ordinary press at x = 20 would move the marker to 0.2 s, or 8820 samples, and clear
        // the length. Both values must stay those of the first drag.
        tone.view.mouseDown (makeMouseEvent (tone.view, { 20.0f, 100.0f }, mods));
        EXPECT_EQ (SoundFileView::toSamples (tone.view.regionStart), 44100);
        EXPECT_EQ (SoundFileView::toSamples (tone.view.regionLength), 88200);
        tone.view.dispatchPendingMessages();
        EXPECT_EQ (changes.messages, 0) << "a popup press sends nothing";
    }

    EXPECT_FALSE (SoundFileView::isPopupClick (juce::ModifierKeys::leftButtonModifier));
    // Removed here so that the drags below are not counted and the view keeps no pointer to a
    // counter that is destroyed first.
    tone.view.removeChangeListener (&changes);

    // Unselectable: the press still sets the marker, the drag selects nothing.
    tone.view.selectable = false;
    tone.drag (200.0f, 300.0f);
    // The press at x = 200 is 2 s, or 88200 samples. The length of the first drag is gone, because
    // a press starts a new region of length 0.
    EXPECT_EQ (SoundFileView::toSamples (tone.view.regionStart), 88200);
    EXPECT_EQ (tone.view.regionLength, 0.0);

    // A drag that leaves the view is not followed.
    tone.view.selectable = true;
    // The view ends at x = 400. The drag to 450 is ignored, not cut off at the edge, so the length
    // keeps the 0 set by the press.
    tone.drag (100.0f, 450.0f);
    EXPECT_EQ (tone.view.regionLength, 0.0);
}

// A float holds every whole number only up to 2 to the 24th, 16777216. The odd 17651025 (400.25 ×
// 44100) lies above that and would be rounded to an even neighbour, so the conversion has to stay
// in double precision.
TEST (SoundFileView, SampleConversionKeepsEverySamplePastTwoToThe24)
{
    struct Case
    {
        double seconds;
        juce::int64 samples;
    };

    for (const auto& [seconds, samples] : { Case { 1.5, 66150 }, Case { 0.25, 11025 }, Case { 400.25, 17651025 },
                                            Case { 3600.5, 158782050 } })
    {
        SCOPED_TRACE (seconds);
        EXPECT_EQ (SoundFileView::toSamples (seconds), samples);
        // The times are multiples of a quarter second, which a double holds exactly, so the way
        // back can be compared for equality.
        EXPECT_EQ (SoundFileView::toSeconds (static_cast<double> (samples)), seconds);
    }
}

// The scrubber position is in samples at 44100 a second, whatever rate the host runs at: 88200 is
// 2 s. Read at 48000 it would be 1.8375 s, and the range and the line would both be off.
TEST (SoundFileView, ScrubberUsesTheViewsTimeBaseAndAZoomedViewFollowsIt)
{
    for (const auto hostRate : { 44100, 48000 })
    {
        SCOPED_TRACE (hostRate);
        ToneView tone (hostRate, 0.5);
        tone.view.setScrubberPos (88200.0);
        EXPECT_TRUE (tone.view.getScrubber().isVisible());
        EXPECT_NEAR (tone.view.getVisibleRange().getStart(), 1.0, 1e-9);
        EXPECT_NEAR (tone.view.getVisibleRange().getEnd(), 3.0, 1e-9);
        EXPECT_NEAR (tone.view.getScrubber().getRectangle().topLeft.x, 200.0f, 0.01f) << "drawn in the middle";

        // This is 3.5 s. Centred on it, 2 s of data would span 2.5 to 4.5 s, so the range is
        // pushed back to 2 to 4 s. The line then leaves the middle: 1.5 s at 200 pixels a second
        // is x = 300.
        tone.view.setScrubberPos (154350.0);
        EXPECT_NEAR (tone.view.getVisibleRange().getEnd(), 4.0, 1e-9) << "kept inside the data";
        EXPECT_NEAR (tone.view.getScrubber().getRectangle().topLeft.x, 300.0f, 0.01f);

        // The same at the other end: the range stops at 0 to 2 s and the line goes to the left
        // edge.
        tone.view.setScrubberPos (0.0);
        EXPECT_NEAR (tone.view.getVisibleRange().getStart(), 0.0, 1e-9);
        EXPECT_NEAR (tone.view.getScrubber().getRectangle().topLeft.x, 0.0f, 0.01f);
    }

    // Unzoomed, the view stays; the line moves.
    ToneView whole (48000, 0.0);
    // All 4 s fit in 400 pixels, so 2 s is drawn at x = 200.
    whole.view.setScrubberPos (88200.0);
    EXPECT_NEAR (whole.visibleLength(), 4.0, 1e-9);
    EXPECT_NEAR (whole.view.getScrubber().getRectangle().topLeft.x, 200.0f, 0.01f);
}

TEST (SoundFileView, ScrubberWithoutDataOrWhenDisabled)
{
    // No data: an empty visible range, nothing to divide by.
    SoundFileView empty (44100, waveform, background);
    empty.setBounds (0, 0, 400, 200);
    empty.setZoomFactor (0.5);
    empty.setScrubberPos (88200.0);
    EXPECT_FALSE (empty.getScrubber().isVisible());

    ToneView tone (44100, 0.5);
    tone.view.scrubberEnabled = false;
    // Hidden by hand first, to show that setting a position does not bring the line back while the
    // scrubber is disabled.
    tone.view.getScrubber().setVisible (false);
    tone.view.setScrubberPos (88200.0);
    EXPECT_FALSE (tone.view.getScrubber().isVisible());
    EXPECT_NEAR (tone.view.getVisibleRange().getStart(), 1.0, 1e-9);
}

// Arguments are start and end in seconds. A range that runs past the data keeps its length and is
// moved, not cut: 3 to 5 s becomes 2 to 4 s.
TEST (SoundFileView, VisibleRangeStaysInsideTheData)
{
    ToneView tone;
    tone.view.setVisibleRange (1.0, 2.0);
    EXPECT_EQ (tone.view.getVisibleRange(), juce::Range<double> (1.0, 2.0));

    tone.view.setVisibleRange (3.0, 5.0);
    EXPECT_EQ (tone.view.getVisibleRange(), juce::Range<double> (2.0, 4.0));

    tone.view.setVisibleRange (2.0, 2.0);
    EXPECT_EQ (tone.view.getVisibleRange(), juce::Range<double> (0.0, 4.0)) << "an empty range shows all data";
}

TEST (SoundFileView, DrawsWaveformSelectionOrTheEmptyText)
{
    // Three tests that do not overlap for the plain colours: pure green and dark blue each have a
    // channel far below the 200 that whitish asks of all three.
    const auto isBackground = [] (juce::Colour c) { return DrawingTest::near (c, background); };
    const auto isWaveform = [] (juce::Colour c) { return DrawingTest::near (c, waveform, 40); };
    const auto isWhitish = [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200; };

    SoundFileView empty (44100, waveform, background);
    empty.setBounds (0, 0, 400, 200);
    const auto emptyImage = DrawingTest::render (empty);
    DrawingTest::keepSnapshot (emptyImage, "soundfiler-empty");
    EXPECT_GT (DrawingTest::countPixels (emptyImage, isWhitish), 50) << "the empty text";
    EXPECT_EQ (DrawingTest::countPixels (emptyImage, isWaveform), 0);
    EXPECT_TRUE (isBackground (emptyImage.getPixelAt (10, 10)));

    // The negative zoom hides the buttons, so they do not cover part of the image. The drag
    // selects 1 to 3 s, drawn from x = 100 to 300.
    ToneView tone (44100, -1.0);
    tone.drag (100.0f, 300.0f);
    const auto image = DrawingTest::render (tone.view);
    DrawingTest::keepSnapshot (image, "soundfiler-selection");

    // Waveform left of the selection, background above the waveform area,
    // the selection tinted across its width.
    EXPECT_GT (DrawingTest::countPixels (image.getClippedImage ({ 10, 12, 80, 170 }), isWaveform), 500);
    EXPECT_TRUE (isBackground (image.getPixelAt (50, 5)));
    // The same height is read inside the selection at x = 200 and outside it at x = 350. Only the
    // selection can account for the difference: its tint is neither the background nor the
    // waveform colour.
    EXPECT_FALSE (isBackground (image.getPixelAt (200, 15)));
    EXPECT_FALSE (isWaveform (image.getPixelAt (200, 15)));
    EXPECT_TRUE (isBackground (image.getPixelAt (350, 15)));
}

TEST (SoundFileView, FilesComeThroughTheBoundedReader)
{
    TestSupport::ScratchFolder folder;
    const auto tone = SoundTest::writeToneWav (folder.folder.getChildFile ("tone.wav"), 4.0);
    const auto fast = SoundTest::writeToneWav (folder.folder.getChildFile ("fast.wav"), 1.0, 48000.0);
    // Starts like a WAV file but cannot be decoded, so it gets past a check of the name and fails
    // on its contents.
    const auto broken = folder.write ("broken.wav", "RIFF, but no sound in it");
    const auto fifo = folder.folder.getChildFile ("stream.wav");
    // Opening a FIFO for reading normally blocks until something opens it for writing, and nothing
    // here does. A reader that simply opened it would hang the test.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    // Built for 48000, so the lengths below also show that the host rate has no part in them.
    SoundFileView view (48000, waveform, background);
    view.setBounds (0, 0, 400, 200);
    ASSERT_TRUE (view.setFile (tone).wasOk());
    EXPECT_NEAR (view.getTotalLength(), 4.0, 1e-9);

    // Refused or undecodable: the waveform stays, the reason comes back.
    const TestSupport::CallTimer reading;

    // Three ways to fail: contents that do not decode, something that is not a regular file, and a
    // name that does not exist. Each must name the file in its message and leave the 4 s tone
    // shown.
    for (const auto& file : { broken, fifo, folder.folder.getChildFile ("missing.wav") })
    {
        SCOPED_TRACE (file.getFileName());
        const auto result = view.setFile (file);
        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().contains (file.getFileName())) << result.getErrorMessage();
        EXPECT_TRUE (view.hasData());
        EXPECT_NEAR (view.getTotalLength(), 4.0, 1e-9);
    }

    EXPECT_LT (reading.waited(), 1.0) << "the FIFO is not waited on: it took " << reading.took() << " s";

    // The file's own rate changes nothing: 48000 samples span 48000 / 44100 s.
    ASSERT_TRUE (view.setFile (fast).wasOk());
    // About 1.088 s, although the tone was written as 1 s at 48000: the view counts its samples at
    // 44100 a second.
    EXPECT_NEAR (view.getTotalLength(), 48000.0 / 44100.0, 1e-9);

    // Unlike the refusals above, a folder succeeds and empties the view.
    ASSERT_TRUE (view.setFile (folder.folder).wasOk());
    EXPECT_FALSE (view.hasData());
}
