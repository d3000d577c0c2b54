// The signal display: updates only on fresh samples (a repaint counter
// shows it), the trace of each display type, the spectrogram's scrolling
// picture, zoom levels and the ruler's labels, update rates and property
// changes; then the plug-in's editor showing a running orchestra's signal.

#include "DrawingTestHelpers.h"
#include "EditorTestHelpers.h"
#include "VorristSignalDisplay.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <set>
#include <thread>

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;
using Samples = juce::Array<float, juce::CriticalSection>;

// The editor's signal services as a test sets them: samples and drawing
// counts by variable name; every question for samples is recorded.
struct FakeSignals : SignalDisplaySource
{
    juce::uint64 getSignalDisplayUpdateCount (const juce::String& variableName) override
    {
        const auto found = counts.find (variableName);
        return found != counts.end() ? found->second : 0;
    }

    Samples getArrayForSignalDisplay (const juce::String& variableName, const juce::String& displayType) override
    {
        typesAsked.add (displayType);
        const auto found = arrays.find (variableName);
        return found != arrays.end() ? found->second : Samples();
    }

    void deliver (const juce::String& variableName, const juce::Array<float>& values)
    {
        arrays[variableName].clear();
        arrays[variableName].addArray (values);
        ++counts[variableName];
    }

    double getSampleRate() override { return sampleRate; }

    std::map<juce::String, Samples> arrays;
    std::map<juce::String, juce::uint64> counts;
    juce::StringArray typesAsked;
    double sampleRate = 44100.0;
};

// Counts the repaints a component asks for.
struct RepaintCounter : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++repaints; return false; }
    bool invalidate (const juce::Rectangle<int>&) override { ++repaints; return false; }
    void releaseResources() override {}

    int repaints = 0;
};

// A display built from a widget line outside any editor, fed by a fake.
struct HeadlessDisplay
{
    explicit HeadlessDisplay (const juce::String& attributes, const juce::String& bounds = "bounds(0, 0, 512, 200)",
                              const juce::NamedValueSet& treeProperties = {})
    {
        W::setWidgetState (tree, "signaldisplay " + bounds + " " + attributes, 0);

        for (const auto& property : treeProperties)
            tree.setProperty (property.name, property.value, nullptr);

        display = std::make_unique<VorristSignalDisplay> (tree, nullptr);
        display->setSignalSource (signals);
        display->setCachedComponentImage (counter = new RepaintCounter());
    }

    // One timer tick after the engine drew these samples.
    void update (const juce::String& variableName, const juce::Array<float>& values)
    {
        signals.deliver (variableName, values);
        display->timerCallback();
    }

    juce::Image render() { return DrawingTest::render (*display); }

    juce::ValueTree tree { "widget" };
    FakeSignals signals;
    std::unique_ptr<VorristSignalDisplay> display;
    RepaintCounter* counter = nullptr;
};

juce::Array<float> constant (int count, float value)
{
    juce::Array<float> values;
    values.insertMultiple (0, value, count);
    return values;
}

juce::Array<float> ramp (int count)
{
    juce::Array<float> values;

    for (int i = 0; i < count; ++i)
        values.add (static_cast<float> (i) / static_cast<float> (count - 1));

    return values;
}

// The spectrogram row, counted from the bottom, that covers a bin: rows
// share the bins out, the first bin of row k being k × bins / rows.
int rowOfBin (int bin, int bins, int rows)
{
    int row = 0;

    while (row + 1 < rows && (row + 1) * bins / rows <= bin)
        ++row;

    return row;
}

// A pixel of a red trace, anti-aliased edges included.
bool isTraceRed (juce::Colour c) { return c.getRed() > 100 && c.getGreen() < 60 && c.getBlue() < 60; }
} // namespace

//==============================================================================
TEST (SignalDisplayWidget, RepaintsOnlyForFreshSamplesAndKeepsDrawingTheLastOnes)
{
    HeadlessDisplay shown ("signalVariable(\"asig\") displayType(\"waveform\") colour(255, 0, 0) backgroundColour(0, 0, 0)");
    shown.signals.arrays["asig"].addArray (constant (64, 0.0f));
    const auto before = shown.counter->repaints;

    // No mark: the samples are neither asked for nor drawn.
    for (int tick = 0; tick < 3; ++tick)
        shown.display->timerCallback();

    EXPECT_EQ (shown.counter->repaints, before);
    EXPECT_TRUE (shown.signals.typesAsked.isEmpty());
    EXPECT_FALSE (shown.display->hasFreshData());

    shown.update ("asig", constant (64, 0.0f));
    EXPECT_EQ (shown.counter->repaints, before + 1);
    EXPECT_EQ (shown.signals.typesAsked, juce::StringArray ("waveform"));
    EXPECT_TRUE (shown.display->hasFreshData());

    // The first paint draws the flat trace at mid-height; a repaint that the
    // window system asks for later draws it again, not a blank display.
    const auto first = shown.render();
    EXPECT_TRUE (isTraceRed (first.getPixelAt (100, 100))) << DrawingTest::describe (first.getPixelAt (100, 100));
    EXPECT_FALSE (shown.display->hasFreshData());
    EXPECT_TRUE (isTraceRed (shown.render().getPixelAt (100, 100)));

    // A new display type or variable shows nothing until its samples come.
    shown.tree.setProperty (ids::displaytype, "spectroscope", nullptr);
    EXPECT_EQ (DrawingTest::countPixels (shown.render(), isTraceRed), 0);
    shown.tree.setProperty (ids::displaytype, "waveform", nullptr);
    shown.update ("asig", constant (64, 0.0f));
    EXPECT_TRUE (isTraceRed (shown.render().getPixelAt (100, 100)));
    shown.tree.setProperty (ids::signalvariable, "other", nullptr);
    EXPECT_EQ (DrawingTest::countPixels (shown.render(), isTraceRed), 0);
    shown.tree.setProperty (ids::signalvariable, "asig", nullptr);
    const auto repaints = shown.counter->repaints;

    // A drawing of another variable does not count.
    ++shown.signals.counts["other"];
    shown.display->timerCallback();
    EXPECT_EQ (shown.counter->repaints, repaints);
    EXPECT_GT (repaints, before);
}

