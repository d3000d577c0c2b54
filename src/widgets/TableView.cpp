/*
 * Draws a table as a trace of its points or as an audio thumbnail, and turns its handles back into
 * GEN arguments. Data comes in through setWaveform; setRange then converts a range in seconds into
 * the first, last and number of visible points, and places the handle layer to match. paint
 * derives the pixels per point from that number before it draws. Zoom and scrubber both work
 * through setRange, so the scroll bar follows either. The points are read and written under their
 * array's lock. initialiseTable has to come before the data, since setWaveform tests the kind it
 * sets.
 */
#include "TableView.h"

#include "MainLookAndFeel.h"
#include "PictureDecoder.h"

#include <cmath>

namespace Vorrist
{
namespace
{
// A table of 44101 points is still drawn as a trace; one of 44102 becomes a sample view.
// isSampleView and the buffer overload of setWaveform both compare with this value and have to
// agree.
constexpr int largestWaveformSize = 44101;

// A pixel position from a computed double: nothing that is not finite
// reaches a cast, and values stay inside what an int holds.
int toPixel (double value)
{
    // Catches NaN as well as the infinities. The limit below lies inside the int range of about
    // 2.1e9, so 5e12 comes out as 1000000000 instead of an undefined conversion.
    if (! std::isfinite (value))
        return 0;

    return juce::roundToInt (juce::jlimit (-1.0e9, 1.0e9, value));
}

double finiteOr (double value, double fallback)
{
    return std::isfinite (value) ? value : fallback;
}

// The view kinds whose fill runs down to the amplitude minimum.
bool fillsToMinimum (int kind)
{
    return kind == 2 || kind == 5 || kind == 7 || kind == 27;
}
} // namespace

TableView::TableView()
    : barGradient (juce::Colours::yellow, 0.0f, 0.0f, juce::Colours::red, 0.0f, 0.0f, false),
      handleViewer (std::make_unique<HandleViewer>())
{
    addAndMakeVisible (scrollBar);
    scrollBar.setRangeLimits (0.0, 0.0, juce::sendNotificationAsync);
    scrollBar.setAutoHide (false);
    scrollBar.addListener (this);

    // The scrubber stays hidden until the first setScrubberPos. The handle layer is added after it
    // and so lies in front of it.
    scrubber.setVisible (false);
    addChildComponent (scrubber);
    addAndMakeVisible (*handleViewer);
}

TableView::~TableView()
{
    scrollBar.removeListener (this);

    if (thumbnail != nullptr)
        thumbnail->removeChangeListener (this);
}

void TableView::initialiseTable (int number, juce::Colour colour, int gen)
{
    tableNumber = number;
    tableColour = colour;
    handleViewer->colour = colour;
    scrubber.setFill (colour.brighter (0.4f));
    // The sign is dropped for choosing how to draw but kept in genNumber: a gen of -7 gives
    // viewKind 7 and genNumber -7.
    viewKind = std::abs (gen);
    genNumber = gen;
    handleViewer->genNumber = gen;

    if (viewKind == 1)
    {
        createThumbnail();
        // The new thumbnail has a length of 0, so this stores the zoom and repaints without
        // setting a range. The range follows when setWaveform loads samples.
        setZoomFactor (0.0);
    }
    else
    {
        setBufferedToImage (true);
    }
}

// Does its work once: a second call returns early, so the formats are not registered again and the
// listener stays single. The thumbnail refers to the format manager and the cache, and both must
// outlive it; the order of the members sees to that. Image buffering is switched off here because
// a view can turn into a sample view after initialiseTable switched it on.
void TableView::createThumbnail()
{
    if (thumbnail != nullptr)
        return;

    formatManager.registerBasicFormats();
    thumbnailCache = std::make_unique<juce::AudioThumbnailCache> (2);
    thumbnail = std::make_unique<juce::AudioThumbnail> (2, formatManager, *thumbnailCache);
    thumbnail->addChangeListener (this);
    setBufferedToImage (false);
}

// The size counts as well as the kind, so the answer can change when setWaveform replaces the
// points.
bool TableView::isSampleView() const
{
    return viewKind == 1 || tableSize > largestWaveformSize;
}

// Hands out a copy made under the lock, so the caller can read it while the view takes new points.
juce::Array<float, juce::CriticalSection> TableView::getPoints() const
{
    const juce::ScopedLock lock (points.getLock());
    return points;
}

// The length of the points at 44100 per second: 22050 points give 0.5, no points give 0.
double TableView::pointsHeldSeconds() const
{
    const juce::ScopedLock lock (points.getLock());
    return juce::jmax (points.size() / sampleRate, 0.0);
}

//==============================================================================
void TableView::setRange (juce::Range<double> range, bool scrolling)
{
    visibleRange = range;

    // An empty range is stored, but the scroll bar, the visible points and the handle layer keep
    // their last state. This also keeps a length of 0 from becoming the divisor in the layer width
    // below.
    if (range.getLength() > 0.0)
    {
        scrollBar.setCurrentRange (range, juce::dontSendNotification);

        if (! isSampleView())
        {
            // Seconds become points: a range from 0.01 to 0.02 gives points 441 to 882, 441 of
            // them visible. The values may be fractional; paintWaveform cuts them to an index when
            // it reads a point.
            firstVisiblePoint = range.getStart() * sampleRate;
            lastVisiblePoint = range.getEnd() * sampleRate;
            visiblePointCount = range.getLength() * sampleRate;

            // The lock covers only the reading of the count and is released before the layer is
            // moved.
            const double held = [this]
            {
                const juce::ScopedLock lock (points.getLock());
                return static_cast<double> (points.size());
            }();

            auto& layer = *handleViewer;

            if (! scrolling)
            {
                // The layer is as wide as the whole table at the current zoom. With 1000 points
                // held, 250 visible and a view of 500 pixels it is 2000 wide; if point 500 is the
                // first visible one, its x becomes -2000 * 500 / 1000 = -1000.
                const auto layerWidth = held / visiblePointCount * getWidth();
                layer.setBounds (layer.getX(), layer.getY(), toPixel (layerWidth), layer.getHeight());
                layer.setTopLeftPosition (held > 0.0 ? toPixel (-layerWidth * firstVisiblePoint / held) : 0, 0);
            }
            else
            {
                // Scrolling leaves the zoom alone, so the layer keeps its width and only its x
                // changes.
                const auto x = held > 0.0 ? -(firstVisiblePoint / held) * layer.getWidth() : 0.0;
                layer.setTopLeftPosition (toPixel (x), 0);
            }
        }
    }

    repaint();
}

// Zero shows the whole table, and a value between 0 and 1 cuts that share off the length: 0.75 on
// a table of 2 seconds leaves 0.5. If the whole table was visible, the centre is 1.0 and the new
// range runs from 0.75 to 1.25. A negative value asks for the full length around the present
// centre. Only the start is limited, so the end can lie past the table.
void TableView::setZoomFactor (double zoomAmount)
{
    zoom = zoomAmount;

    // The new length around the centre of the visible range, at least
    // shortest, never starting before the table.
    const auto zoomedRange = [this] (double z, double total, double largestZoom, double shortest)
    {
        if (z == 0.0)
            return juce::Range<double> (0.0, total);

        const auto length = juce::jmax ((z < 0.0 ? 1.0 : 1.0 - juce::jmin (z, largestZoom)) * total, shortest);
        const auto start = juce::jmax (visibleRange.getStart() + visibleRange.getLength() / 2.0 - length / 2.0, 0.0);
        return juce::Range<double> (start, start + length);
    };

    if (isSampleView())
    {
        if (thumbnail != nullptr && thumbnail->getTotalLength() > 0.0)
            setRange (zoomedRange (zoomAmount, thumbnail->getTotalLength(), 0.99, 0.001), false);
    }
    else
    {
        const auto total = pointsHeldSeconds();

        // Without a range there is no centre to zoom around, so the whole table is taken first.
        if (visibleRange.isEmpty())
            visibleRange.setEnd (visibleRange.getStart() + total);

        setRange (zoomedRange (zoomAmount, total, 0.9999, 0.00001), false);
    }

    repaint();
}

void TableView::setAmpRanges (const juce::var& ampRange)
{
    const auto* list = ampRange.getArray();

    if (list != nullptr && list->size() >= 3)
    {
        const auto number = static_cast<int> (list->getReference (2));

        if (number == tableNumber || number == -1)
        {
            // The start goes in before the end, and each setter moves the other bound if they
            // would cross. A minimum above the maximum therefore ends as an empty range at the
            // maximum.
            amplitudeRange.setStart (static_cast<float> (list->getReference (0)));
            amplitudeRange.setEnd (static_cast<float> (list->getReference (1)));
            handleViewer->amplitudeRange = amplitudeRange;
        }

        if (list->size() >= 4)
        {
            // The increment is read whichever table the entry names. A ratio of exactly 1, as with
            // an increment of 1 and a maximum of 1, marks an on/off table; 0.01 with the same
            // maximum gives 0.01. A maximum of 0 gives 0 instead of a division by zero.
            ampIncrement = static_cast<double> (list->getReference (3));
            const auto maximum = static_cast<double> (amplitudeRange.getEnd());
            onOffRatio = maximum != 0.0 ? finiteOr (ampIncrement / maximum, 0.0) : 0.0;

            if (onOffRatio == 1.0)
                handleViewer->onOffMode = true;
        }
    }

    repaint();
}

void TableView::setWaveform (const juce::Array<float, juce::CriticalSection>& newPoints, bool resetRange)
{
    if (viewKind == 1)
        return;

    {
        // Both arrays stay locked during the copy, and tableSize changes under the same lock, so a
        // reader that holds it sees points and size that belong together.
        const juce::ScopedLock lock (points.getLock());
        const juce::ScopedLock sourceLock (newPoints.getLock());
        points.clearQuick();
        points.addArray (newPoints);
        tableSize = points.size();
    }

    handleViewer->tableSize = tableSize;

    if (resetRange)
    {
        const auto total = pointsHeldSeconds();
        // The limits come before the range, because the scroll bar holds its current range inside
        // its limits and would cut the new one to the old table.
        scrollBar.setRangeLimits (0.0, total, juce::sendNotificationAsync);
        setRange ({ 0.0, total }, false);
        setZoomFactor (0.0);
    }

    // A range given by setAmpRanges is kept; only an empty one is taken from the data. If all
    // points are equal it stays empty, and the next call measures again.
    if (amplitudeRange.getLength() == 0.0f)
    {
        amplitudeRange = findMinMax (newPoints);
        handleViewer->amplitudeRange = amplitudeRange;
    }

    repaint();
}

void TableView::setWaveform (const juce::AudioBuffer<float>& buffer)
{
    // A view of another kind takes the buffer only above the size limit. From then on its viewKind
    // is 1, so the overload for arrays ignores later points, while genNumber still holds the GEN
    // number it was given.
    if (viewKind != 1 && buffer.getNumSamples() <= largestWaveformSize)
        return;

    tableSize = buffer.getNumSamples();
    viewKind = 1;
    createThumbnail();

    thumbnail->clear();
    repaint();
    // reset sets the channel count, rate and length that addBlock then fills, so it has to come
    // first. The length in seconds follows from it: 88200 samples last 2.0.
    thumbnail->reset (buffer.getNumChannels(), sampleRate, buffer.getNumSamples());
    thumbnail->addBlock (0, buffer, 0, buffer.getNumSamples());

    const auto total = juce::jmax (thumbnail->getTotalLength(), 0.0);
    scrollBar.setRangeLimits (0.0, total, juce::sendNotificationAsync);
    setRange ({ 0.0, total }, false);
    repaint();
}

// No values give the range 0 to 0. Starting from the first value, not from 0, lets a table from
// 0.5 to 0.8 keep 0.5 as its minimum.
juce::Range<float> TableView::findMinMax (const juce::Array<float, juce::CriticalSection>& values)
{
    const juce::ScopedLock lock (values.getLock());

    if (values.isEmpty())
        return {};

    auto low = values.getUnchecked (0);
    auto high = low;

    for (auto value : values)
    {
        low = juce::jmin (low, value);
        high = juce::jmax (high, value);
    }

    return { low, high };
}

//==============================================================================
void TableView::setScrubberPos (double position)
{
    // The position is a fraction of the whole table, 0.5 being its middle. It becomes a time, and
    // xOf places that time within the visible range.
    scrubber.setVisible (true);
    const auto width = static_cast<double> (getWidth());
    const auto length = visibleRange.getLength();

    // Where a time lies across the view; the left edge for an empty range.
    const auto xOf = [&] (double t) { return length > 0.0 ? finiteOr ((t - visibleRange.getStart()) / length * width, 0.0) : 0.0; };

    if (isSampleView())
    {
        const auto total = thumbnail != nullptr ? thumbnail->getTotalLength() : 0.0;
        const auto t = position * total;
        // The three corners describe an upright bar 1.5 pixels wide; taking off 0.75 centres it on
        // the time.
        const auto x = static_cast<float> (xOf (t) - 0.75);
        setScrubberShape ({ { x, 0.0f }, { x + 1.5f, 0.0f }, { x, static_cast<float> (getHeight() - 20) } });

        if (showScrollBar)
        {
            // The view follows the scrubber. In the first 25th of the table, below 0.4 of 10
            // seconds, it returns to the start with its length unchanged. Later, if zoomed in, it
            // centres on the time: a length of 2 at time 5 shows 4 to 6. Once the visible end
            // passes the total, it stops moving until the scrubber is back near the start.
            if (t < total / 25.0)
            {
                setRange ({ 0.0, length }, false);
                scrollPosition = 0.0;
            }
            else if (visibleRange.getEnd() <= total && zoom > 0.0)
            {
                const auto start = juce::jmax (t - length / 2.0, 0.0);
                setRange ({ start, start + length }, true);
                scrollPosition = start;
                // The text is set before the message is sent, because change listeners are called
                // later and read it through getMessage. Of several texts set before that call they
                // see the last.
                message = "updateScrollingPosition";
                sendChangeMessage();
            }
        }

        return;
    }

    const auto total = pointsHeldSeconds();
    const auto t = position * total;
    const auto x = static_cast<float> (xOf (t));
    // For GEN 2 the scrubber covers one whole point. pixelsPerPoint comes from the last paint and
    // is 0 until there are visible points.
    const auto barWidth = viewKind == 2 ? static_cast<float> (pixelsPerPoint) : 2.0f;
    const auto bottom = static_cast<float> (getHeight() - scrollBarHeight);
    setScrubberShape (juce::Rectangle<float> (x, 0.0f, barWidth, bottom));

    if (showScrollBar)
    {
        if (t < total / 25.0)
        {
            setRange ({ 0.0, length }, false);
        }
        else if (total >= visibleRange.getEnd() && zoom > 0.0)
        {
            const auto start = juce::jmax (t - length / 2.0, 0.0);
            setRange ({ start, start + length }, true);
            scrollPosition = start;
        }
    }
}

void TableView::setScrubberShape (const juce::Parallelogram<float>& shape)
{
    if (scrubber.getRectangle() != shape)
        scrubber.setRectangle (shape);
}

//==============================================================================
void TableView::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    const auto height = getHeight();
    g.fillAll (backgroundColour);

