#pragma once

#include "WidgetBase.h"

#include <juce_gui_extra/juce_gui_extra.h>

class VorristRangeSlider;

// The two-value slider inside a range slider. A press between the thumbs
// (further than the thumb radius from either) drags both values together;
// anywhere else the framework picks and drags the nearer thumb. Hovering
// and working it show the owner's value bubble. The user's changes go to
// the owner as they happen (valueChanged), never through the framework's
// listeners.
class RangeSlider : public juce::Slider
{
public:
    explicit RangeSlider (VorristRangeSlider& ownerWidget) : owner (ownerWidget) {}
    ~RangeSlider() override = default;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    bool isDraggingBoth() const noexcept { return dragBoth; }

private:
    bool isVertical() const;

    void startedDragging() override;
    void stoppedDragging() override;
    void valueChanged() override;

    VorristRangeSlider& owner;
    bool dragBoth = false;
    // Thumb positions at the press, in pixels along the track (from the
    // left, or from the bottom for a vertical slider).
    float lowerAtPress = 0.0f;
    float upperAtPress = 0.0f;
};

// The "hrange" and "vrange" widgets: a lower and an upper value on one
// track, carried by the "_min" and "_max" host parameters. Only the user's
// changes leave the widget: each thumb that moves sets its own parameter
// (which writes its channel) inside a gesture of its own, opened when the
// drag of that thumb starts, or when the drag of the other pushes it, and
// closed when the mouse is released; a drag of both opens both. A
// `minValue` or `maxValue` from the tree (the host, the orchestra, a
// restore) moves the slider silently and writes nothing, and so does the
// widget's building: opening the editor reports nothing to the host.
class VorristRangeSlider : public juce::Component,
                                                      public WidgetBase
{
public:
    VorristRangeSlider (juce::ValueTree widgetTree, WidgetHost* editor);
    ~VorristRangeSlider() override;

    void resized() override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier) override;

    void setLookAndFeelColours (juce::ValueTree tree);
    // Shows both values in the bubble for that long, unless the bubble is off.
    void showPopup (int milliseconds);

    RangeSlider& getSlider() noexcept { return slider; }
    juce::Label& getCaption() noexcept { return caption; }
    bool isPopupEnabled() const noexcept { return popupEnabled; }
    const juce::String& getBubbleText() const noexcept { return bubbleText; }

    // The user's changes, from the inner slider: a press that starts a drag
    // (0 for both thumbs, 1 for the lower, 2 for the upper), the values as
    // they change, the release.
    void beginUserChange (int thumb);
    void userChangedValues();
    void endUserChange();

private:
    void readRange();
    // The binding of the lower (0) or upper (1) value, opened for the user's
    // change when it is not yet.
    void openGesture (int part);
    // The `channel` names as written on the line, without the padding of
    // channelArray.
    juce::StringArray channelNames() const;

    RangeSlider slider { *this };
    juce::Label caption;
    bool vertical = true;
    bool popupEnabled = false;
    float lowerValue = 0.0f;
    float upperValue = 0.0f;
    // The values the parameters last had from the user or the tree: a
    // thumb whose value is still this one has not moved.
    double knownValues[2] {};
    // The gestures the user's change holds open, and whether a press or
    // drag is under way.
    bool gestureOpen[2] { false, false };
    bool changing = false;
    float minimum = 0.0f;
    float maximum = 0.0f;
    float increment = 0.0f;
    float skew = 1.0f;
    juce::BubbleMessageComponent bubble { 250 };
    juce::String bubbleText;
    juce::String popupPrefix;
    juce::String popupPostfix;
    juce::LookAndFeel_V4 flatLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorristRangeSlider)
};
