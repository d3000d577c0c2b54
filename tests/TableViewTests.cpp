// The function-table view on its own: which samples make a sample view,
// amplitude ranges and on/off tables, zoom and the scrubber, what it paints
// (grid, fill, flat tables, toggle cells), degenerate tables, and presses
// on a sample view; then views placed in a running editor.

#include "DrawingTestHelpers.h"
#include "EditorTestHelpers.h"
#include "TableView.h"
#include "RoundButton.h"

#include <cmath>

namespace
{
using DrawingTest::near;
using Vorrist::TableView;
using Points = juce::Array<float, juce::CriticalSection>;

// Opaque primaries far apart in every channel that matters, so the tolerance of 8 used by the
// checks below cannot take table, ground and grid for one another.
const juce::Colour tableRed (0xffff0000);
const juce::Colour groundBlack (0xff000000);
const juce::Colour gridGreen (0xff00ff00);

// Calls value once for each index from 0 to count - 1, in order. A count of 0 gives an empty
// table, and the callback is not kept after the return.
Points pointsOf (int count, const std::function<float (int)>& value)
{
    Points points;

    for (int i = 0; i < count; ++i)
        points.add (value (i));

    return points;
}

// One full cycle over the table. Point i stands at i / count of the cycle, so the last point stops
// one step short of the start value: with 1024 points the peak is point 256 and the trough point
// 768.
Points sine (int count)
{
    return pointsOf (count, [count] (int i) { return static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * i / count)); });
}

// One channel at 0.01 radians per sample, a cycle of about 628 samples. The type of the result
// matters as much as its content: a buffer selects the sample overload of setWaveform, an array of
// points the waveform one.
juce::AudioBuffer<float> samples (int count)
{
    juce::AudioBuffer<float> buffer (1, count);

    for (int i = 0; i < count; ++i)
        buffer.setSample (0, i, static_cast<float> (std::sin (0.01 * i)));

    return buffer;
}

// Builds the array that setAmpRanges takes. As the cases below show, its entries are minimum,
// maximum, table number (-1 addresses any table) and an optional increment.
juce::var list (std::initializer_list<double> values)
{
    juce::Array<juce::var> items;

    for (auto v : values)
        items.add (v);

    return items;
}

// A view as the stack sets it up, of width × height, opaque black behind a
// red table; without a scroll bar the plot fills the whole height.
struct View
{
    // The size comes last because setSize triggers the layout, which has to find the table and the
    // scroll bar settings already in place. Hiding the bar alone would still reserve its strip, so
    // its height is set to 0 as well.
    View (int gen, int width = 200, int height = 100, bool withScrollBar = false, int number = 1)
    {
        view.initialiseTable (number, tableRed, gen);
        view.backgroundColour = groundBlack;

        if (! withScrollBar)
        {
            view.showScrollBar = false;
            view.scrollBarHeight = 0;
        }

        view.setSize (width, height);
    }

    juce::Image snapshot (const juce::String& name)
    {
        auto image = DrawingTest::render (view);
        DrawingTest::keepSnapshot (image, name);
        return image;
    }

    TableView view;
};

// Counts callbacks, not sends: a ChangeBroadcaster delivers asynchronously and merges sends still
// pending into one callback. Tests therefore dispatch pending messages before they read count. The
// broadcaster keeps a plain pointer, so a counter declared after its view, and destroyed before
// it, has to be removed first.
struct MessageCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

// Tight on purpose: a pixel blended half and half between table and ground at an antialiased edge
// passes neither of these two checks.
bool isRed (juce::Colour c) { return near (c, tableRed, 8); }
bool isBlack (juce::Colour c) { return near (c, groundBlack, 8); }

// Every bound of the view's children is a sane pixel position.
void expectSaneLayout (TableView& view, const char* what)
{
    for (auto* child : view.getChildren())
    {
        const auto b = child->getBounds();
        // A position computed from a division by zero turns into an enormous integer, which this
        // bound catches. It has to stay generous, since a deep zoom rightly makes the handle layer
        // many thousands of pixels wide.
        EXPECT_LT (std::abs (b.getX()) + std::abs (b.getY()) + std::abs (b.getWidth()) + std::abs (b.getHeight()),
                   100000000)
            << what << ": " << b.toString();
    }

    // These three are quotients of table size, visible range and pixel width, so an empty table or
    // range would show up here as infinity or NaN before it reached a pixel position.
    EXPECT_TRUE (std::isfinite (view.getPixelsPerPoint())) << what;
    EXPECT_TRUE (std::isfinite (view.getOnOffRatio())) << what;
    EXPECT_TRUE (std::isfinite (view.getVisiblePointCount())) << what;
}
} // namespace