TEST (SignalDisplayWidget, TraceOfEachDisplayType)
{
    // Waveform: 1024 values, the first half drawn across the whole width;
    // values of +1 at the top, the second half (at -1) nowhere.
    {
        HeadlessDisplay shown ("signalVariable(\"a\") displayType(\"waveform\")");
        auto values = constant (512, 1.0f);
        values.addArray (constant (512, -1.0f));
        shown.update ("a", values);

        EXPECT_EQ (shown.display->getVectorSize(), 512);
        const auto lines = shown.display->getTraceLines();
        ASSERT_EQ (lines.size(), 512u);
        EXPECT_EQ (lines.front().getStart(), juce::Point<float> (0.0f, 0.0f));
        EXPECT_EQ (lines.back().getEnd(), juce::Point<float> (511.0f, 0.0f));

        for (const auto& line : lines)
            EXPECT_EQ (line.getEndY(), 0.0f);
    }

    // Spectroscope: 1024 values, one vertical step for every second value;
    // a peak of 0.1 at index 512 reaches the top of the 200 px display.
    {
        HeadlessDisplay shown ("signalVariable(\"a\") displayType(\"spectroscope\")");
        auto values = constant (1024, 0.0f);
        values.set (512, 0.1f);
        shown.update ("a", values);

        const auto lines = shown.display->getTraceLines();
        ASSERT_EQ (lines.size(), 512u);

        for (size_t i = 0; i < lines.size(); ++i)
        {
            EXPECT_EQ (lines[i].getStartX(), lines[i].getEndX());
            EXPECT_EQ (lines[i].getStartX(), static_cast<float> (i));
        }

        EXPECT_EQ (lines[256].getEnd(), juce::Point<float> (256.0f, 100.0f));
        EXPECT_EQ (lines[257].getStart(), juce::Point<float> (257.0f, 100.0f));
        EXPECT_EQ (lines[257].getEnd(), juce::Point<float> (257.0f, 200.0f));
    }

    // Lissajous of x = y: a diagonal; with a single name only the background,
    // repainted on each update of that name.
    {
        HeadlessDisplay shown ("signalVariable(\"x\", \"y\") displayType(\"lissajous\")");
        shown.signals.deliver ("y", { -1.0f, 0.0f, 1.0f });
        shown.update ("x", { -1.0f, 0.0f, 1.0f });

        const auto lines = shown.display->getTraceLines();
        ASSERT_EQ (lines.size(), 3u);
        EXPECT_EQ (lines[1].getEnd(), juce::Point<float> (256.0f, 100.0f));
        EXPECT_EQ (lines[2].getEnd(), juce::Point<float> (512.0f, 200.0f));
        EXPECT_EQ (shown.signals.typesAsked, juce::StringArray ({ "lissajous", "lissajous" }));
    }
    {
        HeadlessDisplay shown ("signalVariable(\"x\") displayType(\"lissajous\") colour(255, 0, 0) backgroundColour(0, 0, 0)");
        const auto before = shown.counter->repaints;
        shown.update ("x", { -1.0f, 0.0f, 1.0f });
        shown.update ("x", { -1.0f, 0.0f, 1.0f });

        EXPECT_EQ (shown.counter->repaints, before + 2);
        EXPECT_TRUE (shown.signals.typesAsked.isEmpty());
        EXPECT_TRUE (shown.display->getTraceLines().empty());
        EXPECT_EQ (DrawingTest::countPixels (shown.render(), isTraceRed), 0);
    }
}

TEST (SignalDisplayWidget, SkewAppliesAtTheNextPropertyChange)
{
    // A tree whose `toFront` is already 0 (an editor opened again) hears
    // no change while the display is built.
    juce::NamedValueSet properties;
    properties.set (ids::skew, 2);
    properties.set (ids::tofront, 0);
    HeadlessDisplay shown ("signalVariable(\"a\") displayType(\"spectroscope\") min(0) max(1000)", "bounds(0, 0, 512, 200)",
                           properties);
    EXPECT_EQ (shown.display->getSkew(), 1.0f);
    EXPECT_EQ (shown.display->getFrequencyRuler().maxFrequency, 22050);

    // Heights up to 10 px.
    auto values = ramp (1024);
    juce::FloatVectorOperations::multiply (values.getRawDataPointer(), 0.01f, values.size());
    shown.update ("a", values);
    // Linear mapping: value index 512 at x 256.
    const auto linear = shown.display->getTraceLines()[256].getEndY();

    // The ruler keeps labelling the span of the trace, whatever the range.
    shown.tree.setProperty (ids::popuptext, "any change", nullptr);
    EXPECT_EQ (shown.display->getSkew(), 2.0f);
    EXPECT_EQ (shown.display->getFrequencyRuler().minFrequency, 0);
    EXPECT_EQ (shown.display->getFrequencyRuler().maxFrequency, 22050);

    // Squared mapping: index (0.5)² × 1024 = 256, a lower value.
    shown.update ("a", values);
    EXPECT_GT (shown.display->getTraceLines()[256].getEndY(), linear);
}

