#pragma once

#include "SvgReferences.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>

// Turns picture bytes that a document names into images, never handing the
// framework's decoders a stream they could crash on or grow without bound:
// - PNG goes through libpng's simplified reader, which contains the errors
//   of a damaged stream, after its signature and header have been checked.
// - JPEG and GIF go to the framework's own decoders once their headers say
//   they are within the size caps: for a GIF, the screen and every frame,
//   for the framework allocates its first frame at the frame's own size.
// - Every image is allocated before it is filled, and a picture for which
//   no memory is free is refused as such.
// - SVG text is refused above maxSvgBytes, and a document of more than
//   maxSvgElements elements or maxSvgPathNumbers numbers in its path data
//   before it is drawn: the framework's SVG reader takes time and memory
//   that grow quickly with them, and a document whose references loop,
//   multiply what is drawn, or would have the reader search its elements or
//   its style text for too long (SvgReferences).
// Every refusal comes with a reason; nothing is logged here.
class PictureDecoder
{
public:
    PictureDecoder() = delete;

    static constexpr int maxSide = 16384;
    static constexpr juce::int64 maxPixels = 64 * 1024 * 1024;
    static constexpr int maxSvgBytes = 1024 * 1024;
    static constexpr int maxSvgElements = 10000;
    static constexpr int maxSvgPathNumbers = 20000;

    // What the headers of PNG, JPEG or GIF bytes say they decode to.
    struct Header
    {
        const char* kind = "";
        int width = 0;
        int height = 0;

        juce::int64 getPixels() const noexcept { return juce::int64 (width) * height; }

        // "a PNG of 20 x 10 pixels"
        juce::String describe() const;
    };

    // The header of PNG, JPEG or GIF bytes when it is within the size caps;
    // nothing, and the reason, for damaged, oversized or unknown bytes. Reads
    // the headers only: nothing is decoded or allocated.
    static std::optional<Header> inspect (const void* data, size_t size, juce::String& reason);

    // The picture in PNG, JPEG or GIF bytes; a null image and the reason
    // for damaged, oversized or unknown bytes, or when no memory is free for
    // the decoded picture.
    static juce::Image decode (const void* data, size_t size, juce::String& reason);

    // A software image of that size whose pixels were given memory; a null
    // image, and the reason, when they were not.
    static juce::Image allocate (juce::Image::PixelFormat format, int width, int height, bool clear,
                                 juce::String& reason);

    // Whether the bytes start as a PNG, JPEG or GIF picture does.
    static bool looksLikePicture (const void* data, size_t size);

    // Whether a parsed SVG document is within the element and path caps and
    // its references can be followed (SvgReferences); the reason when not.
    // `work` gets what reading it costs. (The byte cap is the caller's,
    // before parsing.)
    static bool isSvgWithinCaps (const juce::XmlElement& document, juce::String& reason,
                                 SvgReferences::Work* work = nullptr);
};
