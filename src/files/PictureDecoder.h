#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Turns picture bytes that a document names into images, never handing the
// framework's decoders a stream they could crash on or grow without bound:
// - PNG goes through libpng's simplified reader, which contains the errors
//   of a damaged stream, after its signature and header have been checked.
// - JPEG and GIF go to the framework's own decoders once their headers say
//   they are within the size caps.
// - SVG text is refused above maxSvgBytes, and a document of more than
//   maxSvgElements elements or maxSvgPathNumbers numbers in its path data
//   before it is drawn: the framework's SVG reader takes time and memory
//   that grow quickly with them.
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

    // The picture in PNG, JPEG or GIF bytes; a null image and the reason
    // for damaged, oversized or unknown bytes.
    static juce::Image decode (const void* data, size_t size, juce::String& reason);

    // Whether the bytes start as a PNG, JPEG or GIF picture does.
    static bool looksLikePicture (const void* data, size_t size);

    // Whether a parsed SVG document is within the element and path caps;
    // the reason when not. (The byte cap is the caller's, before parsing.)
    static bool isSvgWithinCaps (const juce::XmlElement& document, juce::String& reason);
};