    // plotArea and pixelsPerPoint are renewed on each paint, ahead of the grid and the trace that
    // read them. A new size or range thus takes effect without being worked out elsewhere.
    plotArea = { 0, 0, width, height - scrollBarHeight };
    const auto plotHeight = static_cast<double> (plotArea.getHeight() - (showScrollBar ? 10 : 0));
    pixelsPerPoint = visiblePointCount > 0.0 ? width / visiblePointCount : 0.0;

    if (drawGrid && onOffRatio != 1.0)
        paintGrid (g, width, height, plotHeight);

    if (isSampleView())
    {
        if (thumbnail != nullptr)
        {
            const auto inner = [] (int size) { return size < 5 ? 0 : size - 4; };
            // The thumbnail's last pixel would take in the empty level after
            // the data, a line down to 0: a view that reaches the end stops
            // at the last point.
            const auto lastPoint = juce::jmax (0.0, (static_cast<double> (tableSize) - 2.0) / sampleRate);
            // For 44102 samples the last time drawn is (44102 - 2) / 44100 = 1.0. If that lies at
            // or before the visible start, nothing is drawn.
            const auto end = juce::jmax (visibleRange.getStart(), juce::jmin (visibleRange.getEnd(), lastPoint));
            g.setColour (tableColour);

            if (end > visibleRange.getStart())
                thumbnail->drawChannels (g, { 2, 2, inner (plotArea.getWidth()), inner (plotArea.getHeight()) },
                                         visibleRange.getStart(), end, 0.8f);
        }

        return;
    }