TEST (SignalDisplayWidget, RulerLabelsTheFrequencyUnderTheTrace)
{
    // A spectrum spans 0 Hz to half the rate: at 48 kHz, 3 kHz is an
    // eighth of the way along.
    for (const auto* range : { "", "min(0) max(2048)" })
    {
        SCOPED_TRACE (range);
        HeadlessDisplay shown ("signalVariable(\"a\") displayType(\"spectroscope\") " + juce::String (range));
        shown.signals.sampleRate = 48000.0;
        shown.tree.setProperty (ids::popuptext, "any change", nullptr);

        auto spectrum = constant (1024, 0.0f);
        spectrum.set (128, 1.0f);
        shown.update ("a", spectrum);

        const auto lines = shown.display->getTraceLines();
        const auto peak = std::min_element (lines.begin(), lines.end(),
                                            [] (const auto& a, const auto& b) { return a.getEndY() < b.getEndY(); });
        ASSERT_NE (peak, lines.end());

        const auto& ruler = shown.display->getFrequencyRuler();
        ASSERT_GT (ruler.getWidth(), 0);
        const auto labelled = ruler.minFrequency
                              + static_cast<double> (ruler.maxFrequency - ruler.minFrequency) * peak->getEndX() / ruler.getWidth();
        EXPECT_NEAR (labelled, 3000.0, 50.0) << peak->getEndX();
    }
}

TEST (SignalDisplayWidget, SpectrogramRowsShowTheStrongestBinTheyCover)
{
    // 2048 bins (a 4096-point analysis) over a display 300 pixels high: each
    // row covers six or seven bins, and a tone in any one of them lights the
    // row; the lowest bins light the bottom row.
    for (const auto bin : { 1001, 1002, 1003, 7, 2047, 0 })
    {
        SCOPED_TRACE (bin);
        HeadlessDisplay shown ("signalVariable(\"a\") displayType(\"spectrogram\")", "bounds(0, 0, 512, 300)");
        auto spectrum = constant (2048, 0.0f);
        spectrum.set (bin, 1.0f);
        shown.update ("a", spectrum);

        const auto& picture = shown.display->getSpectrogramImage();
        ASSERT_EQ (picture.getHeight(), 300);
        const auto column = picture.getClippedImage ({ VorristSignalDisplay::spectrogramWidth - 1, 0, 1, 300 });
        const auto lit = DrawingTest::areaWhere (column, column.getBounds(),
                                                 [] (juce::Colour c) { return c.getBrightness() > 0.5f; });
        ASSERT_FALSE (lit.isEmpty());
        EXPECT_EQ (lit.getHeight(), 1);
        EXPECT_EQ (lit.getY(), 299 - rowOfBin (bin, 2048, 300));
    }
}

// Tones at 1, 7 and 15 kHz of a 48 kHz signal (1024 bins), at 0.3, 0.1 and
// 0.03: each lights its own row at every height, the rows between them stay
// dark. The picture has one row per pixel row the display covers, also when
// the editor is zoomed out.
TEST (SignalDisplayWidget, ShortSpectrogramsKeepEveryPeak)
{
    const struct
    {
        int height;
        float zoom;
    } cases[] = { { 40, 1.0f }, { 60, 1.0f }, { 300, 1.0f }, { 60, 0.5f }, { 40, 1.25f } };

    const struct
    {
        int bin;
        float level;
    } tones[] = { { 43, 0.3f }, { 299, 0.1f }, { 640, 0.03f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.height) + " pixels at zoom " + juce::String (c.zoom));
        HeadlessDisplay shown ("signalVariable(\"t\") displayType(\"spectrogram\")",
                               "bounds(0, 0, 200, " + juce::String (c.height) + ")");

        // The display inside a zoomed editor.
        juce::Component editor;
        editor.setBounds (0, 0, 200, c.height);
        editor.addAndMakeVisible (*shown.display);
        editor.setTransform (juce::AffineTransform::scale (c.zoom));

        auto spectrum = constant (1024, 0.0f);

        for (const auto& tone : tones)
            spectrum.set (tone.bin, tone.level);

        // Enough columns to cover the display's last pixels.
        for (int update = 0; update < 12; ++update)
            shown.update ("t", spectrum);

        const auto rows = juce::roundToInt (static_cast<float> (c.height) * c.zoom);
        EXPECT_EQ (shown.display->getSpectrogramImage().getHeight(), rows);

        // What the zoomed editor shows of the display's newest columns.
        juce::Image screen (juce::Image::ARGB, juce::roundToInt (200 * c.zoom), rows, true);
        {
            juce::Graphics g (screen);
            g.addTransform (juce::AffineTransform::scale (c.zoom));
            shown.display->paintEntireComponent (g, true);
        }

        const auto x = screen.getWidth() - 2;
        std::set<int> litRows;

        for (const auto& tone : tones)
        {
            const auto y = rows - 1 - rowOfBin (tone.bin, 1024, rows);
            litRows.insert (y);
            EXPECT_GT (screen.getPixelAt (x, y).getBrightness(), 0.05f) << tone.bin << " at row " << y;
        }

        for (int y = 0; y < rows; ++y)
        {
            if (litRows.count (y) == 0)
            {
                EXPECT_LT (screen.getPixelAt (x, y).getBrightness(), 0.05f) << "row " << y;
            }
        }

        editor.removeChildComponent (shown.display.get());
    }
}

