#pragma once

// Helpers for the drawing tests: render into a transparent image, compare
// pixels with a tolerance, write picture files, and keep PNG snapshots when
// VORRIST_TEST_SNAPSHOTS names a folder (for looking at what was drawn).

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace DrawingTest
{
const juce::Colour red (0xffff0000);
const juce::Colour green (0xff00ff00);
const juce::Colour blue (0xff0000ff);

// A transparent ARGB image of width × height after draw has painted on it.
inline juce::Image drawInto (int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    draw (g);
    return image;
}

// What a component paints of itself, on a transparent ground.
inline juce::Image render (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

inline bool near (juce::Colour actual, juce::Colour expected, int tolerance = 6)
{
    return std::abs (actual.getRed() - expected.getRed()) <= tolerance
           && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
           && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance
           && std::abs (actual.getAlpha() - expected.getAlpha()) <= tolerance;
}

inline juce::String describe (juce::Colour colour)
{
    return colour.toDisplayString (true);
}

// The number of pixels for which test holds.
inline int countPixels (const juce::Image& image, const std::function<bool (juce::Colour)>& test)
{
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (test (image.getPixelAt (x, y)))
                ++count;

    return count;
}

// The smallest rectangle holding every pixel of the area for which test
// holds; empty when none does.
inline juce::Rectangle<int> areaWhere (const juce::Image& image, juce::Rectangle<int> within,
                                       const std::function<bool (juce::Colour)>& test)
{
    int minX = within.getRight(), maxX = -1, minY = within.getBottom(), maxY = -1;

    for (int y = within.getY(); y < within.getBottom(); ++y)
        for (int x = within.getX(); x < within.getRight(); ++x)
            if (test (image.getPixelAt (x, y)))
            {
                minX = juce::jmin (minX, x);
                maxX = juce::jmax (maxX, x);
                minY = juce::jmin (minY, y);
                maxY = juce::jmax (maxY, y);
            }

    return maxX < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>::leftTopRightBottom (minX, minY, maxX + 1, maxY + 1);
}

// The rows of a menu image whose right end (clear of the item texts) shows
// the colour fill, across the whole width: the highlighted item.
inline juce::Rectangle<int> highlightedRows (const juce::Image& image, juce::Colour fill)
{
    const auto rows = areaWhere (image, { image.getWidth() - 4, 0, 1, image.getHeight() },
                                 [fill] (juce::Colour c) { return near (c, fill, 2); });
    return image.getBounds().withY (rows.getY()).withHeight (rows.getHeight());
}

// The pixels of the highlighted rows whose brightness differs from fill's by
// more than contrast: what is written on the highlight, and can be read.
inline int countInkOn (const juce::Image& image, juce::Colour fill, float contrast = 0.4f)
{
    const auto area = highlightedRows (image, fill);
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (std::abs (image.getPixelAt (x, y).getBrightness() - fill.getBrightness()) > contrast)
                ++count;

    return count;
}

// A pixel that a check must hold for, and what the pixel shows.
struct Probe
{
    juce::Point<int> at;
    std::function<bool (juce::Colour)> expected;
    const char* what;
};

inline void expectProbes (const juce::Image& image, const std::vector<Probe>& probes)
{
    for (const auto& probe : probes)
    {
        const auto pixel = image.getPixelAt (probe.at.x, probe.at.y);
        EXPECT_TRUE (probe.expected (pixel)) << probe.what << " at " << probe.at.toString() << ": "
                                             << pixel.toDisplayString (true);
    }
}

inline bool isBlank (const juce::Image& image)
{
    return countPixels (image, [] (juce::Colour c) { return c.getAlpha() != 0; }) == 0;
}

// Pixels mostly of one primary colour: that channel high, the others low.
inline bool isMostly (juce::uint8 main, juce::uint8 other1, juce::uint8 other2, juce::uint8 alpha)
{
    return alpha > 128 && main > 180 && other1 < 90 && other2 < 90;
}

inline bool isMostlyRed (juce::Colour c) { return isMostly (c.getRed(), c.getGreen(), c.getBlue(), c.getAlpha()); }
inline bool isMostlyGreen (juce::Colour c) { return isMostly (c.getGreen(), c.getRed(), c.getBlue(), c.getAlpha()); }
inline bool isMostlyBlue (juce::Colour c) { return isMostly (c.getBlue(), c.getRed(), c.getGreen(), c.getAlpha()); }

// The characters a label draws, laid out as the framework's label drawing
// lays them out: squeezed when the text is a little too wide, cut short with
// dots when it is wider still.
inline juce::String drawnLabelText (juce::Label& label)
{
    auto& look = label.getLookAndFeel();
    const auto font = look.getLabelFont (label);
    const auto area = look.getLabelBorderSize (label).subtractedFrom (label.getLocalBounds()).toFloat();
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (font, label.getText(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                          label.getJustificationType(), juce::jmax (1, static_cast<int> (area.getHeight() / font.getHeight())),
                          label.getMinimumHorizontalScale());
    juce::String drawn;

    for (const auto& glyph : glyphs)
        drawn << juce::String::charToString (glyph.getCharacter());

    return drawn;
}

// A PNG file of one colour.
inline juce::File writePng (const juce::File& file, juce::Colour colour, int width = 8, int height = 8)
{
    juce::Image image (juce::Image::ARGB, width, height, false);
    image.clear (image.getBounds(), colour);
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
    return file;
}

// The text of an SVG document of 10 × 10 units filled with one colour.
inline juce::String squareSvg (const juce::String& colour)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\" viewBox=\"0 0 10 10\">"
           "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"" + colour + "\"/></svg>";
}

// Keeps a copy of an image as name.png in the folder VORRIST_TEST_SNAPSHOTS
// names, when it is set.
inline void keepSnapshot (const juce::Image& image, const juce::String& name)
{
    const auto* folder = std::getenv ("VORRIST_TEST_SNAPSHOTS");

    if (folder == nullptr || *folder == 0 || ! juce::File::isAbsolutePath (folder))
        return;

    const auto file = juce::File (folder).getChildFile (name + ".png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace DrawingTest