    paintWaveform (g, plotHeight);
}

void TableView::paintGrid (juce::Graphics& g, int width, int height, double plotHeight)
{
    g.setColour (gridColour);
    const auto divisions = width <= 300 ? 10.0 : 20.0;
    // A table with more points than the view has pixels gets evenly spaced lines, 25 pixels apart
    // at a width of 500. A smaller one gets a line at each point: 16 visible points put them 31.25
    // apart.
    const auto xStep = width < tableSize ? width / divisions : pixelsPerPoint;

    if (plotHeight > 0.0)
    {
        // With no visible points the step can be 0, and the loop would never end.
        if (xStep > 0.0)
            for (double x = 0.0; x < width; x += xStep)
                g.fillRect (toPixel (x + 1.0), 0, 1, toPixel (plotHeight));

        g.fillRect (width - 1, 0, 1, toPixel (plotHeight));
    }

    if (plotHeight >= 0.0 && width > 1)
    {
        // The added 2 keeps the step above 0 even for a view without height.
        for (double y = 0.0; y <= plotHeight; y += (height + 2) / divisions)
            g.fillRect (1, toPixel (y), width - 1, 1);

        g.fillRect (1, toPixel (plotHeight - 0.5), width - 1, 1);
    }
}

void TableView::paintWaveform (juce::Graphics& g, double plotHeight)
{
    const auto plotWidth = plotArea.getWidth();

    if (visiblePointCount <= 0.0 || plotWidth <= 0)
        return;

    // Held until the drawing is done, so the points cannot change between two columns.
    // renderOnOffCells takes the same lock again, which a CriticalSection allows within one
    // thread.
    const juce::ScopedLock lock (points.getLock());

    if (onOffRatio == 1.0 && viewKind == 2)
    {
        const auto picture = renderOnOffCells (points, plotWidth, toPixel (plotHeight - 4.0), handleViewer->getBounds(),
                                               tableColour, backgroundColour);

        if (picture.isValid())
            g.drawImageAt (picture, 0, 0);

        return;
    }

    const auto minimum = static_cast<double> (amplitudeRange.getStart());
    const auto maximum = static_cast<double> (amplitudeRange.getEnd());
    const auto span = maximum - minimum;
    // Steps that reach the right edge hold the last point: the trace ends
    // there, not with a line down to 0.
    const auto pointAt = [this] (double i)
    {
        const auto index = juce::jmin (static_cast<int> (i), points.size() - 1);
        return index >= 0 ? static_cast<double> (points.getUnchecked (index)) : 0.0;
    };

    g.setColour (tableColour);

    // Equal points leave no range to map: a flat line at mid-height.
    if (span <= 0.0 || ! std::isfinite (span))
    {
        g.fillRect (0, toPixel (plotHeight / 2.0), plotWidth, juce::jmax (toPixel (outlineThickness), 1));
        return;
    }

    // Points per pixel column: 1000 visible points on 500 pixels give 2, so every second point is
    // read; 250 give 0.5, so each point is read twice. Tables of one or two points go point by
    // point.
    const auto step = tableSize > 2 ? visiblePointCount / plotWidth : 1.0;

    // Written as a negation so that NaN also leaves here; a step of 0 would keep the loop below
    // from ending.
    if (! (step > 0.0))
        return;

    // The maximum lies at the top and the minimum at plotHeight. For a range of -1 to 1 and a
    // height of 200, the value 0.5 gives (1 - 0.75) * 200 = 50. Values above the maximum stay at
    // the top edge.
    const auto yOf = [&] (double v) { return juce::jmax ((1.0 - (v - minimum) / span) * plotHeight, 0.0); };
    // The line the fill starts from: the bottom for the kinds that fill to the minimum, otherwise
    // the middle of the range, which is 0 for -1 to 1.
    const auto baseY = yOf (fillsToMinimum (viewKind) ? minimum : (maximum + minimum) / 2.0);

    // x and prevY carry the step before, so each pass draws the column that ends at the new x with
    // the height of the point read one pass earlier.
    double x = 0.0;
    double prevY = yOf (pointAt (0.0));
    juce::Path bars;
    bars.startNewSubPath (0.0f, static_cast<float> (plotArea.getHeight() + 5));

    // The fill is one shape, the columns' outline from the base line along
    // their tops and back, filled once: columns filled one by one leave
    // seams where the screen's pixels are not the view's, as in a zoomed
    // editor, and a shape of separate columns crosses each pixel row at
    // every column, which makes a long table slow to draw.
    juce::Path filled;
    // Space for two line points per column, each stored as three numbers. The limit keeps an
    // extreme range from asking for a huge block.
    filled.preallocateSpace (static_cast<int> (juce::jlimit (0.0, 1.0e6, (lastVisiblePoint - firstVisiblePoint) / step + 2.0)) * 6);
    // The right edge of the fill so far. Below 0 means no column has been added yet, so the
    // outline still has to start on the base line.
    auto filledTo = -1.0f;

    for (auto i = firstVisiblePoint; i <= lastVisiblePoint; i += step)
    {
        const auto newY = yOf (pointAt (i));
        const auto newX = juce::jmax ((i - firstVisiblePoint) * pixelsPerPoint, 0.0);

        if (tableSize < 3)
        {
            bars.addRectangle (static_cast<float> (x), static_cast<float> (prevY),
                               static_cast<float> (x + pixelsPerPoint), static_cast<float> (plotHeight));
        }
        else
        {
            if (fill)
            {
                // A column reaches from the base line to its point; one that
                // would start inside the column before starts where it ends.
                const auto left = static_cast<float> (toPixel (x));
                const auto right = static_cast<float> (juce::jmax (toPixel (x) + 1, toPixel (newX)));
                const auto top = static_cast<float> (prevY);

                if (filledTo < 0.0f)
                    filled.startNewSubPath (left, static_cast<float> (baseY));

                const auto from = juce::jmax (left, filledTo);

                if (right > from)
                {
                    filled.lineTo (from, top);
                    filled.lineTo (right, top);
                    filledTo = right;
                }
            }

            if (outlineThickness > 0.0f)
                g.drawLine (static_cast<float> (x), static_cast<float> (prevY), static_cast<float> (newX),
                            static_cast<float> (newY), outlineThickness);
        }

        x = newX;
        prevY = newY;
    }

    if (filledTo >= 0.0f)
    {
        filled.lineTo (filledTo, static_cast<float> (baseY));
        filled.closeSubPath();
        g.fillPath (filled);
    }

    bars.lineTo (static_cast<float> (x), static_cast<float> (plotArea.getHeight()));
    bars.closeSubPath();

    if (tableSize < 3)
    {
        // Works on a copy, so the setting stays as it was. Equal end points, as the constructor
        // leaves them, give no direction; the gradient then runs from its first point to the
        // bottom right corner.
        auto gradient = barGradient;

        if (gradient.point1 == gradient.point2)
            gradient.point2 = { static_cast<float> (getWidth()), static_cast<float> (getHeight()) };

        g.setGradientFill (gradient);
        g.fillPath (bars);
    }
}

