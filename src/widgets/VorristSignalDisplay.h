#pragma once

#include "FrequencyRangeDisplayComponent.h"
#include "RoundButton.h"
#include "WidgetBase.h"

#include <vector>

// Where a signal display takes its samples: the editor's signal services,
// unless a test hands it another source.
class SignalDisplaySource
{
public:
    virtual ~SignalDisplaySource() = default;

    // How many times the engine drew samples of the variable (0 before the
    // first drawing). Asking changes nothing: every display of a variable
    // compares it with the count it saw last.
    virtual juce::uint64 getSignalDisplayUpdateCount (const juce::String& variableName) = 0;

    // A copy of the samples captured for the variable that suit the display
    // type; empty when there are none.
    virtual juce::Array<float, juce::CriticalSection> getArrayForSignalDisplay (const juce::String& variableName,
                                                                                const juce::String& displayType) = 0;

    // The rate the engine runs at: a spectrum spans 0 Hz to half of it.
    virtual double getSampleRate() { return 44100.0; }
};

// The "signaldisplay" widget: a signal that the orchestra hands to Csound's
// graph display (`display`, `dispfft`), drawn as a "waveform", a
// "spectroscope" outline, a scrolling "spectrogram" or a "lissajous" figure
// of two signals. A timer asks at the widget's update rate whether the
// engine drew the variable since the display last looked, swaps a copy of
// the samples in and repaints; without fresh samples nothing is repainted.
// Every paint draws the last samples received (a repaint the window system
// asks for shows the trace, not a blank display) until a new display type or
// variable clears them. Several displays of one variable each show every
// drawing.
// Two round zoom buttons stretch the drawing up to 20 times its width, a
// scroll bar moves along it, and a frequency ruler labels spectra. The
// widget sends nothing to Csound. Message thread only.
class VorristSignalDisplay : public juce::Component,
                                                          public WidgetBase,
                             public juce::ChangeListener,
                             public juce::Timer,
                             private juce::ScrollBar::Listener
{
public:
    VorristSignalDisplay (juce::ValueTree widgetTree, WidgetHost* editor);
    ~VorristSignalDisplay() override;

    void resized() override;
    void paint (juce::Graphics& g) override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier) override;

    // A press of a zoom button.
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // The update cycle: fresh samples of the variable are swapped in and
    // drawn at the next paint.
    void timerCallback() override;

    // Zoom steps: in by that many levels (up to 20), out by one level (the
    // argument is not used); level 0 puts the scroll bar off-screen.
    void zoomIn (int steps);
    void zoomOut (int steps = 1);

    // Takes samples from the source in place of the editor (tests).
    void setSignalSource (SignalDisplaySource& source) noexcept { signalSource = &source; }

    // The lines of the current trace, in the order drawn: empty until
    // samples arrive, or for "spectrogram" (a picture) and other type
    // words. "waveform" and "lissajous" join each point to the next;
    // "spectroscope" gives one vertical step for every second value.
    std::vector<juce::Line<float>> getTraceLines() const;

    // The hue share of a spectrogram cell of value v in a spectrum whose
    // largest value is largest: its level in decibels below the largest
    // (or below quietReference, for a quiet spectrum) over the last
    // shownDecibels, so 1 for the largest, 0.5 for 30 dB below it and 0 at
    // or beyond 60 dB, for nothing and for what is not a positive number.
    static float spectrogramShare (float v, float largest);

    // The cell's colour for a share: that hue, fully saturated, with a
    // brightness that keeps quiet components clearly visible.
    static juce::Colour spectrogramColour (float share);

    static constexpr float shownDecibels = 60.0f;
    static constexpr float quietReference = 0.01f;

    int getZoomLevel() const noexcept { return zoomLevel; }
    int getDisplayWidth() const noexcept { return displayWidth; }
    int getVectorSize() const noexcept { return vectorSize; }
    int getScrollOffset() const noexcept { return scrollOffset; }
    bool isScrollbarShown() const noexcept { return scrollbarShown; }
    // Samples arrived that no paint has drawn yet.
    bool hasFreshData() const noexcept { return freshData; }
    // Samples to draw: the last ones received for this type and variable.
    bool hasSamples() const noexcept { return samplesShown; }
    float getSkew() const noexcept { return skew; }
    // The spectrogram's picture: spectrogramWidth columns, and one row for
    // each pixel row the display covers on the screen (its height times the
    // scale it is drawn at), so that each row shows the strongest bin it
    // covers however short the display is.
    const juce::Image& getSpectrogramImage() const noexcept { return spectrogramImage; }
    int getSpectrogramRows() const;
    const FrequencyRangeDisplayComponent& getFrequencyRuler() const noexcept { return frequencyRuler; }
    const juce::ScrollBar& getScrollBar() const noexcept { return scrollbar; }
    RoundButton& getZoomInButton() noexcept { return zoomInButton; }
    RoundButton& getZoomOutButton() noexcept { return zoomOutButton; }

    static constexpr int maxZoomLevel = 20;
    static constexpr int spectrogramWidth = 512;
    // Taller displays share rows among pixels (the picture stays within 8 MB).
    static constexpr int maxSpectrogramRows = 4096;
    static constexpr int defaultUpdateRate = 100;

