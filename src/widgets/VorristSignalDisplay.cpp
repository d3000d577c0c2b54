/*
 * Shows the samples that the engine captured for a signal variable, either as a trace or as a
 * scrolling spectrogram picture. A timer polls the signal source: timerCallback compares drawing
 * counts, swaps fresh samples in, advances the picture if there is one and asks for a repaint, and
 * paint works from what is stored. Zooming and scrolling reach the trace through displayWidth and
 * scrollOffset, which getTraceLines reads at the next paint. Property changes are found by
 * comparing the tree with cached copies. In the constructor the source comes first, then the
 * properties, then listening, and the timer last.
 */
#include "VorristSignalDisplay.h"


#include <cmath>

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;

// A line's `updateRate(...)`; the type's default is stored as `updaterate`.
const juce::Identifier lineUpdateRate { "updateRate" };
const juce::Identifier typeUpdateRate { ids::updaterate };

// A drawing coordinate: truncated toward zero, 0 for what is not a number,
// and kept far inside the integer range.
int truncated (double value)
{
    if (! std::isfinite (value))
        return 0;

    // Limited before the cast, since converting a double beyond the range of int is undefined:
    // 1e12 comes out as 10000000 and -3.7 as -3.
    return static_cast<int> (juce::jlimit (-1.0e7, 1.0e7, value));
}

// Element i of the array, 0 beyond it. The caller holds the array's lock.
float valueAt (const juce::Array<float, juce::CriticalSection>& values, juce::int64 i)
{
    return i >= 0 && i < values.size() ? values.getUnchecked (static_cast<int> (i)) : 0.0f;
}

juce::String firstText (const juce::var& value)
{
    if (const auto* array = value.getArray())
        return array->isEmpty() ? juce::String() : array->getReference (0).toString();

    return value.toString();
}
} // namespace

//==============================================================================
double VorristSignalDisplay::EditorSource::getSampleRate()
{
    // The rate the engine was compiled at.
    const auto rate = editor != nullptr ? editor->getEngineSampleRate() : 0.0;
    return rate > 0.0 ? rate : SignalDisplaySource::getSampleRate();
}

juce::uint64 VorristSignalDisplay::EditorSource::getSignalDisplayUpdateCount (const juce::String& variableName)
{
    return editor != nullptr ? editor->getSignalDisplayUpdateCount (variableName) : 0;
}

juce::Array<float, juce::CriticalSection> VorristSignalDisplay::EditorSource::getArrayForSignalDisplay (
    const juce::String& variableName, const juce::String& displayType)
{
    if (editor == nullptr)
        return {};

    return editor->getArrayForSignalDisplay (variableName, displayType);
}