juce::Image TableView::renderOnOffCells (const juce::Array<float, juce::CriticalSection>& values, int width, int height,
                                        juce::Rectangle<int> layerBounds, juce::Colour onColour, juce::Colour offColour)
{
    const juce::ScopedLock lock (values.getLock());
    const auto count = values.size();

    if (width <= 0 || height <= 0 || count == 0 || layerBounds.getWidth() <= 0)
        return {};

    // As wide as the view: memory for it may not be free.
    juce::String reason;
    auto picture = PictureDecoder::allocate (juce::Image::ARGB, width, height, true, reason);

    if (! picture.isValid())
        return {};

    juce::Graphics g (picture);

    // Cells sit at whole-pixel steps, as the handles do; cells narrower than
    // a pixel share pixels.
    const auto cell = static_cast<double> (layerBounds.getWidth()) / count;
    // A layer 330 wide with 32 values gives a cell of 10.3125, a pitch of 10 and a drawn width of
    // 7.3125, so cell 3 starts at 3 * 10 + 2 = 32 within the layer.
    const auto pitch = cell >= 1.0 ? std::floor (cell) : cell;
    const auto cellWidth = juce::jmax (cell - 3.0, 1.0);
    const auto shift = static_cast<double> (layerBounds.getX());
    // Only cells near the view are tried. With those numbers, the layer at x -100 and a width of
    // 200, first is 9 and last is 31. Cells 9 and 30 turn out to lie just outside and are skipped
    // in the loop.
    const auto first = juce::jlimit (0, count, toPixel (std::floor ((-shift - 2.0 - cellWidth) / pitch)));
    const auto last = juce::jlimit (0, count, toPixel (std::ceil ((width - shift) / pitch)) + 1);

    for (int k = first; k < last; ++k)
    {
        const auto left = std::floor (k * pitch) + 2.0 + shift;
        const auto visibleLeft = juce::jmax (left, 0.0);
        const auto visibleRight = juce::jmin (left + cellWidth, static_cast<double> (width));

        if (visibleRight <= visibleLeft)
            continue;

        // Zero and negative values count as off. A cell cut by the edge of the view is drawn at
        // its visible width, not clipped from a full one.
        const auto on = values.getUnchecked (k) > 0.0f;
        const auto image = MainLookAndFeel::drawToggleImage (
            static_cast<float> (juce::jmax (visibleRight - visibleLeft, 1.0)), static_cast<float> (height), on,
            on ? onColour : offColour, true, 4.0f);

        if (image.isValid())
            g.drawImageAt (image, toPixel (visibleLeft), 1);
    }

    return picture;
}