// Points make a waveform view whatever their number here, while a buffer makes a sample view only
// if the view takes it. For GEN 10 the limit lies between 44101 samples, refused, and 44102,
// taken; GEN 1 takes even 1000.
TEST (TableView, WaveformAndSampleViewsByTheirSize)
{
    View waveform (10);
    waveform.view.setWaveform (sine (44100), true);
    EXPECT_FALSE (waveform.view.isSampleView());
    EXPECT_DOUBLE_EQ (waveform.view.getVisiblePointCount(), 44100.0);
    EXPECT_GT (DrawingTest::countPixels (waveform.snapshot ("gentable-44100"), isRed), 1000);

    struct Case
    {
        int gen;
        int sampleCount;
        // Whether the view switches to the samples; if not, it keeps the table it had.
        bool taken;
    };

    for (const auto& c : { Case { 10, 44101, false }, Case { 10, 44102, true }, Case { 7, 100000, true },
                           Case { 1, 1000, true } })
    {
        View shown (c.gen);
        // Points go in first so that a refused buffer can be told from a lost table: after 44101
        // samples the GEN 10 view must still report these 64 points.
        shown.view.setWaveform (sine (64), true);
        shown.view.setWaveform (samples (c.sampleCount));
        const auto what = juce::String (c.gen) + " / " + juce::String (c.sampleCount);

        EXPECT_EQ (shown.view.isSampleView(), c.taken) << what;
        EXPECT_EQ (shown.view.getTableSize(), c.taken ? c.sampleCount : (c.gen == 1 ? 0 : 64)) << what;
        EXPECT_EQ (shown.view.getThumbnail() != nullptr, c.taken) << what;

        if (c.taken)
        {
            EXPECT_EQ (shown.view.viewKind, 1) << what;
            // The visible range is in seconds and a new sample view shows all of it: 44102 samples
            // at 44100 per second end just after 1 s.
            EXPECT_NEAR (shown.view.getVisibleRange().getEnd(), c.sampleCount / TableView::sampleRate, 1.0e-9) << what;
            EXPECT_GT (DrawingTest::countPixels (shown.snapshot ("gentable-samples-" + juce::String (c.gen)), isRed), 100)
                << what;
        }
    }

    // A sample view keeps its samples when points arrive.
    View gen1 (1);
    gen1.view.setWaveform (samples (500));
    gen1.view.setWaveform (sine (64), true);
    EXPECT_EQ (gen1.view.getTableSize(), 500);
}

// The range of the points stands in when the list is addressed to another table or has fewer than
// three entries. The increment is read all the same, and is 0.01 without a fourth entry. A table
// is on/off when its range is 0 to 1 and its increment 1: { -4, 4, 5, 1 } is for table 5, so table
// 3 keeps 0 to 1 and becomes on/off, while { -4, 4, 3, 1 } applies and does not. A minimum above
// the maximum collapses to an empty range at the maximum.
TEST (TableView, AmplitudeRangesAndOnOffTables)
{
    struct Case
    {
        juce::var ranges;
        juce::Range<float> expectedRange;
        double expectedIncrement;
        bool onOff;
    };

    // Table 3 holds points from 0 to 1.
    const Case cases[] = {
        { list ({ 0, 1, 5, 1 }), { 0.0f, 1.0f }, 1.0, true },
        { list ({ -4, 4, 5, 1 }), { 0.0f, 1.0f }, 1.0, true },
        { list ({ -4, 4, 3, 1 }), { -4.0f, 4.0f }, 1.0, false },
        { list ({ -2, 2, -1 }), { -2.0f, 2.0f }, 0.01, false },
        { list ({ 0, 2, -1, 0.5 }), { 0.0f, 2.0f }, 0.5, false },
        { list ({ 5, 1, 3 }), { 1.0f, 1.0f }, 0.01, false },
        { list ({ 0, 1 }), { 0.0f, 1.0f }, 0.01, false },
    };

    for (const auto& c : cases)
    {
        View shown (-2, 200, 100, false, 3);
        // Alternating 0 and 1 give the points a range of exactly 0 to 1, the value expected
        // wherever a list is not applied.
        shown.view.setWaveform (pointsOf (8, [] (int i) { return static_cast<float> (i % 2); }), true);
        shown.view.setAmpRanges (c.ranges);
        const auto what = juce::JSON::toString (c.ranges, true);

        EXPECT_EQ (shown.view.getAmplitudeRange(), c.expectedRange) << what;
        // The handle layer holds its own copy of range and mode, so both are checked there too; a
        // view and a layer that disagreed would place handles off the curve.
        EXPECT_EQ (shown.view.getHandleViewer().amplitudeRange, c.expectedRange) << what;
        EXPECT_DOUBLE_EQ (shown.view.ampIncrement, c.expectedIncrement) << what;
        EXPECT_EQ (shown.view.getOnOffRatio() == 1.0, c.onOff) << what;
        EXPECT_EQ (shown.view.getHandleViewer().onOffMode, c.onOff) << what;
    }
}

