#pragma once

#include "PictureDecoder.h"
#include "SvgBudget.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The pictures one editor decodes, shared by all its widgets and
// look-and-feels. The same PNG, JPEG or GIF bytes are decoded once, and give
// the same image, as long as the store holds it. The pictures held together
// stay within a budget of pixels: a picture that would pass it is first
// given room by letting go of pictures that nothing outside the store holds
// any more, and refused when that is not enough. What the editor's SVG
// pictures take is counted here too (SvgBudget). Message thread only.
class PictureStore
{
public:
    static constexpr juce::int64 defaultPixelBudget = 2 * PictureDecoder::maxPixels;

    explicit PictureStore (juce::int64 pixelBudget = defaultPixelBudget);
    ~PictureStore();

    // The picture of PNG, JPEG or GIF bytes; a null image and the reason
    // when PictureDecoder refuses them or the budget leaves no room.
    juce::Image decode (const void* data, size_t size, juce::String& reason);

    // The pixels of the pictures held, and how many pictures were decoded
    // in all.
    juce::int64 getHeldPixels() const noexcept { return heldPixels; }
    int getNumDecoded() const noexcept { return numDecoded; }

    // What the SVG pictures read through this store take together.
    SvgBudget& getSvgBudget() noexcept { return svgBudget; }

private:
    struct Entry
    {
        juce::uint64 hash = 0;
        juce::uint64 check = 0;
        size_t size = 0;
        juce::Image image;
        juce::int64 pixels = 0;
    };

    // Lets go of pictures that only the store holds until `needed` more
    // pixels fit; whether they do.
    bool makeRoom (juce::int64 needed);

    // Lets go of every picture that only the store holds.
    void letGoUnheld();

    static bool isHeldOutside (const Entry& entry);
    std::vector<Entry>::iterator letGo (std::vector<Entry>::iterator entry);

    static constexpr size_t maxKept = 1024;

    const juce::int64 budget;
    std::vector<Entry> entries;
    juce::int64 heldPixels = 0;
    int numDecoded = 0;
    SvgBudget svgBudget;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PictureStore)
};