//==============================================================================
VorristSignalDisplay::VorristSignalDisplay (juce::ValueTree widgetTree, WidgetHost* editor)
    : WidgetBase (widgetTree, editor), editorSource (editor)
{
    signalSource = &editorSource;

    displayTypeName = W::getStringProp (widgetData, ids::displaytype);
    isSpectrogram = displayTypeName == "spectrogram";
    // Capped from above only. A negative zoom is kept and stands for a display without zoom
    // buttons; the ruler treats it as level 0 and resized as not zoomed.
    zoomLevel = juce::jmin (getIntProp (widgetData, ids::zoom), maxZoomLevel);
    hasZoomButtons = W::getNumProp (widgetData, ids::zoom) >= 0.0f;
    displayWidth = getIntProp (widgetData, ids::width);
    traceThickness = getIntProp (widgetData, ids::outlinethickness);
    fontColour = juce::Colour::fromString (W::getStringProp (widgetData, ids::fontcolour));
    colour = juce::Colour::fromString (W::getStringProp (widgetData, ids::colour));
    backgroundColour = juce::Colour::fromString (W::getStringProp (widgetData, ids::backgroundcolour));

    frequencyRuler.textColour = fontColour;
    frequencyRuler.backgroundColour = backgroundColour;
    labelSpectrumSpan();
    frequencyRuler.numberOfTicks = 10;

    rateProperty = widgetData.hasProperty (lineUpdateRate) ? lineUpdateRate : typeUpdateRate;
    // Set before listening, so that changes heard while the widget is built
    // leave the timer to the end of the constructor.
    appliedUpdateRate = getIntProp (widgetData, rateProperty);

    // The zoomed layout of the first resize sets the scroll bar's range.
    scrollbar.setRangeLimits (0.0, static_cast<double> (maxZoomLevel));
    scrollbar.setAutoHide (false);

    setName (W::getStringProp (widgetData, ids::name));

    // Listening first: the common set-up's write of `toFront` comes back
    // through valueTreePropertyChanged while this constructor runs.
    initialiseCommonAttributes (this, widgetData);

    addAndMakeVisible (frequencyRuler);

    if (displayTypeName == "waveform" || displayTypeName == "lissajous")
        frequencyRuler.setVisible (false);

    addAndMakeVisible (scrollbar);
    zoomInButton.addChangeListener (this);
    zoomOutButton.addChangeListener (this);

    // Off-screen whatever the level, until the first zoom step.
    scrollbar.setBounds (-1000, getHeight() - 15, getWidth(), 15);
    scrollbar.addListener (this);

    // Hidden children otherwise, which a later type may show.
    const auto showButtons = hasZoomButtons && displayTypeName != "lissajous";
    addChildComponent (zoomInButton);
    addChildComponent (zoomOutButton);
    zoomInButton.setVisible (showButtons);
    zoomOutButton.setVisible (showButtons);

    startTimer (requestedUpdateRate());
}

VorristSignalDisplay::~VorristSignalDisplay()
{
    stopTimer();
    scrollbar.removeListener (this);
    zoomInButton.removeChangeListener (this);
    zoomOutButton.removeChangeListener (this);
}

int VorristSignalDisplay::requestedUpdateRate()
{
    // appliedUpdateRate keeps the rate that was asked for, even when the default runs instead. A
    // tree value of 0 thus starts a 100 ms timer and is logged once; later changes to other
    // properties find 0 equal to 0 and neither log again nor restart the timer.
    if (appliedUpdateRate >= 1)
        return appliedUpdateRate;

    if (owner != nullptr)
        owner->logMessage ("Signal display " + getName() + ": update rate "
                                            + juce::String (appliedUpdateRate) + " is below 1 ms, "
                                            + juce::String (defaultUpdateRate) + " ms is used");

    return VorristSignalDisplay::defaultUpdateRate;
}

//==============================================================================
void VorristSignalDisplay::timerCallback()
{
    const auto variableName = firstText (W::getProperty (widgetData, ids::signalvariable));

    if (signalSource == nullptr)
        return;

    // A drawing this display has not shown yet, of the variable it shows now.
    const auto updates = signalSource->getSignalDisplayUpdateCount (variableName);

    // Both the count and the name have to match to skip: after showing drawing 7 of one variable,
    // a switch to another that also stands at 7 still fetches its samples.
    if (updates == 0 || (updates == seenUpdates && variableName == seenVariable))
        return;

    // Noted before the fetch, so a drawing that yields no samples is not asked for again on each
    // tick; the next attempt waits for the count or the name to change.
    seenUpdates = updates;
    seenVariable = variableName;

    const auto type = W::getStringProp (widgetData, ids::displaytype);

    if (type != "lissajous")
    {
        auto values = signalSource->getArrayForSignalDisplay (variableName, type);
        signalValues.swapWith (values);
        vectorSize = signalValues.size();

        // A waveform draws the first half of its array: 1024 values give a vectorSize of 512. A
        // single value gives 0 and counts as no samples.
        if (type == "waveform")
            vectorSize /= 2;

        if (vectorSize > 0)
        {
            // The picture has to advance here, once per drawing, and not in paint, which can run
            // several times for the same samples. The ruler is checked with each spectrum because
            // the engine's rate can differ from the one known when the widget was built.
            if (type == "spectrogram")
                advanceSpectrogram();
            else if (type == "spectroscope")
                labelSpectrumSpan();

            freshData = true;
            samplesShown = true;
        }
    }
    else
    {
        signalVariables = W::getProperty (widgetData, ids::signalvariable);

        if (const auto* names = signalVariables.getArray(); names != nullptr && names->size() == 2)
        {
            auto xValues = signalSource->getArrayForSignalDisplay (names->getReference (0).toString(), type);
            auto yValues = signalSource->getArrayForSignalDisplay (names->getReference (1).toString(), type);
            signalValues.swapWith (xValues);
            signalValuesY.swapWith (yValues);
            vectorSize = signalValues.size();

            if (vectorSize > 0)
                freshData = samplesShown = true;
        }
    }

    repaint();
}

