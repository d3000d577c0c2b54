#pragma once

#include "HandleViewer.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace Vorrist
{
// The view of one Csound function table (or one sound file) in a table
// widget. A waveform view draws the table's points, stepping through the
// visible ones about once per pixel: grid, fill down to a base line,
// outline, gradient bars for tables of one or two points, or a row of
// toggle cells for on/off tables. A sample view (GEN 1, or tables of more
// than 44101 points) draws an audio thumbnail. Positions are held in
// seconds as if the table were audio at 44100 points per second.
//
// The owner (the table stack) sets the public drawing fields and calls
// initialiseTable once; change messages ("updateScrollingPosition", and
// the handle layer's) go to the view's change listeners, the text last
// sent being getMessage().
class TableView : public juce::Component,
                 public juce::ChangeBroadcaster,
                 private juce::ScrollBar::Listener,
                 public juce::ChangeListener
{
public:
    static constexpr double sampleRate = 44100.0;

    TableView();
    ~TableView() override;

    // Table number, colour and signed GEN number, as the stack gives them
    // when it adds the view. GEN 1 makes a sample view with its thumbnail;
    // other views are buffered to an image.
    void initialiseTable (int number, juce::Colour colour, int gen);

    void setRange (juce::Range<double> range, bool scrolling);
    void setZoomFactor (double zoomAmount);
    // [minimum, maximum, table number or -1 for all, increment]
    void setAmpRanges (const juce::var& ampRange);
    void setScrubberPos (double position);
    // Samples for the sample view: taken by a GEN 1 view, or by any view
    // when there are more than 44101 of them; ignored otherwise.
    void setWaveform (const juce::AudioBuffer<float>& buffer);
    void setWaveform (const juce::Array<float, juce::CriticalSection>& newPoints, bool resetRange);
    static juce::Range<float> findMinMax (const juce::Array<float, juce::CriticalSection>& values);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
    // Thumbnail changes repaint; a handle's message makes the view send
    // "onMouseEnter" (the mouse entered it) or "updateFunctionTable".
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // The handles as GEN arguments: one value per point for GEN 2 (the on
    // flags of an on/off table), a length and a value per breakpoint for
    // GEN 5 and 7 (the first length 0). Empty for other views.
    juce::Array<double> getPfields() const;

    // A sample-view press that opens a popup menu: right button or ctrl
    // (the framework's own test ignores ctrl on Linux).
    static bool isPopupClick (const juce::ModifierKeys& mods);

    // The toggle cells of an on/off table that fall inside a view width
    // wide, drawn into one picture of that width: the layer spans the whole
    // table, shifted by its (negative) x. Each cell is at least 1 pixel wide.
    static juce::Image renderOnOffCells (const juce::Array<float, juce::CriticalSection>& values, int width,
                                         int height, juce::Rectangle<int> layerBounds, juce::Colour onColour,
                                         juce::Colour offColour);

    // Drawing and layout settings, set by the stack and the widget.
    juce::Colour gridColour { juce::Colours::transparentBlack };
    int tableNumber = -1;
    int viewKind = 0;
    int genNumber = 0;
    bool drawGrid = false;
    int scrollBarRightMargin = 0;
    int scrollStripHeight = 25;
    int scrollBarHeight = 15;
    int handleMargin = 10;
    double ampIncrement = 0.01;
    bool fill = true;
    float outlineThickness = 0.0f;
    juce::Colour backgroundColour { juce::Colours::transparentBlack };
    bool showScrollBar = true;
    juce::Colour tableColour;
    juce::StringArray statementTokens;
    int statementGen = 0;
    juce::ColourGradient barGradient;

    const juce::String& getMessage() const noexcept { return message; }
    int getTableSize() const noexcept { return tableSize; }
    juce::Range<double> getVisibleRange() const noexcept { return visibleRange; }
    double getZoom() const noexcept { return zoom; }
    double getOnOffRatio() const noexcept { return onOffRatio; }
    double getScrollPosition() const noexcept { return scrollPosition; }
    double getPixelsPerPoint() const noexcept { return pixelsPerPoint; }
    double getVisiblePointCount() const noexcept { return visiblePointCount; }
    double getFirstVisiblePoint() const noexcept { return firstVisiblePoint; }
    juce::Range<float> getAmplitudeRange() const noexcept { return amplitudeRange; }
    bool isSampleView() const;
    juce::ScrollBar& getScrollBar() noexcept { return scrollBar; }
    HandleViewer& getHandleViewer() noexcept { return *handleViewer; }
    juce::DrawableRectangle& getScrubber() noexcept { return scrubber; }
    juce::AudioThumbnail* getThumbnail() noexcept { return thumbnail.get(); }
    juce::Array<float, juce::CriticalSection> getPoints() const;

private:
    void scrollBarMoved (juce::ScrollBar*, double) override {}
    void createThumbnail();
    void setScrubberShape (const juce::Parallelogram<float>& shape);
    double pointsHeldSeconds() const;
    void paintGrid (juce::Graphics& g, int width, int height, double plotHeight);
    void paintWaveform (juce::Graphics& g, double plotHeight);

    juce::String message;
    int tableSize = 0;
    juce::ScrollBar scrollBar { false };
    juce::Range<double> visibleRange;
    double scrollPosition = 0.0;
    double zoom = 0.0;
    double onOffRatio = 0.0;
    double pixelsPerPoint = 0.0;
    juce::DrawableRectangle scrubber;
    juce::Rectangle<int> plotArea;
    std::unique_ptr<HandleViewer> handleViewer;
    juce::AudioFormatManager formatManager;
    // Made with the thumbnail, for sample views only: the cache runs a thread.
    std::unique_ptr<juce::AudioThumbnailCache> thumbnailCache;
    std::unique_ptr<juce::AudioThumbnail> thumbnail;
    juce::Array<float, juce::CriticalSection> points;
    double visiblePointCount = 0.0;
    double firstVisiblePoint = 0.0;
    double lastVisiblePoint = 0.0;
    juce::Range<float> amplitudeRange;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TableView)
};
} // namespace Vorrist
