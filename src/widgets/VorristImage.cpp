#include "VorristImage.h"

#include "PictureDecoder.h"
#include "MainLookAndFeel.h"
#include "VorristPopupPlant.h"
#include "FileUtilities.h"
#include "WidgetFiles.h"

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;

int truncated (double value)
{
    return FileUtilities::truncateToInt (value);
}
} // namespace

VorristImage::VorristImage (juce::ValueTree widgetTree, WidgetHost* editor, bool line)
    : WidgetBase (widgetTree, editor),
      isLine (line)
{
    cornerSize = W::getNumProp (widgetData, ids::corners);
    readLook();
    isParent = W::getNumProp (widgetData, ids::isparent) != 0.0f;
    referenceWidth = W::getNumProp (widgetData, ids::width);
    referenceHeight = W::getNumProp (widgetData, ids::height);


    if (owner != nullptr)
        pictures.attach (owner->pictureLog (widgetData), &owner->getPictureStore());

    readSvgElement();
    loadPicture();

    setWantsKeyboardFocus (false);
    initialiseCommonAttributes (this, widgetData);

    // Nested widgets take their clicks whatever the image does.
    setInterceptsMouseClicks (getIntProp (widgetData, ids::mouseinteraction) != 0, true);
}

VorristImage::~VorristImage()
{

    if (auto* window = dynamic_cast<juce::ChangeBroadcaster*> (popupWindow.getComponent()))
        window->removeChangeListener (this);
}

void VorristImage::readLook()
{
    shape = W::getStringProp (widgetData, ids::shape);
    outlineThickness = getIntProp (widgetData, ids::outlinethickness);
    outlineColour = juce::Colour::fromString (W::getStringProp (widgetData, ids::outlinecolour));
    fillColour = juce::Colour::fromString (W::getStringProp (widgetData, ids::colour));
    cropX = W::getNumProp (widgetData, ids::cropx);
    cropY = W::getNumProp (widgetData, ids::cropy);
    cropWidth = W::getNumProp (widgetData, ids::cropwidth);
    cropHeight = W::getNumProp (widgetData, ids::cropheight);
}

juce::String VorristImage::createSVG (juce::ValueTree tree)
{
    const auto element = W::getStringProp (tree, ids::svgElement);
    hasSvgElement = element.isNotEmpty();

    if (! hasSvgElement)
        return {};

    return "<svg viewBox=\"0 0 " + tree.getProperty (ids::width).toString() + " "
           + tree.getProperty (ids::height).toString() + "\">" + element + "\n</svg>";
}

//==============================================================================
void VorristImage::readSvgElement()
{
    svgText = createSVG (widgetData);
    svgDrawing.reset();

    if (! hasSvgElement)
        return;

    // Drawn in the widget's pixels, never beyond its bounds.
    const auto side = [] (double size) { return truncated (juce::jlimit (1.0, 16384.0, size)); };
    const SvgDashes::Drawing drawing { juce::jmax (side (W::getNumProp (widgetData, ids::width)), getWidth()),
                                       juce::jmax (side (W::getNumProp (widgetData, ids::height)), getHeight()), false };
    svgWeighedSide = drawing.getSide();

    juce::String reason;
    juce::StringArray pictureRefusals;
    svgDrawing = PictureCache::parseSvg (svgText, &reason, &pictures.getStore(), &pictureRefusals, drawing);

    if (reason.isNotEmpty())
        pictureRefusals.insert (0, reason);

    if (pictures.log)
        for (const auto& refusal : pictureRefusals)
            pictures.log ("its svgElement " + refusal);
}

void VorristImage::loadPicture()
{
    const auto name = W::getStringProp (widgetData, ids::file);

    if (name.isEmpty() || owner == nullptr)
        return;

    const auto named = owner->resolveFile (name, widgetData);

    // A file of that name wins over reading the name as Base64: short names
    // such as "logo" or "knob" are valid Base64 too.
    if (named.existsAsFile())
    {
        imageFile = named;
        const auto source = named.getFullPathName() + "|" + juce::String (named.getLastModificationTime().toMilliseconds())
                            + "|" + juce::String (named.getSize());

        if (source == pictureSource)
            return;

        pictureSource = source;
        picture = {};

        // An SVG file is drawn from its drawing, never decoded as a bitmap.
        if (! named.hasFileExtension ("svg"))
            picture = owner->readImage (name, widgetData);

        return;
    }

    if (juce::MemoryOutputStream decoded; juce::Base64::convertFromBase64 (decoded, name))
    {
        // The picture now comes from the line: an SVG file named before
        // would otherwise keep its precedence over it.
        imageFile = juce::File();

        // Decoded here, not through the framework's image cache, which keys
        // data by its address: a later buffer at the same address would
        // show this picture again.
        if (name != pictureSource)
        {
            pictureSource = name;
            // Short names are Base64 too: only bytes that start as a
            // picture are taken for one, and their refusal logged.
            picture = PictureDecoder::looksLikePicture (decoded.getData(), decoded.getDataSize())
                          ? owner->decodeImage (decoded.getMemoryBlock(), "The Base64 picture of its line",
                                                      widgetData)
                          : juce::Image();
        }

        return;
    }

    // A file that does not exist (yet) keeps the picture shown; a missing
    // SVG file draws nothing.
    imageFile = named;
}