TEST (TableView, ZoomAndScrubberFollowTheTable)
{
    View shown (10, 200, 100, true);
    shown.view.setWaveform (sine (1000), true);
    // Ranges are in seconds even for a table of points: 1000 points last about 0.0227 s.
    const auto total = 1000 / TableView::sampleRate;

    // A zoom factor z leaves 1 - z of the table visible. Half of it, taken around the middle, runs
    // from a quarter to three quarters, which is points 250 to 750.
    shown.view.setZoomFactor (0.5);
    EXPECT_NEAR (shown.view.getVisibleRange().getStart(), total / 4, 1.0e-12);
    EXPECT_NEAR (shown.view.getVisibleRange().getEnd(), total * 3 / 4, 1.0e-12);
    EXPECT_NEAR (shown.view.getFirstVisiblePoint(), 250.0, 1.0e-6);
    EXPECT_NEAR (shown.view.getVisiblePointCount(), 500.0, 1.0e-6);
    // The handle layer spans the whole table at this magnification.
    EXPECT_EQ (shown.view.getHandleViewer().getWidth(), 400);
    // Half the table fills 200 pixels, so all of it needs 400, and its first visible quarter puts
    // 100 of them left of the view.
    EXPECT_EQ (shown.view.getHandleViewer().getX(), -100);

    // The scrubber position is a fraction of the table, and the view centres on it. Centring on
    // 0.02 with half the table visible would start at -0.23, so the range is held at 0 and keeps
    // its length rather than being cut short.
    shown.view.setScrubberPos (0.02);
    EXPECT_TRUE (shown.view.getScrubber().isVisible());
    EXPECT_NEAR (shown.view.getVisibleRange().getStart(), 0.0, 1.0e-12);
    EXPECT_NEAR (shown.view.getVisibleRange().getLength(), total / 2, 1.0e-12);

    // Now there is room on both sides: 0.5 less half of the visible 0.5 starts the view at a
    // quarter.
    shown.view.setScrubberPos (0.5);
    EXPECT_NEAR (shown.view.getVisibleRange().getStart(), total / 4, 1.0e-12);
    EXPECT_NEAR (shown.view.getScrollPosition(), total / 4, 1.0e-12);
    EXPECT_EQ (shown.view.getHandleViewer().getX(), -100);
    // The bar stands at the middle of the view once it has followed.
    shown.view.setScrubberPos (0.5);
    EXPECT_NEAR (shown.view.getScrubber().getBounds().getX(), 100, 1);

    // Factor 0 shows the whole table again, and the layer shrinks back to the width of the view.
    shown.view.setZoomFactor (0.0);
    EXPECT_NEAR (shown.view.getVisibleRange().getEnd(), total, 1.0e-12);
    EXPECT_EQ (shown.view.getHandleViewer().getWidth(), 200);

    // A sample view tells the other views of its stack where it scrolled.
    View sampled (1, 200, 100, true);
    MessageCounter messages;
    sampled.view.addChangeListener (&messages);
    // 88200 samples last 2 s, so a factor of 0.5 leaves 1 s visible, from 0.5 s to 1.5 s.
    sampled.view.setWaveform (samples (88200));
    sampled.view.setZoomFactor (0.5);
    EXPECT_NEAR (sampled.view.getVisibleRange().getStart(), 0.5, 1.0e-9);

    // 0.75 of 2 s is 1.5 s; centred there, the visible second starts at 1.0 s, which is also the
    // last start that still fits the table.
    sampled.view.setScrubberPos (0.75);
    EditorTest::dispatchPendingMessages();
    EXPECT_EQ (messages.count, 1);
    EXPECT_EQ (sampled.view.getMessage(), "updateScrollingPosition");
    EXPECT_NEAR (sampled.view.getVisibleRange().getStart(), 1.0, 1.0e-9);
    EXPECT_NEAR (sampled.view.getScrollPosition(), 1.0, 1.0e-9);

    // The view moves back to the start, but this scroll sends nothing: the count stays at 1
    // although the visible range has changed.
    sampled.view.setScrubberPos (0.01);
    EditorTest::dispatchPendingMessages();
    EXPECT_EQ (messages.count, 1);
    EXPECT_NEAR (sampled.view.getVisibleRange().getStart(), 0.0, 1.0e-9);
    sampled.view.removeChangeListener (&messages);
}

