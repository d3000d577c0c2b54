#pragma once

#include "PictureCache.h"
#include "WidgetBase.h"

#include <memory>
#include <vector>

// The "image" and "line" widgets. A line is a dark bar with a one-pixel rim
// of `colour` along its right and bottom edges. An image shows, by
// precedence, an SVG `file` stretched over it, a picture (a `file` or Base64
// data in `file`, cropped by `cropX`, `cropY`, `cropWidth`, `cropHeight`,
// where a width or height of 0 stands for the picture's), or a "square"
// (rounded by `corners`) or an ellipse filled with `colour` and outlined in
// `outlineColour`; an `svgElement` is drawn over it in widget pixels.
//
// Each click writes a 0/1 state that lives only in the widget to the
// channel and then flips it. An image with nested widgets scales their
// bounds when its `width` or `height` changes (both at least 30); inside a
// popup window (`popup(1)`) its `visible` shows and hides that window.
//
// Picture files resolve through WidgetFiles. They are read when the widget
// is built and, after a change of the tree, once the change has been handled
// (never inside the tree callback, which may run under the processor's
// callback lock); an unchanged file is not read again.
class VorristImage : public juce::Component,
                                          public WidgetBase,
                     public juce::ChangeListener,
                     public juce::AsyncUpdater
{
public:
    VorristImage (juce::ValueTree widgetTree, WidgetHost* editor, bool isLine);
    ~VorristImage() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    // The SVG document of the tree's `svgElement`, in a viewBox of the
    // tree's `width` and `height`; empty when there is no element.
    juce::String createSVG (juce::ValueTree tree);

    static constexpr juce::uint32 lineColour = 0xff050f14;
    static constexpr double minimumRescaleSize = 30.0;

    bool getClickState() const noexcept { return clickState; }
    const juce::File& getImageFile() const noexcept { return imageFile; }

private:
    // Where the image placed a nested widget, and from what.
    struct ChildPlacement
    {
        juce::Component::SafePointer<juce::Component> child;
        juce::Rectangle<int> origin;
        double originWidth = 0.0;
        double originHeight = 0.0;
        juce::Rectangle<int> placed;
    };

    void readLook();
    void loadPicture();

    // The drawing of the line's svgElement markup; a refusal is logged.
    void readSvgElement();
    void rescaleChildren();
    void drawShape (juce::Graphics& g) const;
    void handleAsyncUpdate() override;

    juce::String shape;
    juce::String svgText;
    juce::File imageFile;
    float cornerSize = 0.0f;
    float cropX = 0.0f;
    float cropY = 0.0f;
    float cropWidth = 0.0f;
    float cropHeight = 0.0f;
    int outlineThickness = 0;
    juce::Colour outlineColour;
    juce::Colour fillColour;
    const bool isLine;
    bool isParent = false;
    bool clickState = false;
    juce::Image picture;
    bool hasSvgElement = false;
    double referenceWidth = 0.0;
    double referenceHeight = 0.0;
    std::unique_ptr<juce::Drawable> svgDrawing;
    // The side the svgElement's drawing was weighed for (SvgDashes).
    int svgWeighedSide = 0;

    // The editor deletes its popup windows before its widgets.
    juce::Component::SafePointer<juce::Component> popupWindow;

    // What the picture was last read from: a file's path, time and size, or
    // the Base64 text.
    juce::String pictureSource;
    PictureCache pictures;
    std::vector<ChildPlacement> placements;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorristImage)
};