//==============================================================================
void TableView::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();
    auto& layer = *handleViewer;
    // The cast cuts off the fraction, so a ratio of 0.01 counts as no on/off table and 1.0 as one.
    // On/off handles get the full height; others leave room for the scroll bar and the margin, 175
    // of 200 with the default settings.
    const auto onOff = static_cast<int> (juce::jlimit (-1.0e9, 1.0e9, onOffRatio)) != 0;
    layer.setBounds (layer.getX(), layer.getY(), width, onOff ? height : height - scrollBarHeight - handleMargin);

    if (showScrollBar)
    {
        // With a height of 200 and a strip of 25 the bar gets d = 20, a top of 182 and a height of
        // 16, which leaves 2 pixels free below it.
        const auto d = juce::jmin (height, scrollStripHeight - 5);
        const auto barWidth = width - scrollBarRightMargin;
        scrollBar.setBounds (2, height - d + 2, barWidth < 5 ? 0 : barWidth - 4, d < 5 ? 0 : d - 4);
    }
    else
    {
        // Moved out of sight to the left of the view instead of being made invisible.
        scrollBar.setBounds (-1000, 0, 100, 10);
    }
}

//==============================================================================
bool TableView::isPopupClick (const juce::ModifierKeys& mods)
{
    return mods.isRightButtonDown() || mods.isCtrlDown();
}