// A view up to 300 pixels wide has 10 divisions, a wider one 20. Both outer edges carry a line,
// hence 11 and 21 lines.
TEST (TableView, GridDivisionsFollowTheWidth)
{
    for (const auto& [width, lines] : { std::pair { 300, 11 }, std::pair { 301, 21 } })
    {
        View shown (10, width, 100);
        shown.view.drawGrid = true;
        shown.view.gridColour = gridGreen;
        shown.view.fill = false;
        shown.view.setWaveform (sine (1024), true);
        const auto image = shown.snapshot ("gentable-grid-" + juce::String (width));

        int columns = 0;

        // Walking along one row meets each vertical line once. The row must not hold a horizontal
        // grid line, which would count at every column; row 7 is clear of them.
        for (int x = 0; x < width; ++x)
            if (near (image.getPixelAt (x, 7), gridGreen))
                ++columns;

        EXPECT_EQ (columns, lines) << width;
    }
}

// With constant tables one column shows where the fill starts and ends. Without a scroll bar a
// value v lies at (max - v) / (max - min) of the 100 pixels. GEN 10 fills between there and the
// middle, so value 1 in 0 to 1 covers the upper half and value 0 the lower; GEN -7 and -2 fill to
// the bottom.
TEST (TableView, FillRunsToItsBaseLine)
{
    struct Case
    {
        int gen;
        juce::var ranges;
        float value;
        std::vector<DrawingTest::Probe> probes;
    };

    const Case cases[] = {
        // Midway between minimum and maximum, inside the plot.
        { 10, list ({ 0, 1, -1 }), 1.0f, { { { 100, 5 }, isRed, "top" }, { { 100, 45 }, isRed, "above middle" },
                                           { { 100, 55 }, isBlack, "below middle" }, { { 100, 95 }, isBlack, "bottom" } } },
        { 10, list ({ 0, 1, -1 }), 0.0f, { { { 100, 5 }, isBlack, "top" }, { { 100, 55 }, isRed, "below middle" },
                                           { { 100, 95 }, isRed, "bottom" } } },
        { 10, list ({ -1, 1, -1 }), 1.0f, { { { 100, 45 }, isRed, "above middle" }, { { 100, 55 }, isBlack, "below middle" } } },
        // Drawn tables fill down to their minimum.
        { -7, list ({ 0, 1, -1 }), 1.0f, { { { 100, 5 }, isRed, "top" }, { { 100, 95 }, isRed, "bottom" } } },
        { -2, list ({ 0, 1, -1 }), 0.5f, { { { 100, 45 }, isBlack, "above half" }, { { 100, 55 }, isRed, "below half" },
                                           { { 100, 95 }, isRed, "bottom" } } },
    };

    for (const auto& c : cases)
    {
        View shown (c.gen);
        // Set before the points this time: the range has to survive their arrival. Otherwise the
        // equal points would bring their own empty range and leave a single line instead of a
        // fill.
        shown.view.setAmpRanges (c.ranges);
        shown.view.setWaveform (pointsOf (100, [&c] (int) { return c.value; }), true);
        SCOPED_TRACE (juce::String (c.gen) + " " + juce::String (c.value));
        DrawingTest::expectProbes (shown.snapshot ("gentable-fill-" + juce::String (c.gen)), c.probes);
    }
}

TEST (TableView, BarsAndOutlinesOfSmallTables)
{
    View bars (-2);
    bars.view.setAmpRanges (list ({ 0, 1, -1 }));
    // Two points share 200 pixels, so each bar is 100 wide. The first reaches the top; the second,
    // at 0.5, starts at y = 50, between the probes at 30 and 70.
    bars.view.setWaveform (pointsOf (2, [] (int i) { return i == 0 ? 1.0f : 0.5f; }), true);
    const auto image = bars.snapshot ("gentable-bars");
    // Gradient from yellow at the top left to red at the bottom right.
    const auto first = image.getPixelAt (20, 20);
    // Near the yellow end of the gradient green is still strong, so isRed would fail here; the
    // channels are checked one by one.
    EXPECT_GT (first.getRed(), 200);
    EXPECT_GT (first.getGreen(), 100);
    EXPECT_TRUE (isBlack (image.getPixelAt (150, 30))) << "above the lower bar";
    EXPECT_GT (image.getPixelAt (150, 70).getRed(), 200) << "inside the lower bar";

    View outlined (10);
    outlined.view.fill = false;
    outlined.view.outlineThickness = 3.0f;
    outlined.view.setAmpRanges (list ({ -1, 1, -1 }));
    outlined.view.setWaveform (pointsOf (100, [] (int) { return 0.0f; }), true);
    DrawingTest::expectProbes (outlined.snapshot ("gentable-outline"),
                               { { { 100, 50 }, isRed, "the line" }, { { 100, 40 }, isBlack, "above" },
                                 { { 100, 60 }, isBlack, "below" } });
}

