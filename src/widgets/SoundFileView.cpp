/*
 * Draws a waveform through a movable window of time, and turns presses, drags, wheel and scroll
 * bar moves, zoom clicks and scrubber positions into that window or into a selection. setFile
 * reads the samples and hands them to setWaveform, which fills the thumbnail and sets the scroll
 * bar's limits before it applies a range. Changes to the window go through showRange, where the
 * scroll bar clamps them, and the resulting visibleStart and visibleEnd are what painting, the
 * mouse code and the scrubber use to map pixels to time.
 */
#include "SoundFileView.h"

#include "WidgetFiles.h"

#include <cmath>

namespace
{
// The visible length below which zoom stops.
constexpr double shortestView = 0.001;

// The view returns to the start for scrubber positions before this.
constexpr double scrubberStartZone = 0.5;
} // namespace

juce::int64 SoundFileView::toSamples (double seconds) noexcept
{
    return static_cast<juce::int64> (seconds * timeBaseRate);
}

double SoundFileView::toSeconds (double samples) noexcept
{
    return samples / timeBaseRate;
}

SoundFileView::SoundFileView (int rate, juce::Colour waveformColour, juce::Colour background)
    : colour (waveformColour),
      backgroundColour (background),
      sampleRate (static_cast<float> (rate))
{
    formatManager.registerBasicFormats();
    // The thumbnail keeps references to the format manager and the cache. Both are declared before
    // it in the class, so they outlive it on destruction; keep that order.
    thumbnail = std::make_unique<juce::AudioThumbnail> (2, formatManager, thumbnailCache);
    thumbnail->addChangeListener (this);

    addAndMakeVisible (scrollbar);
    scrollbar.setRangeLimits (0.0, 0.0);
    scrollbar.addListener (this);

    scrubber.setFill (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0xD9)));
    addAndMakeVisible (scrubber);

    for (auto* button : { &zoomInButton, &zoomOutButton })
    {
        addAndMakeVisible (button);
        button->addChangeListener (this);
    }
}

SoundFileView::~SoundFileView()
{
    scrollbar.removeListener (this);
    thumbnail->removeChangeListener (this);
    zoomInButton.removeChangeListener (this);
    zoomOutButton.removeChangeListener (this);
}

double SoundFileView::getTotalLength() const
{
    return juce::jmax (0.0, thumbnail->getTotalLength());
}

void SoundFileView::clearData()
{
    // Only the flag marks the view as empty: the thumbnail and the visible range keep their
    // contents, so paint and setScrubberPos test hasAudio as well as the length.
    hasAudio = false;
    scrubber.setVisible (false);
    repaint();
}

void SoundFileView::setWaveform (juce::AudioBuffer<float> buffer, int numChannels)
{
    hasAudio = true;
    thumbnail->clear();
    repaint();

    const auto channels = juce::jlimit (0, buffer.getNumChannels(), numChannels);
    // The thumbnail is told timeBaseRate rather than the file's own rate, which puts its axis on
    // the time base: 88200 samples are 2 seconds long here even if they were recorded at 96 kHz.
    thumbnail->reset (channels, timeBaseRate, buffer.getNumSamples());

    if (channels > 0 && buffer.getNumSamples() > 0)
    {
        buffer.setSize (channels, buffer.getNumSamples(), true);
        thumbnail->addBlock (0, buffer, 0, buffer.getNumSamples());
    }

    const auto total = getTotalLength();
    // The limits come first because the scroll bar clamps a range to them; with the old limits,
    // longer new data would be cut short. Without a notification, scrollBarMoved isn't called
    // back.
    scrollbar.setRangeLimits (0.0, total, juce::dontSendNotification);
    showRange (0.0, total);
    setZoomFactor (zoom);
    repaint();
}

void SoundFileView::showRange (double start, double length)
{
    // The scroll bar keeps the range inside the data; the view takes the
    // range it settled on.
    scrollbar.setCurrentRange (start, juce::jmax (0.0, length), juce::dontSendNotification);
    const auto range = scrollbar.getCurrentRange();
    visibleStart = range.getStart();
    visibleEnd = range.getEnd();
}