float VorristSignalDisplay::spectrogramShare (float v, float largest)
{
    if (! (v > 0.0f) || ! std::isfinite (v))
        return 0.0f;

    // Including v keeps the ratio at 1 or less, and quietReference keeps faint noise dim. With v
    // 0.001 and largest 0.1 the level is -40 dB and the share about 0.33; with largest 0.002 the
    // reference is 0.01, the level -20 dB and the share about 0.67 instead of 0.9.
    const auto reference = std::isfinite (largest) ? juce::jmax (largest, v, quietReference) : v;
    const auto decibels = 20.0f * std::log10 (v / reference);
    const auto share = 1.0f + decibels / shownDecibels;

    // The ratio of a tiny v to a huge largest can underflow to 0, whose logarithm is minus
    // infinity; that counts as share 0.
    return std::isfinite (share) ? juce::jlimit (0.0f, 1.0f, share) : 0.0f;
}

// One number sets both hue and brightness: share 0 is black, 0.5 is cyan at about 0.71 of full
// brightness, and 1 is a fully bright red, since hue 1 wraps round to hue 0.
juce::Colour VorristSignalDisplay::spectrogramColour (float share)
{
    // The square root lifts the quiet end: 30 dB below the largest shows
    // at 0.7 of full brightness.
    return juce::Colour::fromHSV (share, 1.0f, std::sqrt (juce::jlimit (0.0f, 1.0f, share)), 1.0f);
}

int VorristSignalDisplay::getSpectrogramRows() const
{
    const auto scale = static_cast<double> (getApproximateScaleFactorForComponent (this));
    const auto rows = static_cast<double> (getHeight()) * (std::isfinite (scale) && scale > 0.0 ? scale : 1.0);
    return static_cast<int> (juce::jlimit (1.0, static_cast<double> (maxSpectrogramRows), std::round (rows)));
}

void VorristSignalDisplay::advanceSpectrogram()
{
    constexpr int width = spectrogramWidth;
    const auto height = getSpectrogramRows();

    // A new size or zoom keeps the columns drawn so far, stretched to it.
    if (spectrogramImage.getHeight() != height)
        spectrogramImage = spectrogramImage.rescaled (width, height, juce::Graphics::mediumResamplingQuality);

    // Columns 1 to 510 move to 0 to 509, and the new spectrum is then painted over both 510 and
    // 511. At the next step column 510 moves on and 511 is painted over, so each spectrum leaves a
    // trail one column wide and the picture holds the last 511.
    spectrogramImage.moveImageSection (0, 0, 1, 0, width - 2, height);

    const juce::ScopedLock lock (signalValues.getLock());
    auto largest = 0.0f;
    auto anyValue = false;

    for (const auto v : signalValues)
    {
        if (std::isfinite (v))
        {
            largest = anyValue ? juce::jmax (largest, v) : v;
            anyValue = true;
        }
    }

    juce::Graphics g (spectrogramImage);

    for (int k = 0; k < height; ++k)
    {
        // The strongest bin the row covers, so that a narrow peak shows
        // however many bins share a row.
        const auto first = static_cast<juce::int64> (k) * vectorSize / height;
        // Each row covers at least one bin, so rows that outnumber the bins repeat them. 1024 bins
        // on 300 rows give row 0 the bins 0 to 2; 100 bins on 300 rows give rows 0 to 2 the same
        // bin 0. The products are 64-bit so that they cannot overflow.
        const auto end = juce::jmax (first + 1, static_cast<juce::int64> (k + 1) * vectorSize / height);
        auto strongest = valueAt (signalValues, first);

        // The negated test is also true while strongest is NaN, so a finite bin takes the place of
        // a NaN in the first one.
        for (auto bin = first + 1; bin < end; ++bin)
            if (const auto v = valueAt (signalValues, bin); std::isfinite (v) && ! (v <= strongest))
                strongest = v;

        // Row 0, the lowest bins, at the bottom.
        const auto share = spectrogramShare (strongest, largest);
        g.setColour (spectrogramColour (share));
        g.fillRect (width - 2, height - 1 - k, 2, 1);
    }
}

