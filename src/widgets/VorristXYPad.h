#pragma once

#include "WidgetBase.h"

// The "xypad" widget: a ball over a pad area gives two values, x from its
// left edge and y from its top. Internally y grows downwards from the y
// minimum; the value reported (hidden slider, label, host parameter,
// channel) is flipped: y maximum + y minimum - internal y, so the top
// reports the maximum.
//
// Two hidden sliders named like the pad with "_x" and "_y" carry the
// reported values; the editor listens to them and sets the host parameters
// of those names, which write the channels. A press moves the ball to the
// mouse and stops the pad's automator; a drag moves it within the area; a
// right-button drag throws it: on release the processor's automator moves
// it along the throw, bouncing at the ends of the ranges, until the next
// press. A `valueX`/`valueY` from the tree moves the ball only.
//
// An empty range maps every position to its minimum and puts the ball at the
// area's start; an area no larger than the ball keeps the ball at its
// corner and gives the minimums.
class VorristXYPad : public juce::Component,
                                          public WidgetBase,
                     public juce::ChangeListener
{
public:
    // The round ball, 20 pixels across.
    class XYBall : public juce::Component
    {
    public:
        XYBall() = default;
        ~XYBall() override = default;

        void paint (juce::Graphics& g) override;

        juce::Colour colour;
    };

    static constexpr int ballSize = 20;

    VorristXYPad (juce::ValueTree widgetTree, WidgetHost* editor);
    ~VorristXYPad() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    // The labels are measured in the font of the look-and-feel they get
    // from the editor.
    void parentHierarchyChanged() override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier) override;

    // A report of the pad's automator: moves the ball to the reported pair.
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // Puts x and an internal y into the hidden sliders and the value labels;
    // the user's are delivered to the sliders' listeners at once.
    void setValues (float x, float internalY, bool byUser);

    // The host's gestures of both values, from a press to its release.
    void beginGesture();
    void endGesture();
    bool gestureOpen = false;

    // The values of a ball whose top-left corner is there, limited to the
    // ranges: (x, internal y).
    juce::Point<float> getValuesForCorner (juce::Point<float> corner) const;

    // The top-left corner of the ball for x and an internal y, not limited.
    juce::Point<float> getCornerForValues (float x, float internalY) const;

    juce::Rectangle<float> getPadArea() const noexcept { return padArea; }
    juce::Line<float> getAutomationLine() const noexcept { return automationLine; }
    bool isAutomating() const noexcept { return automating; }
    bool isThrowing() const noexcept { return throwing; }
    XYBall& getBall() noexcept { return ball; }
    juce::Slider& getXSlider() noexcept { return xSlider; }
    juce::Slider& getYSlider() noexcept { return ySlider; }
    juce::Label& getXLabel() noexcept { return xLabel; }
    juce::Label& getYLabel() noexcept { return yLabel; }
    // Where the caption is drawn; empty without a caption, or when the
    // values need its room.
    juce::Rectangle<int> getCaptionArea() const noexcept { return captionArea; }

    // How the values are written: decimals of x and y, and the font height.
    int getXDecimals() const noexcept { return valueFormat.xDecimals; }
    int getYDecimals() const noexcept { return valueFormat.yDecimals; }
    float getValueFontHeight() const noexcept { return valueFormat.fontHeight; }

private:
    void readColours();
    void stopAutomation();
    void setBallCorner (juce::Point<float> corner);
    // The ball's corner for x and a reported y, within the area.
    juce::Point<float> getLimitedCornerForReported (float x, float reportedY) const;
    float toReported (float internalY) const noexcept { return yMaximum - internalY + yMinimum; }
    // Puts the caption in the bottom right corner and the value labels under
    // the area, where the values can be read whole: with three decimals in
    // a 12-point font where they fit, else with fewer decimals (as few as
    // the range needs), then a smaller font, and last without the caption.
    void placeCaptionAndLabels();
    void showValueTexts (float x, float reportedY);
    juce::Font captionFont() const;

    struct ValueFormat
    {
        int xDecimals = 3;
        int yDecimals = 3;
        float fontHeight = 12.0f;
    };

    juce::String xText (float shown, const ValueFormat& format) const;
    juce::String yText (float shown, const ValueFormat& format) const;

    juce::Colour fontColour;
    juce::Colour textColour;
    juce::Colour bodyColour;
    juce::Colour backgroundColour;
    juce::Colour ballColour;
    juce::Rectangle<float> padArea;
    juce::Rectangle<int> captionArea;
    juce::Line<float> automationLine;
    bool automating = false;
    juce::Label xLabel;
    juce::Label yLabel;
    juce::Slider xSlider;
    juce::Slider ySlider;
    float xMinimum = 0.0f;
    float xMaximum = 0.0f;
    float yMinimum = 0.0f;
    float yMaximum = 0.0f;
    float startX = 0.0f;
    float startY = 0.0f;
    bool throwing = false;
    juce::Point<float> draggedBallPosition;
    juce::Point<float> mouseDownCentre;
    juce::String xPrefix;
    juce::String xPostfix;
    juce::String yPrefix;
    juce::String yPostfix;
    ValueFormat valueFormat;
    // The values the labels show (x and reported y).
    juce::Point<float> shownValues;
    XYBall ball;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorristXYPad)
};