void VorristImage::resized()
{
    // Its dashes cost more drawn larger than they were weighed for.
    if (hasSvgElement && juce::jmax (getWidth(), getHeight()) > svgWeighedSide)
        readSvgElement();
}

void VorristImage::handleAsyncUpdate()
{
    loadPicture();
    repaint();
}

//==============================================================================
void VorristImage::paint (juce::Graphics& g)
{
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());

    if (isLine)
    {
        g.setColour (fillColour);
        g.fillRoundedRectangle (0.0f, 0.0f, width, height, 1.0f);
        g.setColour (juce::Colour (lineColour));
        g.fillRoundedRectangle (0.0f, 0.0f, width - 1.0f, height - 1.0f, 1.0f);
        return;
    }

    if (imageFile.hasFileExtension ("svg"))
    {
        MainLookAndFeel::drawFromSVG (g, imageFile, getWidth(), getHeight(), getWidth(), getHeight(), {},
                                          &pictures);
    }
    else if (picture.isValid())
    {
        const auto sourceWidth = cropWidth == 0.0f ? picture.getWidth() : truncated (cropWidth);
        const auto sourceHeight = cropHeight == 0.0f ? picture.getHeight() : truncated (cropHeight);

        if (sourceWidth > 0 && sourceHeight > 0)
            g.drawImage (picture, 0, 0, getWidth(), getHeight(), truncated (cropX), truncated (cropY), sourceWidth,
                         sourceHeight);
    }
    else
    {
        drawShape (g);
    }

    if (svgDrawing != nullptr)
        svgDrawing->draw (g, 1.0f);
}

void VorristImage::drawShape (juce::Graphics& g) const
{
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());
    const auto t = static_cast<float> (outlineThickness);
    const auto square = shape == "square";

    g.setColour (fillColour);

    if (square)
        g.fillRoundedRectangle (0.0f, 0.0f, width, height, cornerSize);
    else
        g.fillEllipse (0.9f * t, 0.9f * t, width - 1.9f * t, height - 1.9f * t);

    g.setColour (outlineColour);

    if (square)
        g.drawRoundedRectangle (0.0f, 0.0f, juce::jmax (width, 1.0f), juce::jmax (height, 1.0f), cornerSize, t);
    else
        g.drawEllipse (0.5f * t, 0.5f * t, juce::jmax (width - t, 1.0f), juce::jmax (height - t, 1.0f), t);
}

//==============================================================================
void VorristImage::mouseDown (const juce::MouseEvent&)
{
    // The state before the click is written, so the first click writes 0:
    // documents rely on this order.
    if (owner != nullptr)
        owner->writeChannel (channel, clickState ? 1.0 : 0.0);

    clickState = ! clickState;
}

void VorristImage::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier)
{
    if (auto* window = VorristPopupPlant::followVisibility (*this, widgetData); window != nullptr && popupWindow == nullptr)
    {
        if (auto* broadcaster = dynamic_cast<juce::ChangeBroadcaster*> (window))
            broadcaster->addChangeListener (this);

        popupWindow = window;
    }

    if (isParent && (identifier == ids::width || identifier == ids::height))
        rescaleChildren();

    readLook();
    triggerAsyncUpdate();
    handleCommonUpdates (this, widgetData, false, identifier);

    if (identifier == ids::svgElement)
        readSvgElement();

    repaint();
}

void VorristImage::changeListenerCallback (juce::ChangeBroadcaster*)
{
    VorristPopupPlant::hide (owner, widgetData);
}

//==============================================================================
void VorristImage::rescaleChildren()
{
    const double width = W::getNumProp (widgetData, ids::width);
    const double height = W::getNumProp (widgetData, ids::height);

    if (width < minimumRescaleSize || height < minimumRescaleSize)
        return;

    if (referenceWidth > 0.0 && referenceHeight > 0.0)
    {
        // Each child scales from where it stood at a known size, never from
        // its truncated bounds of the last rescale: sizes that come back give
        // back the same bounds. A child that moved on its own since starts
        // again from its new bounds.
        std::vector<ChildPlacement> next;

        for (auto* child : getChildren())
        {
            const auto found = std::find_if (placements.begin(), placements.end(), [child] (const ChildPlacement& p)
                                             { return p.child == child; });

            auto placement = found != placements.end() ? *found : ChildPlacement {};

            if (found == placements.end() || child->getBounds() != placement.placed)
                placement = { child, child->getBounds(), referenceWidth, referenceHeight, {} };

            const auto& o = placement.origin;
            const auto scaleX = [&] (int v) { return truncated (static_cast<double> (v) * width / placement.originWidth); };
            const auto scaleY = [&] (int v) { return truncated (static_cast<double> (v) * height / placement.originHeight); };
            placement.placed = { scaleX (o.getX()), scaleY (o.getY()), scaleX (o.getWidth()), scaleY (o.getHeight()) };
            child->setBounds (placement.placed);
            next.push_back (placement);
        }

        placements = std::move (next);
    }

    referenceWidth = width;
    referenceHeight = height;
}
