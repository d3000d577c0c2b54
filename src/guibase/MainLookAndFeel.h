#pragma once

#include "PictureCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The editor's main drawing style, also owned by the button, check-box,
// combo-box, group-box and slider widgets. Colours come from the drawn
// component's colour identifiers; pictures, proportions and areas from its
// component properties ("imgbuttonon", "corners", "sliderBounds" ...).
// Drawing never changes the component drawn.
//
// customFont carries the document's typeface; a height of 999 (read as
// "above 900") means the document names none. The font getters set the
// height of customFont itself when it is a custom typeface.
//
// An instance belongs to one owner and is used on the message thread only.
class MainLookAndFeel : public juce::LookAndFeel_V3
{
public:
    MainLookAndFeel();
    ~MainLookAndFeel() override;

    // Where the reasons for refused picture files go, and the store that
    // decodes them (PictureCache::attach).
    void setPictureSource (std::function<void (const juce::String&)> log, PictureStore* store)
    {
        pictures.attach (std::move (log), store);
    }

    // Draws an SVG file stretched into (0, 0, width, height) — at its natural
    // size when either is not positive — with transform applied on top. The
    // two unnamed integers are unused. Only a regular file of limited size is
    // read; with a cache it is read and parsed once per modification.
    static void drawFromSVG (juce::Graphics& g, const juce::File& svgFile, int width, int height, int, int,
                             const juce::AffineTransform& transform, PictureCache* cache = nullptr);

    // A new transparent image of width × height with the check-box picture:
    // a rounded square (isRectangle) of corner radius corners, or a round one.
    static juce::Image drawToggleImage (float width, float height, bool isToggleOn, juce::Colour colour,
                                        bool isRectangle, float corners);

    // One pointer thumb of a two-value slider in the square (x, y, diameter,
    // diameter), pointing up for direction 0 and turned by direction quarter
    // turns clockwise.
    static void drawTwoValueThumb (juce::Graphics& g, float x, float y, float diameter, const juce::Colour& colour,
                                   float outlineThickness, int direction);

    // Scroll bars
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                        bool isMouseDown) override;
    int getMinimumScrollbarThumbSize (juce::ScrollBar&) override;
    int getDefaultScrollbarWidth() override;
    int getScrollbarButtonSize (juce::ScrollBar&) override;

    // Buttons and check boxes
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOverButton, bool isButtonDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isMouseOverButton, bool isButtonDown) override;

    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;

    // Popup menus
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;

    // Combo boxes and labels (labels are drawn by the framework's routine,
    // which takes its font from getLabelFont)
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    // Sliders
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

    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX,
                                     int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;

    void drawGroupComponentOutline (juce::Graphics&, int w, int h, const juce::String& text,
                                    const juce::Justification& position, juce::GroupComponent&) override;

    // The built-in alert icon: a stop sign, as SVG text of 48 × 48 units.
    static const char* const stopIconSvg;

    // Menu items in this look's PopupMenu text, highlighted text and
    // highlight colours rather than its own fixed ones.
    bool menuItemsInGivenColours = false;

    float titleBarContrast = 0.0f;
    juce::Font customFont { 999.0f, juce::Font::plain };

private:
    // "Helvetica" when installed, else the default sans-serif typeface.
    const juce::String& getGroupTitleTypeface();

    PictureCache pictures;
    std::unique_ptr<juce::Drawable> stopIcon;
    juce::String groupTitleTypeface;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainLookAndFeel)
};