//==============================================================================
int VorristSignalDisplay::traceHeight() const
{
    return scrollbarShown ? getHeight() - scrollbarHeight : getHeight();
}

std::vector<juce::Line<float>> VorristSignalDisplay::getTraceLines() const
{
    std::vector<juce::Line<float>> lines;

    if (! samplesShown || isSpectrogram)
        return lines;

    const auto height = static_cast<double> (traceHeight());
    const juce::int64 offset = scrollOffset;
    const juce::int64 span = static_cast<juce::int64> (displayWidth) - scrollOffset;
    const juce::int64 count = vectorSize;

    const juce::ScopedLock lockX (signalValues.getLock());
    const juce::ScopedLock lockY (signalValuesY.getLock());

    const auto addLine = [&lines] (juce::Point<int> from, juce::Point<int> to)
    { lines.emplace_back (from.toFloat(), to.toFloat()); };

    if (displayTypeName == "spectroscope")
    {
        auto previousY = truncated (height);

        for (juce::int64 j = 0; j < count; j += 2)
        {
            const auto x = static_cast<int> (offset + span * j / count);
            // The skew bends which value is read, not where it is drawn. With 512 values and a
            // skew of 0.5, j = 128 is drawn a quarter of the way along but reads value 256; a skew
            // of 1 reads value 128.
            const auto position = std::pow (static_cast<double> (j) / static_cast<double> (count), static_cast<double> (skew))
                                  * static_cast<double> (count);
            // Index -1 reads as 0 through valueAt. It stands for a position that is not finite,
            // such as 0 raised to a negative skew; the upper limit keeps the cast in range.
            const auto index = std::isfinite (position) ? static_cast<juce::int64> (juce::jlimit (-1.0, 1.0e9, position)) : -1;
            // Value 0 lies on the bottom edge and 0.2 reaches the top: in a height of 100, 0.1
            // gives y = 50. Larger values run out above the display.
            const auto y = truncated (height - truncated (valueAt (signalValues, index) * 10.0 * height * 0.5));
            addLine ({ x, previousY }, { x, y });
            previousY = y;
        }
    }
    else if (displayTypeName == "waveform")
    {
        const auto yOf = [height] (float v) { return truncated ((1.0 - v) * 0.5 * height); };
        juce::Point<int> previous { 0, yOf (valueAt (signalValues, 0)) };

        for (juce::int64 j = 0; j < count; ++j)
        {
            const juce::Point<int> next { static_cast<int> (offset + j * span / count), yOf (valueAt (signalValues, j)) };
            addLine (previous, next);
            previous = next;
        }
    }
    else if (displayTypeName == "lissajous")
    {
        // -1 falls on the left end of the span and 1 on its right end; vertically -1 is at the top
        // and 1 at the bottom, the other way up from a waveform.
        const auto xOf = [span, offset] (float a)
        { return truncated ((a + 1.0) * static_cast<double> (span) * 0.5 + static_cast<double> (offset)); };
        const auto yOf = [height] (float b) { return truncated ((b + 1.0) * 0.5 * height); };
        juce::Point<int> previous { xOf (valueAt (signalValues, 0)),
                                    signalValuesY.size() < 2 ? truncated (0.5 * height) : yOf (valueAt (signalValuesY, 1)) };

        for (juce::int64 j = 0; j < count; ++j)
        {
            const juce::Point<int> next { xOf (valueAt (signalValues, j)), yOf (valueAt (signalValuesY, j)) };
            addLine (previous, next);
            previous = next;
        }
    }

    return lines;
}