TEST (TableView, ViewsEndAtTheirLastPoint)
{
    // Tables that end high, shown whole: the right edge holds the last
    // value and draws nothing down to 0 (mid-height, or the bottom).
    for (const auto count : { 100, 200, 88200, 88201 })
    {
        SCOPED_TRACE (count);
        // The two large counts go through the sample view, the small ones through the waveform.
        // 100 points give two pixels to a point and 200 give one; 88200 and 88201 try an even and
        // an odd number of samples over the same width.
        View shown (count > 44101 ? 1 : 10);
        shown.view.fill = false;
        shown.view.outlineThickness = 2.0f;
        shown.view.setAmpRanges (list ({ -1, 1, -1 }));

        if (count > 44101)
        {
            juce::AudioBuffer<float> loud (1, count);
            // A new AudioBuffer does not zero its memory, and only the second half is written
            // below.
            loud.clear();

            for (int i = count / 2; i < count; ++i)
                loud.setSample (0, i, 0.9f);

            shown.view.setWaveform (loud);
        }
        else
        {
            shown.view.setWaveform (pointsOf (count, [count] (int i) { return i < count / 2 ? -0.5f : 0.9f; }), true);
        }

        const auto image = shown.snapshot ("gentable-end-" + juce::String (count));
        const auto lastColumns = image.getClippedImage ({ 190, 0, 10, 100 });
        // Looser than isRed, so that blended pixels of a thin or steep line count as well; a faint
        // line down to 0 would otherwise go unnoticed.
        const auto red = DrawingTest::areaWhere (lastColumns, lastColumns.getBounds(),
                                                 [] (juce::Colour c) { return c.getRed() > 60 && c.getGreen() < 40; });
        // An empty area has its bottom at 0 and would pass the next check with nothing drawn. The
        // value 0.9 lies at y = 5, whereas a drop to 0 would reach 50; the limit of 35 leaves room
        // for line thickness and blending.
        ASSERT_FALSE (red.isEmpty());
        EXPECT_LT (red.getBottom(), 35) << red.toString();
    }
}

// The bar is inset by 2 at each side and the right margin comes off its width: 200 - 60 - 4 = 136.
// A margin of 197 would leave -1, which is held at 0. A hidden bar is parked outside the view at x
// = -1000, yet the layer stays at 75 because the strip's height is unchanged.
TEST (TableView, LayoutOfScrollBarAndHandleLayer)
{
    struct Case
    {
        bool scrollBar;
        int rightMargin;
        bool onOff;
        juce::Rectangle<int> bar;
        int layerHeight;
    };

    // A 200 × 100 view: a scroll strip of 25 leaves a bar of 16 above the
    // bottom; the layer keeps clear of the bar and the handle margin unless
    // the table is on/off.
    const Case cases[] = {
        { true, 0, false, { 2, 82, 196, 16 }, 75 },
        { true, 60, false, { 2, 82, 136, 16 }, 75 },
        { true, 197, false, { 2, 82, 0, 16 }, 75 },
        { true, 0, true, { 2, 82, 196, 16 }, 100 },
        { false, 0, false, { -1000, 0, 100, 10 }, 75 },
    };

    for (const auto& c : cases)
    {
        // A bare TableView, since the View helper would set its size before these settings were
        // made; here setBounds comes last and lays everything out once they are known.
        TableView view;
        view.initialiseTable (1, tableRed, -2);
        view.showScrollBar = c.scrollBar;
        view.scrollBarRightMargin = c.rightMargin;
        view.setWaveform (pointsOf (16, [] (int i) { return static_cast<float> (i % 2); }), true);
        // With the range at 0 to 1 the increment alone decides: 1 makes the table on/off, 0.5 does
        // not.
        view.setAmpRanges (list ({ 0, 1, -1, c.onOff ? 1.0 : 0.5 }));
        view.setBounds (0, 0, 200, 100);
        SCOPED_TRACE (c.bar.toString());

        EXPECT_EQ (view.getScrollBar().getBounds(), c.bar);
        EXPECT_EQ (view.getHandleViewer().getWidth(), 200);
        EXPECT_EQ (view.getHandleViewer().getHeight(), c.layerHeight);
    }

    // The scrubber is the table colour, brightened.
    TableView coloured;
    coloured.initialiseTable (1, juce::Colour (0xff204060), 10);
    const auto fill = coloured.getScrubber().getFill().colour;
    // Brightening by 0.4 divides the distance to white by 1.4 and drops the fraction: 0x20 is 32,
    // and 255 - 223 / 1.4 gives 95. Blue goes from 96 to 141 in the same way.
    EXPECT_EQ (static_cast<int> (fill.getRed()), static_cast<int> (255 - (255 - 0x20) / 1.4));
    EXPECT_EQ (static_cast<int> (fill.getBlue()), static_cast<int> (255 - (255 - 0x60) / 1.4));
}

