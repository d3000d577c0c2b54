#pragma once

#include "WidgetBase.h"

#include <juce_gui_extra/juce_gui_extra.h>

class VorristRangeSlider;

// The two-value slider inside a range slider. A press between the thumbs
// (further than the thumb radius from either) drags both values together;
// anywhere else the framework picks and drags the nearer thumb. Hovering
// and working it show the owner's value bubble.
class RangeSlider : public juce::Slider
{
public:
    explicit RangeSlider (VorristRangeSlider& ownerWidget) : owner (ownerWidget) {}
    ~RangeSlider() override = default;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;

    bool isDraggingBoth() const noexcept { return dragBoth; }

private:
    bool isVertical() const;

    VorristRangeSlider& owner;
    bool dragBoth = false;
    // Thumb positions at the press, in pixels along the track (from the
    // left, or from the bottom for a vertical slider).
    float lowerAtPress = 0.0f;
    float upperAtPress = 0.0f;
};

// The "hrange" and "vrange" widgets: a lower and an upper value on one
// track. The editor listens to the inner slider (named like the widget) and
// moves the "_min" and "_max" host parameters. A `minValue` or `maxValue`
// from the tree moves the slider silently and writes only that value's
// channel (while the document compiles). Values set when the widget is
// built reach the slider silently too, so opening the editor reports
// nothing to the host.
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

private:
    void readRange (juce::NotificationType notification);
    // The `channel` names as written on the line, without the padding of
    // channelArray.
    juce::StringArray channelNames() const;

    RangeSlider slider { *this };
    juce::Label caption;
    bool vertical = true;
    bool popupEnabled = false;
    float lowerValue = 0.0f;
    float upperValue = 0.0f;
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