void VorristSignalDisplay::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);

    if (samplesShown)
    {
        if (isSpectrogram)
        {
            g.drawImage (spectrogramImage, getLocalBounds().toFloat());
        }
        else
        {
            g.setColour (colour);
            const auto lines = getTraceLines();

            if (displayTypeName == "spectroscope")
            {
                juce::Path outline;
                outline.startNewSubPath (static_cast<float> (scrollOffset), static_cast<float> (traceHeight()));

                // Each step becomes a thin closed shape half a pixel wide, and the stroke then
                // goes around them all with width 1. traceThickness has no effect on this type.
                for (const auto& line : lines)
                    outline.addLineSegment (line, 0.5f);

                g.strokePath (outline, juce::PathStrokeType (1.0f));
            }
            else
            {
                for (const auto& line : lines)
                    g.drawLine (line, static_cast<float> (traceThickness));
            }
        }
    }

    freshData = false;
}

//==============================================================================
void VorristSignalDisplay::labelSpectrumSpan()
{
    const auto rate = signalSource != nullptr ? signalSource->getSampleRate() : 0.0;
    const auto top = std::isfinite (rate) ? static_cast<int> (juce::jlimit (0.0, 1.0e7, rate / 2.0)) : 0;

    if (frequencyRuler.minFrequency == 0 && frequencyRuler.maxFrequency == top)
        return;

    frequencyRuler.minFrequency = 0;
    frequencyRuler.maxFrequency = top;
    frequencyRuler.repaint();
}

void VorristSignalDisplay::placeRuler (int x, int width)
{
    frequencyRuler.zoomLevel = juce::jmax (0, zoomLevel);
    frequencyRuler.setBounds (x, 0, width, 18);
    // The same size does not resize the ruler: its ticks are set here too.
    frequencyRuler.numberOfTicks = FrequencyRangeDisplayComponent::ticksFor (frequencyRuler.zoomLevel, width);
}

void VorristSignalDisplay::placeButtons (int y)
{
    zoomInButton.setBounds (getWidth() - 40, y, 20, 20);
    zoomOutButton.setBounds (getWidth() - 20, y, 20, 20);
}

void VorristSignalDisplay::applyZoomedLayout()
{
    // The visible part shrinks as the zoom grows: level 4 shows 16 of the 20 units, while the
    // ruler becomes 5 times the display's width. The range starts at 0 again, so a zoom step
    // returns to the left end.
    scrollbar.setCurrentRange (0.0, static_cast<double> (juce::jmax (0, maxZoomLevel - zoomLevel)));
    placeRuler (1, (zoomLevel + 1) * getWidth());
    displayWidth = frequencyRuler.getWidth();
    scrollbar.setBounds (0, getHeight() - scrollbarHeight, getWidth(), scrollbarHeight);
    placeButtons (getHeight() - 2 * scrollbarHeight - 5);
    scrollbarShown = true;
}

void VorristSignalDisplay::zoomIn (int steps)
{
    for (int step = 0; step < steps; ++step)
    {
        zoomLevel = juce::jmin (zoomLevel + 1, maxZoomLevel);
        applyZoomedLayout();
    }
}