// Tables that leave nothing to divide by: no point, no visible range, equal
// points, a zero maximum.
TEST (TableView, DegenerateTablesPaintAndLayOutSafely)
{
    struct Case
    {
        const char* what;
        std::function<void (TableView&)> apply;
    };

    // Each entry takes away one divisor. The zero maximum calls resized itself because the size
    // does not change, so nothing else would lay the view out again with the new range.
    const Case cases[] = {
        { "fresh view", [] (TableView&) {} },
        { "zoom without points", [] (TableView& v) { v.setZoomFactor (0.5); } },
        { "scrubber without points", [] (TableView& v) { v.setScrubberPos (0.3); } },
        { "empty points", [] (TableView& v) { v.setWaveform (Points(), true); v.setZoomFactor (0.9); } },
        { "zero maximum", [] (TableView& v) { v.setAmpRanges (list ({ 0, 0, -1, 1 })); v.resized(); } },
        { "empty range", [] (TableView& v) { v.setWaveform (sine (64), true); v.setRange ({ 0.001, 0.001 }, false); } },
        { "equal points", [] (TableView& v) { v.setWaveform (pointsOf (64, [] (int) { return 0.25f; }), true); v.setScrubberPos (0.5); } },
        { "deep zoom", [] (TableView& v) { v.setWaveform (sine (64), true); v.setZoomFactor (0.9999); v.setScrubberPos (0.9); } },
    };

    for (const auto& c : cases)
    {
        // One table drawn as a curve, one drawn as bars or cells, and one meant for samples, so
        // that every case meets the different ways of painting.
        for (const auto gen : { 10, -2, 1 })
        {
            View shown (gen, 200, 100, true);
            c.apply (shown.view);
            const auto image = shown.snapshot ("gentable-degenerate");
            SCOPED_TRACE (juce::String (c.what) + ", GEN " + juce::String (gen));
            // The top right corner lies outside what any of these tables draws, so black there
            // shows that the background was painted and that nothing spilled over it.
            EXPECT_TRUE (isBlack (image.getPixelAt (199, 0)));
            expectSaneLayout (shown.view, c.what);
        }
    }

    // A fresh view, never given a table, paints its background at once.
    TableView fresh;
    fresh.backgroundColour = groundBlack;
    fresh.setSize (50, 50);
    EXPECT_TRUE (isBlack (DrawingTest::render (fresh).getPixelAt (25, 25)));
}

// No range is set, so it comes from the points and is empty, leaving no height to scale by. The
// exact rectangle requires a single row at y = 50 across the full width: no fill and no gap at
// either end.
TEST (TableView, EqualPointsShowOneLineAtMidHeight)
{
    View shown (10);
    shown.view.setWaveform (pointsOf (100, [] (int) { return 0.7f; }), true);
    EXPECT_TRUE (shown.view.getAmplitudeRange().isEmpty());
    const auto image = shown.snapshot ("gentable-flat");

    EXPECT_EQ (DrawingTest::areaWhere (image, image.getBounds(), isRed), juce::Rectangle<int> (0, 50, 200, 1));
}