//==============================================================================
TEST (SignalDisplayWidget, SpectrogramScrollsColumnsWithLowIndicesAtTheBottom)
{
    HeadlessDisplay shown ("signalVariable(\"a\") displayType(\"spectrogram\")");
    const auto& picture = shown.display->getSpectrogramImage();
    const auto right = VorristSignalDisplay::spectrogramWidth - 1;
    const auto bottom = shown.display->getHeight() - 1;

    shown.update ("a", ramp (512));
    ASSERT_EQ (picture.getHeight(), shown.display->getHeight());
    // The bottom row's strongest bin is 1/511 of the top's, 54 dB down: dim.
    EXPECT_LT (picture.getPixelAt (right, bottom).getBrightness(), 0.35f);
    EXPECT_GT (picture.getPixelAt (right, 1).getBrightness(), 0.85f);
    EXPECT_GT (picture.getPixelAt (right, 100).getBrightness(), picture.getPixelAt (right, 200).getBrightness());
    EXPECT_EQ (picture.getPixelAt (right - 2, 1).getAlpha(), 0);

    const auto column = picture.getPixelAt (right, 1);
    shown.update ("a", constant (512, 0.0f));
    EXPECT_EQ (picture.getPixelAt (right - 2, 1), column);
    EXPECT_LT (picture.getPixelAt (right, 1).getBrightness(), 0.05f);

    // The picture is stretched over the whole display.
    const auto drawn = shown.render();
    EXPECT_EQ (drawn.getPixelAt (509, 10), picture.getPixelAt (509, 10));
}

