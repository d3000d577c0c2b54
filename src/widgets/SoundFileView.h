#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include "ZoomButton.h"

// The overview of audio data in a sound-file widget: a waveform of a sound
// file or of a block of samples, with zoom buttons, a scroll bar, a click
// marker, a selection dragged with the left button and a scrubber line.
//
// Time base: every position the view handles is a sample index divided by
// timeBaseRate (44100), whatever the data's or the host's rate. The visible
// range, the selection (regionStart, regionLength) and the scrubber all use
// it, so a selection turns back into the samples shown with toSamples and a
// scrubber position in samples lands on that sample.
//
// It knows nothing of widget trees or channels: its owner gives it data and
// options, listens to its change messages (sent after a press that is not a
// popup-menu click, and after every release) and reads the selection then.
// Message thread only.
class SoundFileView : public juce::Component,
                   public juce::ChangeBroadcaster,
                   private juce::ScrollBar::Listener,
                   public juce::ChangeListener
{
public:
    static constexpr double timeBaseRate = 44100.0;

    // A position of the view as a whole sample (truncated), and a sample
    // position as a position of the view. Double throughout: no sample is
    // lost however long the data.
    static juce::int64 toSamples (double seconds) noexcept;
    static double toSeconds (double samples) noexcept;

    SoundFileView (int sampleRate, juce::Colour colour, juce::Colour backgroundColour);
    ~SoundFileView() override;

    // A folder (or no file) empties the view. Any other file is read whole
    // through the bounded sound reader (regular files within its cap, the
    // basic formats); a file it refuses or cannot decode leaves the data
    // shown before, and the result says why.
    juce::Result setFile (const juce::File& file);

    // Empties the view: it shows "(No audio file loaded)".
    void clearData();

    // Shows the first numChannels channels of the samples, the whole data in
    // view, and applies the zoom factor again.
    void setWaveform (juce::AudioBuffer<float> buffer, int numChannels);

    // Places the scrubber at a sample position; a zoomed view follows it,
    // and positions before half a second return the view to the start.
    // Nothing while the scrubber is disabled; hidden while there is no data.
    void setScrubberPos (double samplePosition);

    // Shows 1 - z of the data (at least 1 %) around the current centre; a
    // negative factor shows everything and hides the zoom buttons.
    void setZoomFactor (double zoomFactor);

    // The visible range in seconds of the time base, kept inside the data;
    // the scroll bar follows. An empty or reversed range shows all data.
    void setVisibleRange (double start, double end);
    juce::Range<double> getVisibleRange() const noexcept { return { visibleStart, visibleEnd }; }

    // The length of the data in seconds of the time base; 0 when empty.
    double getTotalLength() const;
    bool hasData() const noexcept { return hasAudio; }
    double getZoom() const noexcept { return zoom; }

    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // A right press, or any press with ctrl held. The framework's own test
    // ignores ctrl on Linux.
    static bool isPopupClick (const juce::ModifierKeys& mods) noexcept;

    juce::DrawableRectangle& getScrubber() noexcept { return scrubber; }
    juce::ScrollBar& getScrollBar() noexcept { return scrollbar; }
    ZoomButton& getZoomInButton() noexcept { return zoomInButton; }
    ZoomButton& getZoomOutButton() noexcept { return zoomOutButton; }

    // Set by the owner.
    bool selectable = true;
    bool scrubberEnabled = true;
    juce::Colour colour;
    juce::Colour backgroundColour;

    // The host's rate the view was built with, for the owner's information:
    // it converts nothing.
    const float sampleRate;

    // The selection, or the click marker with a length of 0; seconds of the
    // time base.
    double regionStart = 0.0;
    double regionLength = 0.0;

private:
    void scrollBarMoved (juce::ScrollBar* bar, double newRangeStart) override;

    // Moves the visible range to start there with its length kept, inside
    // the data.
    void moveVisibleStart (double start);
    void showRange (double start, double length);

    double visibleStart = 0.0;
    double visibleEnd = 0.0;
    double zoom = 0.0;
    juce::DrawableRectangle scrubber;
    juce::ScrollBar scrollbar { false };
    bool hasAudio = false;
    ZoomButton zoomInButton { "zoomIn" };
    ZoomButton zoomOutButton { "zoomOut" };
    juce::AudioFormatManager formatManager;
    float regionWidth = 0.0f;
    juce::AudioThumbnailCache thumbnailCache { 5 };
    std::unique_ptr<juce::AudioThumbnail> thumbnail;
    double mouseDownX = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundFileView)
};
