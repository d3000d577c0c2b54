#pragma once

#include "FlatButtonLookAndFeel.h"
#include "WidgetBase.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <optional>

class VorristSlider;

// The draggable picture of an image slider. It snaps to the slider's
// increment and brackets each drag as one host gesture through the editor.
class SliderThumb : public juce::Component
{
public:
    explicit SliderThumb (VorristSlider* owningSlider) : owner (owningSlider) {}
    ~SliderThumb() override = default;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // Places the thumb along the track for a value of the inner slider.
    void move (double value);

    // The position a drag to `target` rests at, and the proportion of the
    // travel it stands for (the start of the travel is proportion 0). The
    // position snaps to whole steps only for a positive finite step; with no
    // travel there is no proportion.
    struct Drag
    {
        int position = 0;
        std::optional<double> proportion;
    };
    static Drag snapDrag (float target, float travel, double interval, double minimum, double maximum);

    void setImage (juce::Image newImage) { image = std::move (newImage); }

private:
    void showBubble (const juce::MouseEvent& e);

    int dragOffsetY = 0;
    int dragOffsetX = 0;
    VorristSlider* owner = nullptr;
    juce::Image image;
};

// The "rslider", "hslider" and "vslider" widgets: a rotary, horizontal or
// vertical slider with an optional name label and value box, a value bubble,
// and three picture modes: a filmstrip (every frame of a knob stacked top to
// bottom in one picture), a background picture with a draggable picture
// thumb, or none (the look-and-feel draws it). The inner slider bears the
// widget's name; the editor listens to it and passes the user's changes to
// the host parameter and the channel. Range, increment, skew, style,
// velocity, rotary angles and pictures are read once, when it is built.
class VorristSlider : public juce::Component,
                                            public WidgetBase
{
public:
    VorristSlider (juce::ValueTree widgetTree, WidgetHost* editor);
    ~VorristSlider() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics&) override {}
    void resized() override;
    // The text box is measured in the font of the look-and-feel the slider
    // gets from the editor.
    void parentHierarchyChanged() override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier) override;

    // Shows the bubble for that long; a disabled slider shows none.
    void showPopupBubble (int milliseconds);
    // Shows the bubble for a pointer move over the slider or its thumb. The
    // framework repeats the last move whenever a component under the pointer
    // appears or moves, as the bubble itself does: only a move to a new
    // place counts, so the bubble goes once the pointer rests.
    void showPopupBubbleForMove (const juce::MouseEvent& e, int milliseconds);
    void setTextBoxWidth();
    void setLookAndFeelColours (juce::ValueTree tree);

    //==========================================================================
    // What a layout places, for one size and kind.
    enum class Mode
    {
        filmStrip,
        image,
        other
    };

    struct LayoutInput
    {
        float width = 0.0f, height = 0.0f;
        juce::String kind;
        bool hasText = false;
        // The width of the text in the name label's font.
        float textWidth = 0.0f;
        int valueTextBox = 0;
        Mode mode = Mode::other;
        float removeFrom1 = 0.0f, removeFrom2 = 0.0f;
        int thumbWidth = 0, thumbHeight = 0;
        // The proportion of the current value along the slider.
        double proportion = 0.0;
    };

    struct Layout
    {
        std::optional<juce::Rectangle<int>> label;
        bool labelCentred = false;
        std::optional<juce::Rectangle<int>> valueBox;
        std::optional<juce::Rectangle<float>> filmStrip;
        juce::Rectangle<int> slider;
        std::optional<juce::Rectangle<int>> thumb;
    };

    static Layout computeLayout (const LayoutInput& input);

    // The filmstrip frame shown for a proportion of the range.
    static int frameFor (int frameCount, double proportion);

    // The width of the inner slider's own text box for a widget width and
    // the width its texts need.
    static int textBoxWidthFor (int width, int needed, bool horizontal);

    juce::Slider& getSlider() noexcept { return slider; }
    juce::Label& getValueLabel() noexcept { return valueLabel; }
    SliderThumb& getThumb() noexcept { return thumb; }
    juce::BubbleMessageComponent& getPopupBubble() noexcept { return popupBubble; }
    juce::Rectangle<float> getFilmStripBounds() const noexcept { return filmStrip.bounds; }
    bool isShowingPopup() const noexcept { return shouldDisplayPopup; }
    // The text the bubble showed last.
    const juce::String& getBubbleText() const noexcept { return bubbleText; }
    bool hasFlatLookAndFeel() const noexcept { return usesFlatLookAndFeel; }

private:
    friend class SliderThumb;

    void updatePopupRule();
    juce::Image loadPicture (const juce::String& name);
    void valueChanged();

    juce::Label textLabel;
    float velocity = 0.0f, increment = 0.0f, sliderSkew = 0.0f, min = 0.0f, max = 0.0f, initialValue = 0.0f;
    float valueTextBox = 0.0f, trackerInsideRadius = 0.0f, trackerOutsideRadius = 0.0f, trackerThickness = 0.0f;
    int decimalPlaces = 0;
    float filmStripRemoveFrom1 = 0.0f, filmStripRemoveFrom2 = 0.0f;
    juce::String kind;
    juce::var sliderBounds;
    juce::Slider slider;
    juce::BubbleMessageComponent popupBubble { 250 };
    juce::Image thumbImage, backgroundImage;
    juce::String valuePostfix, popupPrefix, popupPostfix;
    bool useFilmStrip = false;
    FlatButtonLookAndFeel flatLookAndFeel;

    struct FilmStrip
    {
        int frames = 1;
        juce::Image image;
        int frameWidth = 32, frameHeight = 32;
        juce::Rectangle<float> bounds { 0.0f, 0.0f, 80.0f, 80.0f };
    } filmStrip;

    juce::Label valueLabel;
    SliderThumb thumb { this };
    bool shouldDisplayPopup = true;
    bool usesFlatLookAndFeel = false;
    juce::String bubbleText;
    std::optional<juce::Point<float>> lastPointerPosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorristSlider)
};