void VorristSignalDisplay::zoomOut (int)
{
    zoomLevel = zoomLevel < 2 ? 0 : zoomLevel - 1;
    scrollbar.setCurrentRange (0.0, static_cast<double> (maxZoomLevel - zoomLevel));
    placeRuler (0, (zoomLevel > 0 ? zoomLevel + 1 : 1) * getWidth());
    displayWidth = frequencyRuler.getWidth();

    // The bar is moved out of view rather than hidden, because its visible flag is what
    // applyDisplayType switches. traceHeight goes by scrollbarShown, so the trace gets the full
    // height back.
    if (zoomLevel == 0)
    {
        scrollbar.setBounds (-1000, getHeight() - scrollbarHeight, getWidth(), scrollbarHeight);
        placeButtons (getHeight() - scrollbarHeight - 5);
        scrollbarShown = false;
    }
}

void VorristSignalDisplay::resized()
{
    scrollbarHeight = static_cast<int> (juce::jmin (0.09 * getHeight(), 15.0));

    if (! isSpectrogram)
    {
        placeRuler (1, getWidth());
        placeButtons (scrollbarShown ? getHeight() - 41 : getHeight() - 22);
    }

    if (zoomLevel > 0)
        applyZoomedLayout();
    else
        displayWidth = getWidth();
}

void VorristSignalDisplay::scrollBarMoved (juce::ScrollBar*, double newRangeStart)
{
    // The start runs over the 20 units of the range, so with a ruler 2000 wide a start of 5 gives
    // an offset of -500. The ruler moves there at once, and getTraceLines starts the trace from
    // the same offset.
    scrollOffset = truncated (-static_cast<double> (frequencyRuler.getWidth()) * newRangeStart / maxZoomLevel);
    frequencyRuler.setTopLeftPosition (scrollOffset, frequencyRuler.getY());
}

void VorristSignalDisplay::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &zoomInButton)
        zoomIn (1);
    else if (source == &zoomOutButton)
        zoomOut (1);
}

//==============================================================================
void VorristSignalDisplay::applyDisplayType (const juce::String& type)
{
    displayTypeName = type;
    isSpectrogram = type == "spectrogram";
    // Samples of the old type are not drawn as the new one.
    samplesShown = false;

    const auto showButtons = [this] (bool shown)
    {
        zoomInButton.setVisible (shown);
        zoomOutButton.setVisible (shown);
    };

    // A word that names none of the four types matches no branch: the children keep their
    // visibility, and getTraceLines finds nothing to draw.
    if (type == "spectrogram")
    {
        frequencyRuler.setVisible (false);
        showButtons (false);
        scrollbar.setVisible (false);
    }
    else if (type == "spectroscope" || type == "waveform")
    {
        frequencyRuler.setVisible (false);
        // A display built without zoom buttons keeps none; the scroll bar
        // that a spectrogram hid comes back for the next zoom step.
        showButtons (hasZoomButtons);
        scrollbar.setVisible (true);
    }
    else if (type == "lissajous")
    {
        frequencyRuler.setVisible (false);
        showButtons (false);
    }
}

void VorristSignalDisplay::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier)
{
    const auto type = W::getStringProp (widgetData, ids::displaytype);

    if (type != displayTypeName)
        applyDisplayType (type);

    // The constructor does not read the skew: the member starts at 1, and the first property
    // change heard brings in the tree's value.
    if (const auto newSkew = W::getNumProp (widgetData, ids::skew); newSkew != skew)
        skew = newSkew;

    if (const auto variables = W::getProperty (widgetData, ids::signalvariable); variables != signalVariables)
    {
        // The last samples of another variable are not shown as this one's.
        if (! signalVariables.isVoid())
            samplesShown = false;

        signalVariables = variables;
    }

    if (identifier == lineUpdateRate || identifier == typeUpdateRate)
        rateProperty = identifier;

    // Starting a timer begins its interval anew, so doing it at each property change could put off
    // the callback for as long as changes keep coming.
    if (const auto rate = getIntProp (widgetData, rateProperty); rate != appliedUpdateRate)
    {
        appliedUpdateRate = rate;
        startTimer (requestedUpdateRate());
    }

    handleCommonUpdates (this, widgetData, false, identifier);
}
