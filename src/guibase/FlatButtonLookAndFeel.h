#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The flat drawing style of the button-type widgets and of sliders: flat,
// colour-driven buttons with an optional outline ("corners",
// "outlinecolour", "outlinethickness"), thin linear tracks with an optional
// marker scale ("gapmarkers"), and rotary arcs with a 24-sided knob face and
// a pointer line. Settings come from the drawn component's properties;
// drawing never changes the component.
//
// customFont is replaced by the owning widget with the editor's font; a
// height above 900 means the document names no typeface. An instance belongs
// to one owner and is used on the message thread only.
class FlatButtonLookAndFeel : public juce::LookAndFeel_V3
{
public:
    FlatButtonLookAndFeel();
    ~FlatButtonLookAndFeel() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOverButton, bool isButtonDown) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Font getLabelFont (juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                           juce::Slider&) override;
    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                     float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                     juce::Slider&) override;
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Font getSliderPopupFont (juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX,
                                     int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;

    // A flat thumb: a rounded rectangle (x, y, w, h) with a white-to-colour
    // gradient laid from the slider's origin. outline is unused.
    void drawThumb (juce::Graphics&, float x, float y, float w, float h, const juce::Colour& colour, float outline);

    // One thumb of a two-value slider: a rounded bar in the square (x, y,
    // diameter, diameter) turned by direction quarter turns.
    void drawTwoValueThumb (juce::Graphics&, float x, float y, float diameter, const juce::Colour& colour,
                            float outline, int direction);

    float titleBarContrast = 0.0f;
    juce::Font customFont;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlatButtonLookAndFeel)
};