void SoundFileView::moveVisibleStart (double start)
{
    showRange (start, visibleEnd - visibleStart);
    repaint();
}

void SoundFileView::setVisibleRange (double start, double end)
{
    // The stored zoom factor stays as it is, so the next zoom click keeps this range's centre but
    // takes its length from the factor.
    if (end <= start)
        showRange (0.0, getTotalLength());
    else
        showRange (start, end - start);

    repaint();
}

void SoundFileView::setZoomFactor (double zoomFactor)
{
    zoomInButton.setVisible (zoomFactor >= 0.0);
    zoomOutButton.setVisible (zoomFactor >= 0.0);

    if (const auto total = getTotalLength(); total > 0.0)
    {
        // With 10 seconds of data and a factor of 0.9 the length is 1, and a window centred on 5
        // becomes 4.5 to 5.5. Near either end the scroll bar shifts the window back inside the
        // data.
        auto length = zoomFactor < 0.0 ? total : (1.0 - juce::jmin (zoomFactor, 0.99)) * total;
        length = juce::jmax (length, shortestView);
        const auto centre = (visibleStart + visibleEnd) / 2.0;
        showRange (centre - length / 2.0, length);
    }

    zoom = zoomFactor;
    repaint();
}

void SoundFileView::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &zoomInButton)
    {
        zoom += 0.1;
        setZoomFactor (juce::jmin (zoom, 1.0));
    }
    else if (source == &zoomOutButton)
    {
        zoom -= 0.1;
        setZoomFactor (juce::jmax (zoom, 0.0));
    }

    repaint();
}

void SoundFileView::scrollBarMoved (juce::ScrollBar* bar, double newRangeStart)
{
    if (bar == &scrollbar)
        moveVisibleStart (newRangeStart);
}

void SoundFileView::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    const auto total = getTotalLength();

    if (total <= scrubberStartZone)
        return;

    const auto length = visibleEnd - visibleStart;
    // A deltaX of 0.5 over a 4 second window moves it 0.2 seconds towards the start, so the step
    // shrinks as the view zooms in.
    const auto start = visibleStart + length * static_cast<double> (wheel.deltaX) / -10.0;
    moveVisibleStart (juce::jlimit (0.0, juce::jmax (0.0, total - length), start));
}

bool SoundFileView::isPopupClick (const juce::ModifierKeys& mods) noexcept
{
    return mods.isPopupMenu() || mods.isRightButtonDown() || mods.isCtrlDown();
}

void SoundFileView::mouseDown (const juce::MouseEvent& e)
{
    if (isPopupClick (e.mods))
        return;

    const auto width = getWidth() > 0 ? static_cast<double> (getWidth()) : 1.0;
    // paint multiplies this by total / length, so the factor shrinks with the zoom to keep the
    // marker thin: about 1.5 pixels at zoom 0 (1.515 * 1) and 1.65 at zoom 0.9 (0.165 * 10).
    regionWidth = static_cast<float> ((1.01 - zoom) * 1.5);
    regionStart = juce::jmax (0.0, visibleStart + (visibleEnd - visibleStart) * (e.position.x / width));
    mouseDownX = e.position.x;
    regionLength = 0.0;
    repaint();
    sendChangeMessage();
}

void SoundFileView::mouseDrag (const juce::MouseEvent& e)
{
    if (! selectable)
        return;

    // Positions outside the view are ignored, so the selection stays at the last one inside. This
    // also rules out a width of 0 before the divisions below.
    if (e.position.x < 0.0f || e.position.x >= static_cast<float> (getWidth()) || e.position.y < 0.0f
        || e.position.y >= static_cast<float> (getHeight()))
        return;

    repaint();

    const auto total = getTotalLength();

    if (! e.mods.isLeftButtonDown() || total <= 0.0)
        return;

    const auto length = visibleEnd - visibleStart;
    const auto width = static_cast<double> (getWidth());
    const auto distance = juce::roundToInt (e.position.x - mouseDownX);

    regionWidth = static_cast<float> (std::abs (distance) * length / total);

    // A drag to the left moves the start and leaves the pressed point as the end. In a 400 pixel
    // view of 0 to 4 seconds, a press at 300 dragged to 100 gives a start of 1 and a length of 2.
    if (distance < 0)
        regionStart = juce::jmax (0.0, visibleStart + length * ((mouseDownX + distance) / width));

    regionLength = length * std::abs (distance) / width;
}