void TableView::mouseDown (const juce::MouseEvent& e)
{
    // The message text is left as it was, so a listener cannot tell a press from the text alone.
    // Presses that open a popup are not reported, but mouseUp reports the release of any button.
    if (isSampleView() && ! isPopupClick (e.mods))
        sendChangeMessage();
}

void TableView::mouseUp (const juce::MouseEvent&)
{
    if (isSampleView())
        sendChangeMessage();
}

void TableView::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (thumbnail != nullptr && source == thumbnail.get())
    {
        repaint();
        return;
    }

    if (auto* handle = dynamic_cast<HandleComponent*> (source))
    {
        // The flag is read and cleared together, so an edit is reported once. It outweighs the
        // text: if the handle's text has become "mouseEnter" while an edit is pending, the table
        // update is still sent.
        const auto edited = handle->editPending;
        handle->editPending = false;
        message = edited || handle->message != "mouseEnter" ? "updateFunctionTable" : "onMouseEnter";
        sendChangeMessage();
    }
}

juce::Array<double> TableView::getPfields() const
{
    juce::Array<double> values;
    const auto minimum = static_cast<double> (amplitudeRange.getStart());
    // A handle's y runs from 0 at the top to 1 at the bottom. For a range of -1 to 1, a y of 0.25
    // gives 2 * 0.75 - 1 = 0.5.
    const auto maximum = static_cast<double> (amplitudeRange.getEnd());
    const auto amplitudeOf = [&] (const HandleComponent& handle)
    { return (maximum - minimum) * (1.0 - handle.yPosition) + minimum; };

    const juce::ScopedLock lock (handleViewer->handles.getLock());

    if (viewKind == 2)
    {
        const auto onOff = static_cast<long long> (juce::jlimit (-1.0e9, 1.0e9, onOffRatio)) != 0;

        for (auto* handle : handleViewer->handles)
            values.add (onOff ? (handle->on ? 1.0 : 0.0) : amplitudeOf (*handle));
    }
    else if (viewKind == 5 || viewKind == 7)
    {
        const auto held = static_cast<double> (tableSize);
        double previousIndex = 0.0;

        for (auto* handle : handleViewer->handles)
        {
            // Lengths are distances from the rounded index of the handle before. In a table of
            // 100, handles at 0, 0.256 and 1 give 0, 26 and 74: 25.6 rounds up to 26, and the next
            // length counts from there. A handle left of its predecessor gets 0.
            const auto position = handle->xPosition * held;
            values.add (juce::jmax (0.0, std::ceil (position - previousIndex)));
            const auto amplitude = amplitudeOf (*handle);
            // GEN 5 draws exponential segments, which cannot reach 0, so its values are held at
            // 0.001 or more.
            values.add (viewKind == 5 ? juce::jmax (0.001, amplitude) : amplitude);
            previousIndex = std::floor (position + 0.5);
        }
    }

    return values;
}
} // namespace Vorrist
