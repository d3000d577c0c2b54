#pragma once

#include "WidgetBase.h"

// Draws the number box's bar: a rectangle of the slider's thumb colour,
// rounded by the slider's "corners" property (3 when it has none), and a
// centred text box in the number box's colours and font size.
class SliderLookAndFeel : public juce::LookAndFeel_V2
{
public:
    ~SliderLookAndFeel() override = default;

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                           juce::Slider& slider) override;
    juce::Label* createSliderTextBox (juce::Slider& slider) override;

    // The text box's font height; -1 keeps the framework's default font.
    int fontSize = -1;
};

// The "nslider" widget: a number shown in a coloured bar, changed by dragging
// up and down or by typing, with an optional caption placed by `align`
// ("above", "below", "left", "right"; a box lower than 28 pixels puts a
// caption meant above or below beside the bar, so both stay readable). The
// inner slider bears the widget's name; the editor listens to it and moves
// the host parameter. The value from the tree, at construction as later,
// reaches the slider silently, so opening the editor never reports a value
// to the host.
//
// The number is written in `fontColour`, the caption in `textColour`. The
// number's font is `fontSize` high, or by default the bar's height less 10
// (at least 12 where the bar has room for it), and never higher than fits
// in the bar. A number whose colour is too close to the bar's to read is
// written in black or white, whichever stands out; so is a typed one and a
// selection's text.
class VorristNumberSlider : public juce::Component,
                                                        public WidgetBase
{
public:
    VorristNumberSlider (juce::ValueTree widgetTree, WidgetHost* editor);
    ~VorristNumberSlider() override;

    void resized() override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier) override;

    juce::Slider& getSlider() noexcept { return slider; }
    juce::Label& getCaption() noexcept { return caption; }
    const SliderLookAndFeel& getSliderLookAndFeel() const noexcept { return lookAndFeel; }

    // The lowest box whose caption goes above or below the bar.
    static constexpr int minimumStackedHeight = 28;

private:
    void applyColours();
    // The number's font height for the bar's present height.
    int readFontSize() const;
    // Rebuilds the text box when the font height changed.
    void applyFontSize();

    SliderLookAndFeel lookAndFeel;
    juce::Slider slider;
    juce::Label caption;
    juce::String captionText;
    juce::String alignment;
    juce::String valuePostfix;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorristNumberSlider)
};
