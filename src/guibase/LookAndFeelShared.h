#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class PictureCache;

// Drawing steps and component-property readers that both look-and-feels use.
// Widgets pass per-component drawing settings as component properties (the
// component's own named-value set); a missing property gives the fallback.
namespace LookAndFeelShared
{
int intProperty (const juce::Component& component, const juce::Identifier& name, int fallback);
double doubleProperty (const juce::Component& component, const juce::Identifier& name, double fallback);
bool boolProperty (const juce::Component& component, const juce::Identifier& name, bool fallback);

// A colour held as ARGB hexadecimal text.
juce::Colour colourProperty (const juce::Component& component, const juce::Identifier& name, juce::Colour fallback);

// The file a picture property names when it is usable: a full path to an
// existing entry that is not a folder and not a ".csd" document. Otherwise
// an empty File.
juce::File usableImageFile (const juce::Component& component, const juce::Identifier& name);

// The file a property names when it is a full path to an existing entry that
// is not a folder, else an empty File.
juce::File existingNonFolder (const juce::Component& component, const juce::Identifier& name);

enum class PictureKind
{
    none,
    bitmap,
    svg,
    other
};

// "png" draws as a bitmap, "svg" as a vector picture, anything else not at all.
PictureKind pictureKind (const juce::File& file);

// A bitmap file rescaled to width × height and drawn at the origin.
void drawBitmap (juce::Graphics& g, PictureCache& pictures, const juce::File& file, int width, int height);

// An SVG file stretched over width × height (its natural size when either is
// not positive), with transform applied on top.
void drawSvg (juce::Graphics& g, PictureCache& pictures, const juce::File& file, int width, int height,
              const juce::AffineTransform& transform);

// A drawing with the bounds of its visible shapes stretched over width ×
// height (its natural size when either is not positive), with transform
// applied on top. Nothing for a null drawing.
void drawStretched (juce::Graphics& g, const juce::Drawable* drawable, int width, int height,
                    const juce::AffineTransform& transform);

// A bitmap or SVG picture stretched over width × height; other kinds draw nothing.
void drawPicture (juce::Graphics& g, PictureCache& pictures, const juce::File& file, int width, int height);

// text when it fits maxWidth in font; otherwise as many leading characters
// as the average character width lets fit, less two, followed by "..".
juce::String vorristString (const juce::String& text, const juce::Font& font, float maxWidth);

// A font size limited to the range fonts accept.
float limitFontSize (float size);

// A look-and-feel's custom font has a height above 900 when the document
// names no typeface: then a font of the default typeface in size and style;
// otherwise customFont itself takes the size (and the style, when asked to)
// and is returned.
juce::Font sizedFont (juce::Font& customFont, float size, int styleWithoutCustom, bool applyStyleToCustom = false);

// Two sheens (whitesmoke to transparent white, one down and one across, each
// 0.1 × height long) over a rounded rectangle.
void drawSheens (juce::Graphics& g, juce::Rectangle<float> area, float corner, float opacity, float height);

// Four shadow layers of size (0.95w, 0.95h), each offset by one more
// hundredth of the size plus extraOffset.
void drawShadowLayers (juce::Graphics& g, float width, float height, float corner, float extraOffset);

// The text of a text button, fitted between the indents of a standard button.
void drawButtonTextWithFont (juce::Graphics& g, juce::TextButton& button, const juce::Font& font, int widthReduction);

// A value's proportion along the slider, and that of 0 when the slider's
// range reaches below 0 (else 0).
float proportionOf (juce::Slider& slider, double value);
float zeroProportion (juce::Slider& slider);

// The ring segment of a rotary slider's arc in the square (x, y, size, size)
// from one angle to another (radians clockwise from the top), inner radius a
// proportion inner of the outer one, scaled by outer about the point given.
juce::Path scaledPieSegment (float x, float y, float size, float from, float to, float inner, float outer,
                             float scaleCentreX, float scaleCentreY);

// The knob colour of a linear slider's thumb (the thumb colour, more
// saturated with the keyboard focus, contrasted under the mouse) and the
// outline thickness of its pointer thumbs.
struct ThumbLook
{
    juce::Colour knob;
    float outline;
};

ThumbLook thumbLook (juce::Slider& slider);

// Places the two pointer thumbs of a two- or three-value slider: calls draw
// (x, y, diameter, direction) for the minimum's and the maximum's thumb. Other
// styles have none.
void placeTwoValueThumbs (juce::Slider::SliderStyle style, float x, float y, float width, float height, float radius,
                          float minSliderPos, float maxSliderPos,
                          const std::function<void (float, float, float, int)>& draw);

// A centre line at 0.6 opacity and eight ticks at 0.3 opacity, length / 9
// apart, across a linear slider's axis in whitesmoke; cross is the slider's
// size across its axis.
void drawMarkerScale (juce::Graphics& g, bool horizontal, float centre, float length, float cross,
                      float centreThickness);

// A bar-style slider: a rounded rectangle in the thumb colour.
void drawBar (juce::Graphics& g, int x, int y, int width, int height, juce::Slider& slider);

// Fills and outlines the shape of a two-value slider's pointer thumb lying
// in the square (x, y, diameter, diameter).
void fillTwoValueThumb (juce::Graphics& g, const juce::Path& shape, float x, float y, float diameter,
                        juce::Colour colour, float outlineThickness);

// The areas that the properties "valueTextBoxBounds" and "sliderBounds"
// (x, y, width, height) put in place of the computed ones. An array of fewer
// than four numbers is ignored.
void applyLayoutOverrides (const juce::Slider& slider, juce::Slider::SliderLayout& layout);

// A text's colour on a background: the wanted one, unless the two are too
// alike in brightness to read; then black or white, whichever stands out. A
// transparent background shows what lies behind it: the wanted colour.
juce::Colour readableOn (juce::Colour wanted, juce::Colour background);

// The colours of the field a label opens for typing: text (and caret) in a
// colour readable on the background, a selection in highlight with its text
// readable on the highlight as drawn over the background.
void setEditingColours (juce::Label& label, juce::Colour text, juce::Colour background, juce::Colour highlight);

// A document window's title bar: a vertical gradient of depth contrast,
// the icon and the window's name.
void drawTitleBar (const juce::LookAndFeel& lookAndFeel, juce::DocumentWindow& window, juce::Graphics& g,
                   int w, int h, int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                   bool drawTitleTextOnLeft, float contrast);
} // namespace LookAndFeelShared