private:
    // The editor's signal services as a source.
    class EditorSource : public SignalDisplaySource
    {
    public:
        explicit EditorSource (WidgetHost* editorToAsk) : editor (editorToAsk) {}
        juce::uint64 getSignalDisplayUpdateCount (const juce::String& variableName) override;
        juce::Array<float, juce::CriticalSection> getArrayForSignalDisplay (const juce::String& variableName,
                                                                            const juce::String& displayType) override;
        double getSampleRate() override;

    private:
        WidgetHost* editor;
    };

    void scrollBarMoved (juce::ScrollBar* bar, double newRangeStart) override;

    // The layout of the current zoom level (> 0): ruler, scroll bar, buttons.
    void applyZoomedLayout();
    void placeRuler (int x, int width);
    // The ruler labels the span of the spectrum: 0 Hz to half the rate.
    void labelSpectrumSpan();
    void placeButtons (int y);

    // Moves the spectrogram one pixel left and draws the newest spectrum in
    // its rightmost column.
    void advanceSpectrogram();

    void applyDisplayType (const juce::String& type);

    // The rate in milliseconds that the tree's rate property asks for; below
    // 1 (which would run the timer every millisecond), the default, logged.
    int requestedUpdateRate();

    // The height the trace uses: without the scroll bar while it is shown.
    int traceHeight() const;

    juce::String displayTypeName;
    RoundButton zoomInButton { "zoomIn", juce::Colours::white };
    RoundButton zoomOutButton { "zoomOut", juce::Colours::white };
    juce::Array<float, juce::CriticalSection> signalValues;
    juce::Array<float, juce::CriticalSection> signalValuesY;
    juce::var signalVariables;
    bool isSpectrogram = false;
    int scrollOffset = 0;
    int scrollbarHeight = 20;
    int vectorSize = 512;
    int zoomLevel = 0;
    int displayWidth = 0;
    int traceThickness = 1;
    juce::Colour fontColour;
    juce::Colour colour;
    juce::Colour backgroundColour;
    juce::ScrollBar scrollbar { false };
    bool scrollbarShown = false;
    bool freshData = false;
    bool samplesShown = false;
    int appliedUpdateRate = 200;
    juce::Image spectrogramImage { juce::Image::ARGB, spectrogramWidth, 1, true };
    FrequencyRangeDisplayComponent frequencyRuler;
    float skew = 1.0f;
    bool hasZoomButtons = false;
    // The property that sets the rate: a line's `updateRate` when it has
    // one (the type's default is stored as `updaterate`), else `updaterate`;
    // then whichever of the two changed last.
    juce::Identifier rateProperty;
    EditorSource editorSource;
    SignalDisplaySource* signalSource = nullptr;
    // The drawing count the display last showed, and of which variable.
    juce::uint64 seenUpdates = 0;
    juce::String seenVariable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorristSignalDisplay)
};