void SoundFileView::mouseUp (const juce::MouseEvent&)
{
    sendChangeMessage();
}

void SoundFileView::setScrubberPos (double samplePosition)
{
    if (! scrubberEnabled)
        return;

    const auto total = getTotalLength();

    // Without data there is no axis to place it on.
    if (! hasAudio || total <= 0.0 || visibleEnd <= visibleStart)
    {
        scrubber.setVisible (false);
        return;
    }

    scrubber.setVisible (true);
    const auto seconds = toSeconds (samplePosition);
    const auto length = visibleEnd - visibleStart;

    if (seconds < scrubberStartZone)
        moveVisibleStart (0.0);

    // Puts the position in the middle of a zoomed view: with a length of 2, second 5 shows 4 to 6.
    // Close to the ends the window stops and the line moves across it instead.
    if (visibleEnd <= total && zoom > 0.0)
        moveVisibleStart (juce::jmax (0.0, seconds - length / 2.0));

    // Drawn where the position lies in the range now shown.
    const auto x = static_cast<float> ((seconds - visibleStart) / length * getWidth());
    const auto bottom = static_cast<float> (getHeight() - scrollbar.getHeight());
    const juce::Parallelogram<float> line ({ x, 10.0f }, { x + 1.5f, 10.0f }, { x, bottom });

    if (scrubber.getRectangle() != line)
        scrubber.setRectangle (line);
}

void SoundFileView::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
    g.setColour (colour);

    const auto total = getTotalLength();
    const auto length = visibleEnd - visibleStart;

    if (total <= 0.0 || ! hasAudio || length <= 0.0)
    {
        g.setColour (juce::Colours::whitesmoke);
        g.setFont (14.0f);
        g.drawFittedText ("(No audio file loaded)", getLocalBounds(), juce::Justification::centred, 2);
        return;
    }

    const juce::Rectangle<int> area (2, 12, juce::jmax (0, getWidth() - 4), juce::jmax (0, getHeight() - 28));
    thumbnail->drawChannels (g, area, visibleStart, visibleEnd, 1.0f);

    g.setColour (colour.contrasting (0.5f).withAlpha (static_cast<juce::uint8> (0xB2)));

    if (scrubberEnabled)
    {
        const auto x = (regionStart - visibleStart) / length * getWidth();
        // Undoes the scaling done in mouseDrag: 200 pixels dragged over 4 of 8 seconds are stored
        // as 100 and drawn as 8 / 4 * 100 = 200.
        const auto width = regionWidth == 2.0f ? 2.0 : total / length * regionWidth;
        g.fillRect (juce::Rectangle<double> (x, 10.0, width, getHeight() - 26.0).toFloat());
    }
}

void SoundFileView::resized()
{
    zoomInButton.setBounds (getWidth() - 43, getHeight() - 40, 20, 20);
    zoomOutButton.setBounds (getWidth() - 20, getHeight() - 40, 20, 20);
    scrollbar.setBounds (getLocalBounds().removeFromBottom (juce::jmin (getHeight(), 20)).reduced (2));
}

juce::Result SoundFileView::setFile (const juce::File& file)
{
    if (file == juce::File() || file.isDirectory())
    {
        clearData();
        return juce::Result::ok();
    }

    juce::String reason;
    auto sound = WidgetFiles::readSound (file, reason);

    if (! sound.has_value())
    {
        repaint();
        return juce::Result::fail (reason);
    }

    // Read before the move: function arguments have no fixed order of evaluation, so asking inside
    // the call could query a buffer already moved from.
    const auto channels = sound->samples.getNumChannels();
    setWaveform (std::move (sound->samples), channels);
    return juce::Result::ok();
}