TEST (TableView, OnOffCellsStayWithinTheView)
{
    const auto alternating = pointsOf (16, [] (int i) { return i % 2 == 0 ? 1.0f : 0.0f; });

    // At the deepest zoom a cell is wider than the view, the layer many
    // times so: one picture, no wider than the view.
    // The middle of the table, cell 7, is on.
    const auto oddOn = pointsOf (16, [] (int i) { return static_cast<float> (i % 2); });
    View zoomed (-2, 400, 100);
    zoomed.view.setWaveform (oddOn, true);
    zoomed.view.setAmpRanges (list ({ 0, 1, -1, 1 }));
    zoomed.view.setZoomFactor (0.9999);
    // More than 12000 pixels for 16 cells makes each wider than 750, so a view of 400 shows at
    // most parts of two.
    EXPECT_GT (zoomed.view.getHandleViewer().getWidth(), 30 * 400);
    const auto layer = zoomed.view.getHandleViewer().getBounds();
    // The layer's bounds only say where the cells lie. The picture takes the size asked for, so
    // its memory does not grow with the zoom.
    const auto picture = TableView::renderOnOffCells (oddOn, 400, 96, layer, tableRed, groundBlack);
    EXPECT_EQ (picture.getWidth(), 400);
    EXPECT_EQ (picture.getHeight(), 96);
    const auto image = zoomed.snapshot ("gentable-onoff-zoomed");
    // Cell 7 (on) ends just left of the middle, cell 8 (off) follows.
    DrawingTest::expectProbes (image, { { { 10, 50 }, isRed, "cell 7" },
                                        { { 190, 50 }, isRed, "cell 7" },
                                        { { 300, 50 }, [] (juce::Colour c) { return c.getRed() < 60; }, "cell 8" } });

    struct Case
    {
        int layerX;
        int layerWidth;
        int width;
        std::vector<int> onColumns;
        std::vector<int> emptyColumns;
    };

    // Cells at k × int(width / 16) + 2 within the layer.
    const Case cases[] = {
        { 0, 160, 160, { 4, 25, 44 }, { 0, 10 } },        // 10 px cells
        { 0, 40, 40, { 2, 6, 10 }, { 0 } },               // 2.5 px cells, each still 1 px wide
        { -160, 320, 160, { 4, 44, 84 }, { 0, 20, 40 } }, // the right half of a table twice the view's width
    };

    for (const auto& c : cases)
    {
        // Blue for the ground keeps it apart from both a red cell and a gap, which is left fully
        // transparent rather than filled with the ground colour.
        const auto cells = TableView::renderOnOffCells (alternating, c.width, 20, { c.layerX, 0, c.layerWidth, 20 },
                                                       tableRed, juce::Colour (0xff0000ff));
        SCOPED_TRACE (c.layerWidth);
        // Stops here on a wrong width, because reading a pixel outside an image gives a
        // transparent colour, and the gap checks would then pass for nothing.
        ASSERT_EQ (cells.getWidth(), c.width);

        for (auto x : c.onColumns)
            EXPECT_GT (cells.getPixelAt (x, 10).getRed(), 100) << "on cell at " << x;

        for (auto x : c.emptyColumns)
            EXPECT_EQ (cells.getPixelAt (x, 10).getAlpha(), 0) << "gap at " << x;
    }
}

// A plain click sends on the press and again on the release, so the count goes 1, 2. A popup
// click, made with the right button or with Ctrl and the left, sends nothing on the press and once
// on the release: 0, 1.
TEST (TableView, SampleViewPressesSendItsMessageExceptPopupClicks)
{
    struct Case
    {
        juce::ModifierKeys mods;
        bool popup;
    };

    for (const auto& c : { Case { juce::ModifierKeys::leftButtonModifier, false },
                           Case { juce::ModifierKeys::rightButtonModifier, true },
                           Case { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier, true } })
    {
        EXPECT_EQ (TableView::isPopupClick (c.mods), c.popup);

        View sampled (1);
        sampled.view.setWaveform (samples (1000));
        MessageCounter messages;
        sampled.view.addChangeListener (&messages);
        sampled.view.mouseDown (EditorTest::makeMouseEvent (sampled.view, { 10.0f, 10.0f }, c.mods));
        // Dispatched between press and release on purpose: left pending together, the two messages
        // would merge into one callback.
        EditorTest::dispatchPendingMessages();
        EXPECT_EQ (messages.count, c.popup ? 0 : 1) << c.mods.getRawFlags();
        sampled.view.mouseUp (EditorTest::makeMouseEvent (sampled.view, { 10.0f, 10.0f }, c.mods));
        EditorTest::dispatchPendingMessages();
        EXPECT_EQ (messages.count, c.popup ? 1 : 2) << c.mods.getRawFlags();
        sampled.view.removeChangeListener (&messages);
    }

    // Waveform views leave the mouse to their handle layer.
    View waveform (10);
    waveform.view.setWaveform (sine (64), true);
    MessageCounter messages;
    waveform.view.addChangeListener (&messages);
    waveform.view.mouseDown (EditorTest::makeMouseEvent (waveform.view, { 10.0f, 10.0f }));
    waveform.view.mouseUp (EditorTest::makeMouseEvent (waveform.view, { 10.0f, 10.0f }));
    EditorTest::dispatchPendingMessages();
    EXPECT_EQ (messages.count, 0);
    waveform.view.removeChangeListener (&messages);
}