TEST (SignalDisplayWidget, SpectrogramColoursStayFiniteForAnySpectrum)
{
    const struct
    {
        float value, largest, expected;
    } cases[] = {
        { 0.0f, 0.0f, 0.0f },
        { 1.0f, 1.0f, 1.0f },
        // Decibels below the largest over the last 60.
        { 0.5f, 1.0f, 1.0f - 20.0f * std::log10 (2.0f) / 60.0f },
        { 0.3f / std::sqrt (1000.0f), 0.3f, 0.5f },
        { 0.0003f, 0.3f, 0.0f },
        { 1.0e-9f, 0.3f, 0.0f },
        // A quiet spectrum is measured against 0.01, not its own largest.
        { 0.001f, 0.001f, 2.0f / 3.0f },
        { -1.0f, -1.0f, 0.0f },
        { -1.0f, 0.0f, 0.0f },
        { -0.1f, -0.1f, 0.0f },
        { std::nanf (""), 1.0f, 0.0f },
        { INFINITY, INFINITY, 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (VorristSignalDisplay::spectrogramShare (c.value, c.largest), c.expected, 1.0e-6f)
            << c.value << " of " << c.largest;

    // Zero, negative and not-a-number spectra still give opaque colours.
    auto belowZero = ramp (512);
    juce::FloatVectorOperations::add (belowZero.getRawDataPointer(), -2.0f, belowZero.size());
    auto withNaN = ramp (512);
    withNaN.set (100, std::nanf (""));

    for (const auto& spectrum : { constant (512, 0.0f), constant (512, -0.1f), belowZero, withNaN })
    {
        HeadlessDisplay shown ("signalVariable(\"a\") displayType(\"spectrogram\")");
        shown.update ("a", spectrum);
        const auto& picture = shown.display->getSpectrogramImage();

        for (int y = 0; y < picture.getHeight(); ++y)
        {
            const auto pixel = picture.getPixelAt (VorristSignalDisplay::spectrogramWidth - 1, y);
            ASSERT_EQ (pixel.getAlpha(), 255) << y;
            ASSERT_TRUE (std::isfinite (pixel.getHue())) << y;
        }
    }
}

// Tones at 0.3, 0.1, 0.03 and 30 dB below the strongest on black: the
// strongest comes near full brightness, and each quieter one stays clearly
// visible (a channel of its colour at 150 or more), with nothing between
// them.
TEST (SignalDisplayWidget, SpectrogramShowsQuietComponentsAndTheStrongestBright)
{
    const struct
    {
        int bin;
        float level;
        float brightness;
    } tones[] = { { 43, 0.3f, 0.95f }, { 299, 0.1f, 0.85f }, { 640, 0.03f, 0.75f }, { 900, 0.3f / std::sqrt (1000.0f), 0.6f } };

    HeadlessDisplay shown ("signalVariable(\"t\") displayType(\"spectrogram\") backgroundColour(0, 0, 0)",
                           "bounds(0, 0, 256, 256)");
    auto spectrum = constant (1024, 0.0f);

    for (const auto& tone : tones)
        spectrum.set (tone.bin, tone.level);

    for (int update = 0; update < 8; ++update)
        shown.update ("t", spectrum);

    const auto image = shown.render();
    DrawingTest::keepSnapshot (image, "spectrogram-quiet-components");
    const auto x = image.getWidth() - 1;

    for (const auto& tone : tones)
    {
        const auto y = image.getHeight() - 1 - rowOfBin (tone.bin, 1024, image.getHeight());
        const auto pixel = image.getPixelAt (x, y);
        const auto strongestChannel = juce::jmax (pixel.getRed(), pixel.getGreen(), pixel.getBlue());
        EXPECT_GE (pixel.getBrightness(), tone.brightness) << tone.level << ": " << DrawingTest::describe (pixel);
        EXPECT_GE (strongestChannel, 150) << tone.level << ": " << DrawingTest::describe (pixel);
        EXPECT_LT (image.getPixelAt (x, y - 3).getBrightness(), 0.05f) << "above " << tone.level;
    }
}

//==============================================================================
TEST (SignalDisplayZoom, ButtonsAndLevelsFollowTheZoomProperty)
{
    const struct
    {
        const char* attributes;
        bool buttons;
        int level;
        // After the type changes to "spectroscope".
        bool buttonsLater;
    } cases[] = {
        { "zoom(-1) displayType(\"waveform\")", false, -1, false },
        { "zoom(0) displayType(\"waveform\")", true, 0, true },
        { "zoom(3) displayType(\"spectroscope\")", true, 3, true },
        { "zoom(0) displayType(\"lissajous\")", false, 0, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        HeadlessDisplay shown (c.attributes, "bounds(0, 0, 300, 100)");
        auto& display = *shown.display;

        EXPECT_EQ (display.getZoomInButton().isVisible(), c.buttons);
        EXPECT_EQ (display.getZoomOutButton().isVisible(), c.buttons);
        EXPECT_EQ (display.getZoomLevel(), c.level);
        EXPECT_EQ (display.getDisplayWidth(), (juce::jmax (0, c.level) + 1) * 300);
        // Off-screen until the first zoom step, whatever the level.
        EXPECT_EQ (display.getScrollBar().getX(), -1000);

        // A display built without buttons gets none when its type changes.
        shown.tree.setProperty (ids::displaytype, "spectroscope", nullptr);
        shown.tree.setProperty (ids::displaytype, "waveform", nullptr);
        EXPECT_EQ (display.getZoomInButton().isVisible(), c.buttonsLater);
        EXPECT_EQ (display.getZoomOutButton().isVisible(), c.buttonsLater);
    }
}

TEST (SignalDisplayZoom, StepsInAndOut)
{
    HeadlessDisplay shown ("zoom(0) displayType(\"spectroscope\")", "bounds(0, 0, 300, 100)");
    auto& display = *shown.display;

    display.zoomIn (1);
    EXPECT_EQ (display.getZoomLevel(), 1);
    EXPECT_TRUE (display.isScrollbarShown());
    EXPECT_EQ (display.getScrollBar().getBounds(), juce::Rectangle<int> (0, 91, 300, 9));
    EXPECT_EQ (display.getDisplayWidth(), 600);

    display.zoomOut();
    EXPECT_EQ (display.getZoomLevel(), 0);
    EXPECT_FALSE (display.isScrollbarShown());
    EXPECT_EQ (display.getScrollBar().getX(), -1000);
    EXPECT_EQ (display.getDisplayWidth(), 300);

    for (int press = 0; press < 20; ++press)
        display.zoomIn (1);

    EXPECT_EQ (display.getZoomLevel(), 20);
    display.zoomIn (5);
    EXPECT_EQ (display.getZoomLevel(), 20);
    EXPECT_EQ (display.getDisplayWidth(), 21 * 300);
    EXPECT_EQ (display.getFrequencyRuler().numberOfTicks, 201);

    // The scroll bar moves the drawing left by its share of the ruler.
    auto& bar = const_cast<juce::ScrollBar&> (display.getScrollBar());
    bar.setCurrentRangeStart (10.0, juce::sendNotificationSync);
    EXPECT_EQ (display.getScrollOffset(), -21 * 300 / 2);
    EXPECT_EQ (display.getFrequencyRuler().getX(), -21 * 300 / 2);

    // Twenty steps out reach 0 again, the drawing back in place.
    for (int press = 0; press < 25; ++press)
        display.zoomOut();

    bar.handleUpdateNowIfNeeded();
    EXPECT_EQ (display.getZoomLevel(), 0);
    EXPECT_EQ (display.getScrollOffset(), 0);
    EXPECT_EQ (display.getScrollBar().getX(), -1000);
}

TEST (SignalDisplayZoom, RulerLabelsSurviveResizesAndZoomSteps)
{
    const struct
    {
        int frequency;
        const char* label;
    } labels[] = { { 0, "0Hz" }, { 880, "880Hz" }, { 2205, "2.2kHz" }, { 19845, "19.8kHz" }, { 22050, "22.0kHz" } };

    for (const auto& l : labels)
        EXPECT_EQ (FrequencyRangeDisplayComponent::labelFor (l.frequency), l.label);

    // A 400 px ruler: ten ticks, one in each tenth of its width; a tenth is
    // too narrow for a label and the gap after it, so every other tick has
    // its label.
    const juce::Colour white (0xffffffff);
    const auto textIn = [&white] (const juce::Image& picture, juce::Rectangle<int> area)
    { return ! DrawingTest::areaWhere (picture, area, [&white] (juce::Colour c) { return DrawingTest::near (c, white, 120); }).isEmpty(); };

    HeadlessDisplay wide ("displayType(\"spectroscope\") fontColour(255, 255, 255) backgroundColour(0, 0, 0)", "bounds(0, 0, 400, 100)");
    const auto& ruler = wide.display->getFrequencyRuler();
    EXPECT_EQ (ruler.numberOfTicks, 10);
    const auto rulerPicture = wide.render().getClippedImage (ruler.getBounds());

    DrawingTest::keepSnapshot (rulerPicture, "ruler-400");

    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (textIn (rulerPicture, { i * 40 + 8, 0, 24, 18 }), i % 2 == 0) << i;

    // A 300 px display: a third of the ticks, after any number of resizes
    // and zoom steps.
    HeadlessDisplay narrow ("displayType(\"spectroscope\") fontColour(255, 255, 255) backgroundColour(0, 0, 0)", "bounds(0, 0, 300, 100)");

    for (int resize = 0; resize < 10; ++resize)
        narrow.display->setSize (300 - resize % 2, 100);

    EXPECT_EQ (narrow.display->getFrequencyRuler().numberOfTicks, 3);
    EXPECT_TRUE (textIn (narrow.render(), { 0, 0, 35, 18 }));

    narrow.display->zoomIn (1);
    narrow.display->zoomOut();
    narrow.display->setSize (300, 100);
    EXPECT_EQ (narrow.display->getFrequencyRuler().numberOfTicks, 3);
}

// The ruler of the docs' own example, zoomed in and scrolled: its labels
// stay whole inside the display and apart from each other. A label is a run
// of columns with ink, split where the ink leaves a gap wider than any gap
// inside a label.
TEST (SignalDisplayZoom, ZoomedRulerLabelsStayApartAndWhole)
{
    const juce::Colour white (0xffffffff);
    const auto inkAt = [&white] (const juce::Image& picture, int x)
    {
        for (int y = 0; y < 18; ++y)
            if (DrawingTest::near (picture.getPixelAt (x, y), white, 150))
                return true;

        return false;
    };

    // The widest label the ruler can write.
    const auto font = FrequencyRangeDisplayComponent::labelFont();
    const auto widest = juce::roundToInt (font.getStringWidthFloat ("22.0kHz")) + 2;
    const auto widestGapInALabel = 4;

    const struct
    {
        int zoomSteps;
        double scrolledTo;
    } cases[] = { { 1, 0.0 }, { 2, 0.0 }, { 9, 0.0 }, { 1, 19.0 }, { 2, 7.3 }, { 9, 4.1 }, { 20, 0.0 }, { 20, 0.37 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("zoom steps " + juce::String (c.zoomSteps) + ", scrolled to " + juce::String (c.scrolledTo));
        HeadlessDisplay shown ("signalVariable(\"aOut\") displayType(\"spectroscope\") fontColour(255, 255, 255) "
                               "backgroundColour(0, 0, 0)",
                               "bounds(10, 10, 300, 120)");
        shown.display->zoomIn (c.zoomSteps);
        auto& bar = const_cast<juce::ScrollBar&> (shown.display->getScrollBar());
        bar.setCurrentRangeStart (c.scrolledTo, juce::sendNotificationSync);

        const auto picture = shown.render();
        DrawingTest::keepSnapshot (picture, "ruler-zoom-" + juce::String (c.zoomSteps) + "-at-" + juce::String (c.scrolledTo));

        // Runs of inked columns across the display's width.
        juce::Array<juce::Range<int>> labels;
        int gap = widestGapInALabel + 1;

        for (int x = 0; x < picture.getWidth(); ++x)
        {
            if (! inkAt (picture, x))
            {
                ++gap;
                continue;
            }

            if (gap > widestGapInALabel)
                labels.add ({ x, x + 1 });
            else
                labels.getReference (labels.size() - 1).setEnd (x + 1);

            gap = 0;
        }

        EXPECT_GE (labels.size(), 2) << "the ruler keeps some labels";

        for (const auto& label : labels)
        {
            // A cut label runs to the display's edge; labels run together
            // are wider than any one label.
            EXPECT_GT (label.getStart(), 0) << "a label cut at the left edge";
            EXPECT_LT (label.getEnd(), picture.getWidth() - 1) << "a label cut at the right edge";
            EXPECT_LE (label.getLength(), widest) << "labels run together from " << label.getStart();
        }
    }
}

//==============================================================================
TEST (SignalDisplayWidget, UpdateRateComesFromTheLineThenFromTheTree)
{
    HeadlessDisplay fromLine ("updateRate(20)");
    EXPECT_EQ (fromLine.display->getTimerInterval(), 20);

    HeadlessDisplay byDefault ("");
    EXPECT_EQ (byDefault.display->getTimerInterval(), 100);

    const struct
    {
        juce::var rate;
        int interval;
    } changes[] = { { 50, 50 }, { 0, 100 }, { -5, 100 }, { 35.9, 35 } };

    for (const auto& c : changes)
    {
        fromLine.tree.setProperty (juce::Identifier (ids::updaterate), c.rate, nullptr);
        EXPECT_EQ (fromLine.display->getTimerInterval(), c.interval) << c.rate.toString();
    }

    // Other changes keep the rate last set.
    fromLine.tree.setProperty (ids::popuptext, "text", nullptr);
    EXPECT_EQ (fromLine.display->getTimerInterval(), 35);
    fromLine.tree.setProperty ("updateRate", 15, nullptr);
    EXPECT_EQ (fromLine.display->getTimerInterval(), 15);
}

//==============================================================================
// The plug-in's editor over a running orchestra: the fixture draws a 0.5
// sine with `display` into a red "waveform" display on black.
namespace
{
juce::String signalFixtureText()
{
    return juce::File (VORRIST_TEST_FIXTURES).getChildFile ("signals/SignalDisplay.csd").loadFileAsString();
}

struct RunningDisplay
{
    explicit RunningDisplay (const juce::String& text = signalFixtureText())
        : document (folder.write ("SignalDisplay.csd", text)), processor (LoadingTest::makeProcessor (document))
    {
        processor->createCsound (document, true);
        editor = std::make_unique<VorristPluginEditor> (*processor, WidgetFactory::createStandard());
        display = EditorTest::findWidgetOf<VorristSignalDisplay> (*editor, "scope");
    }

    // Host blocks of 512 samples, then one timer tick of the display.
    void play (int blocks)
    {
        {
            const juce::ScopedLock lock (processor->getCallbackLock());
            EngineTest::runSilentBlocks (*processor, blocks, 512);
        }

        display->timerCallback();
    }

    juce::Image snapshot() { return EditorTest::snapshotOf (*editor); }

    TestSupport::ScratchFolder folder;
    juce::File document;
    std::unique_ptr<VorristPluginProcessor> processor;
    std::unique_ptr<VorristPluginEditor> editor;
    VorristSignalDisplay* display = nullptr;
};

void saveSnapshot (const juce::Image& picture, const juce::String& name)
{
    if (const auto* folder = std::getenv ("VORRIST_TEST_SNAPSHOTS"))
    {
        juce::FileOutputStream out (juce::File (folder).getChildFile (name + ".png"));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (picture, out);
    }
}
} // namespace

TEST (SignalDisplayEditor, WaveformOfTheRunningOrchestraAndItsZoomButtons)
{
    EngineTest::LogCapture log;
    RunningDisplay running;
    ASSERT_EQ (running.processor->inspect().compileResult(), 0) << log.text();
    ASSERT_NE (running.display, nullptr);
    EXPECT_EQ (running.display->getTimerInterval(), 100);

    // Before the orchestra drew anything: the background only.
    running.display->timerCallback();
    auto picture = running.snapshot();
    EXPECT_EQ (DrawingTest::countPixels (picture, isTraceRed), 0);

    running.play (4);
    picture = running.snapshot();
    saveSnapshot (picture, "signaldisplay-waveform");

    // The sine swings around mid-height, within half of it; the corners
    // keep the background.
    const auto red = DrawingTest::areaWhere (picture, picture.getBounds(), isTraceRed);
    ASSERT_FALSE (red.isEmpty());
    EXPECT_NEAR (red.getCentreY(), 100, 10) << red.toString();
    EXPECT_GE (red.getY(), 45);
    EXPECT_LE (red.getBottom(), 155);
    EXPECT_LE (red.getX(), 2);
    EXPECT_GE (red.getRight(), 396);

    for (const auto corner : { juce::Point<int> (2, 2), juce::Point<int> (397, 2), juce::Point<int> (2, 197) })
        EXPECT_TRUE (DrawingTest::near (picture.getPixelAt (corner.x, corner.y), juce::Colours::black))
            << DrawingTest::describe (picture.getPixelAt (corner.x, corner.y));

    // A click on zoom-in shows the scroll bar, one on zoom-out hides it.
    auto& zoomIn = running.display->getZoomInButton();
    auto& zoomOut = running.display->getZoomOutButton();
    ASSERT_TRUE (zoomIn.isVisible());
    EXPECT_EQ (EditorTest::clickAt (*running.editor, zoomIn.getBounds().getCentre() + running.display->getPosition()), &zoomIn);
    EditorTest::dispatchPendingMessages();
    EXPECT_EQ (running.display->getZoomLevel(), 1);
    EXPECT_TRUE (running.display->getScrollBar().isVisible());
    EXPECT_TRUE (running.editor->getLocalBounds().contains (
        running.editor->getLocalArea (running.display, running.display->getScrollBar().getBounds())));

    running.play (4);
    saveSnapshot (running.snapshot(), "signaldisplay-zoomed");

    EXPECT_EQ (EditorTest::clickAt (*running.editor, zoomOut.getBounds().getCentre() + running.display->getPosition()), &zoomOut);
    EditorTest::dispatchPendingMessages();
    EXPECT_EQ (running.display->getZoomLevel(), 0);
    EXPECT_EQ (running.display->getScrollBar().getX(), -1000);
}

TEST (SignalDisplayEditor, SpectraOfTheRunningOrchestra)
{
    const auto textFor = [] (const char* type)
    {
        return signalFixtureText()
            .replace ("displayType(\"waveform\")", juce::String ("displayType(\"") + type + "\")")
            .replace ("display asig, 0.01", "dispfft asig, 0.01, 256");
    };

    // Spectroscope: the 441 Hz peak rises near the left edge, and the ruler
    // spans what the engine's rate lets the spectrum span.
    {
        EngineTest::LogCapture log;
        RunningDisplay running (textFor ("spectroscope"));
        ASSERT_EQ (running.processor->inspect().compileResult(), 0) << log.text();
        ASSERT_NE (running.display, nullptr);
        ASSERT_GT (running.processor->inspect().samplingRate(), 0);
        EXPECT_EQ (running.display->getFrequencyRuler().maxFrequency, running.processor->inspect().samplingRate() / 2);

        running.play (4);
        const auto picture = running.snapshot();
        saveSnapshot (picture, "signaldisplay-spectroscope");

        const auto red = DrawingTest::areaWhere (picture, { 0, 20, 400, 180 }, isTraceRed);
        ASSERT_FALSE (red.isEmpty());
        EXPECT_LT (red.getY(), 150) << red.toString();
        EXPECT_LT (red.getX(), 40) << red.toString();
    }

    // Spectrogram: after a few updates the newest columns on the right show
    // the peak as a bright row near the bottom; the left is still empty.
    {
        EngineTest::LogCapture log;
        RunningDisplay running (textFor ("spectrogram"));
        ASSERT_EQ (running.processor->inspect().compileResult(), 0) << log.text();
        ASSERT_NE (running.display, nullptr);

        for (int update = 0; update < 8; ++update)
            running.play (2);

        const auto picture = running.snapshot();
        saveSnapshot (picture, "signaldisplay-spectrogram");

        const auto bright = [] (juce::Colour c) { return c.getBrightness() > 0.5f; };
        const auto lit = DrawingTest::areaWhere (picture, picture.getBounds(), bright);
        ASSERT_FALSE (lit.isEmpty());
        EXPECT_GT (lit.getY(), 150) << lit.toString();
        EXPECT_GT (lit.getX(), 370) << lit.toString();
        EXPECT_TRUE (DrawingTest::near (picture.getPixelAt (10, 100), juce::Colours::black));
    }
}

// Four waveforms and three spectrograms of one signal in one editor: after
// every round of drawings each display, whichever asked first, shows them.
TEST (SignalDisplayEditor, EveryDisplayOfOneSignalShowsEachDrawing)
{
    const struct
    {
        juce::Rectangle<int> bounds;
        const char* type;
    } displays[] = {
        { { 0, 0, 200, 100 }, "waveform" },     { { 200, 0, 200, 100 }, "waveform" },
        { { 0, 100, 200, 100 }, "waveform" },   { { 200, 100, 200, 100 }, "waveform" },
        { { 0, 200, 400, 40 }, "spectrogram" }, { { 0, 250, 400, 60 }, "spectrogram" },
        { { 0, 320, 400, 300 }, "spectrogram" },
    };

    juce::String lines = "form caption(\"Displays\") size(400, 620) colour(0, 0, 255)\n";

    for (const auto& d : displays)
        lines << "signaldisplay bounds(" << d.bounds.getX() << ", " << d.bounds.getY() << ", " << d.bounds.getWidth()
              << ", " << d.bounds.getHeight() << ") signalVariable(\"asig\") displayType(\"" << d.type
              << "\") colour(255, 0, 0) backgroundColour(0, 0, 0)\n";

    // The fixture's orchestra, drawing both a waveform and a spectrum.
    const auto text = "<Vorrist>\n" + lines
                      + signalFixtureText()
                            .fromFirstOccurrenceOf ("</Vorrist>", true, false)
                            .replace ("display asig, 0.01", "display asig, 0.01\n  dispfft asig, 0.01, 256");
    EngineTest::LogCapture log;
    RunningDisplay running (text);
    ASSERT_EQ (running.processor->inspect().compileResult(), 0) << log.text();

    std::vector<VorristSignalDisplay*> shown;

    for (auto* widget : running.editor->getWidgets())
        if (auto* display = dynamic_cast<VorristSignalDisplay*> (widget))
            shown.push_back (display);

    ASSERT_EQ (shown.size(), std::size (displays));

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE ("round " + juce::String (round));

        {
            const juce::ScopedLock lock (running.processor->getCallbackLock());
            EngineTest::runSilentBlocks (*running.processor, 2, 512);
        }

        for (auto* display : shown)
        {
            display->timerCallback();
            EXPECT_TRUE (display->hasFreshData()) << display->getBounds().toString();
        }

        const auto picture = running.snapshot();

        if (round == 2)
            saveSnapshot (picture, "signaldisplay-shared");

        for (size_t i = 0; i < shown.size(); ++i)
        {
            const auto area = displays[i].bounds;
            const auto drawn = juce::String (displays[i].type) == "waveform"
                                   ? DrawingTest::countPixels (picture.getClippedImage (area), isTraceRed)
                                   : DrawingTest::countPixels (picture.getClippedImage (area.withTrimmedLeft (area.getWidth() - 4)),
                                                               [] (juce::Colour c) { return c.getBrightness() > 0.3f; });
            EXPECT_GT (drawn, 0) << displays[i].type << " at " << area.toString();
        }
    }

    // With nothing drawn since, no display repaints with fresh data.
    for (auto* display : shown)
    {
        display->timerCallback();
        EXPECT_FALSE (display->hasFreshData());
    }
}

TEST (SignalDisplayEditor, UpdateRateBelowOneIsLogged)
{
    EngineTest::LogCapture log;
    RunningDisplay running (signalFixtureText().replace ("colour(255, 0, 0)", "colour(255, 0, 0) updateRate(0)"));
    ASSERT_NE (running.display, nullptr);
    EXPECT_EQ (running.display->getTimerInterval(), 100);
    // Once, though the display hears a change while it is built.
    const auto logged = log.text();
    EXPECT_TRUE (logged.contains ("update rate 0")) << logged;
    EXPECT_EQ (logged.indexOf ("update rate 0"), logged.lastIndexOf ("update rate 0")) << logged;
}

//==============================================================================
// The engine draws its graphs on the audio thread while the display copies
// and paints them on the message thread.
TEST (SignalDisplayThreads, DisplaysCopyWhileTheAudioThreadDraws)
{
    for (const auto* type : { "waveform", "spectroscope" })
    {
        SCOPED_TRACE (type);
        const auto text = signalFixtureText()
                              .replace ("displayType(\"waveform\")", juce::String ("displayType(\"") + type + "\")")
                              .replace ("display asig, 0.01", "display asig, 0.01\n  dispfft asig, 0.01, 256");
        EngineTest::LogCapture log;
        RunningDisplay running (text);
        ASSERT_EQ (running.processor->inspect().compileResult(), 0) << log.text();
        ASSERT_NE (running.display, nullptr);

        int updates = 0;
        const auto tick = [&]
        {
            running.display->timerCallback();
            updates += running.display->hasFreshData() ? 1 : 0;
            running.snapshot();
        };

        EngineTest::runBlocksOnAudioThread (*running.processor, 2000, 64, tick);

        // The last graph drawn is shown, whether or not the loop saw it.
        tick();
        EXPECT_GT (updates, 0);
    }
}