// Views placed in an editor built from a short document, as a table widget
// places them: a sine table, a sample view and two round buttons, pressed
// and looked at.
TEST (TableViewInEditor, PressesReachTheSampleViewAndTheSineIsDrawn)
{
    EditorTest::LoadedDocument loaded ("form size(400, 300) colour(0, 0, 0, 0)\n");
    auto editor = loaded.openStandardEditor();

    // The editor does not own what addAndMakeVisible gives it. The views and buttons are declared
    // after it, so they are destroyed first and each takes itself out of its parent.
    View sineTable (10, 400, 100);
    sineTable.view.setAmpRanges (list ({ -2, 2, -1 }));
    sineTable.view.setWaveform (sine (1024), true);
    editor->addAndMakeVisible (sineTable.view);

    View sampled (1, 400, 100);
    sampled.view.setWaveform (samples (44100));
    sampled.view.setTopLeftPosition (0, 150);
    editor->addAndMakeVisible (sampled.view);

    MessageCounter messages;
    sampled.view.addChangeListener (&messages);
    // The sample view covers y from 150 to 250, so this is its centre. Unlike the direct mouseDown
    // above, the press has to find its way through the editor, and the result tells which
    // component it hit.
    EXPECT_EQ (EditorTest::clickAt (*editor, { 200, 200 }), &sampled.view);
    EditorTest::dispatchPendingMessages();
    EXPECT_EQ (messages.count, 1);

    // As a popup click this press adds nothing to the count the plain one left.
    EditorTest::clickAt (*editor, { 200, 200 }, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    EditorTest::dispatchPendingMessages();
    EXPECT_EQ (messages.count, 1);
    sampled.view.removeChangeListener (&messages);

    // Two round buttons beside the views: each press reaches the pressed
    // button's listener once and counts its state on.
    RoundButton zoomIn ("zoomIn", juce::Colours::white);
    RoundButton selector ("1", tableRed);
    zoomIn.setBounds (0, 265, 30, 30);
    selector.setBounds (40, 265, 30, 30);
    editor->addAndMakeVisible (zoomIn);
    editor->addAndMakeVisible (selector);
    MessageCounter zoomPresses, selectorPresses;
    zoomIn.addChangeListener (&zoomPresses);
    selector.addChangeListener (&selectorPresses);

    EXPECT_EQ (EditorTest::clickAt (*editor, { 15, 280 }), &zoomIn);
    EditorTest::dispatchPendingMessages();
    EXPECT_EQ (zoomPresses.count, 1);
    EXPECT_EQ (zoomIn.clickState, 1);

    // The state alternates, 1 after the first press and 0 after the second, while the number of
    // messages keeps growing.
    for (int press = 1; press <= 2; ++press)
    {
        EXPECT_EQ (EditorTest::clickAt (*editor, { 55, 280 }), &selector);
        EditorTest::dispatchPendingMessages();
        EXPECT_EQ (selectorPresses.count, press);
        EXPECT_EQ (selector.clickState, press % 2);
    }

    // The presses on the selector must not have reached the other button's listener.
    EXPECT_EQ (zoomPresses.count, 1);
    zoomIn.removeChangeListener (&zoomPresses);
    selector.removeChangeListener (&selectorPresses);

    // The peak of the sine, a quarter of the way across, reaches a quarter of
    // the height in a range of -2 to 2.
    const auto image = EditorTest::snapshotOf (*editor);
    DrawingTest::keepSnapshot (image, "gentable-editor");
    // Value 1 in -2 to 2 lies at (2 - 1) / 4 of 100 pixels, so y = 25 at x = 100, and the trough
    // at y = 75 at x = 300. The fill runs from the curve to the middle at 50, which makes 28 and
    // 72 red and leaves 20 black.
    DrawingTest::expectProbes (image, { { { 100, 28 }, isRed, "just below the peak" },
                                        { { 100, 20 }, isBlack, "above the peak" },
                                        { { 300, 72 }, isRed, "the trough" } });
    EXPECT_GT (DrawingTest::countPixels (image.getClippedImage ({ 0, 150, 400, 100 }), isRed), 1000) << "the samples";
}
