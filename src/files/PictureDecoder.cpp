#include "PictureDecoder.h"

#include <png.h>

#include <cstring>

namespace
{
juce::uint32 bigEndian32 (const juce::uint8* p)
{
    return (juce::uint32 (p[0]) << 24) | (juce::uint32 (p[1]) << 16) | (juce::uint32 (p[2]) << 8) | p[3];
}

int bigEndian16 (const juce::uint8* p)
{
    return (p[0] << 8) | p[1];
}

int littleEndian16 (const juce::uint8* p)
{
    return p[0] | (p[1] << 8);
}

bool startsWith (const juce::uint8* bytes, size_t size, const char* prefix, size_t prefixSize)
{
    return size >= prefixSize && std::memcmp (bytes, prefix, prefixSize) == 0;
}

bool isWithinCaps (const char* kind, juce::uint32 width, juce::uint32 height, juce::String& reason)
{
    if (width == 0 || height == 0)
    {
        reason = juce::String ("is a damaged ") + kind + " (its header gives no size)";
        return false;
    }

    if (width > PictureDecoder::maxSide || height > PictureDecoder::maxSide
        || juce::int64 (width) * juce::int64 (height) > PictureDecoder::maxPixels)
    {
        reason = juce::String ("is a ") + kind + " of " + juce::String (width) + " x " + juce::String (height)
                 + " pixels, more than the " + juce::String (PictureDecoder::maxSide) + " per side and "
                 + juce::String (PictureDecoder::maxPixels / (1024 * 1024)) + " megapixels that are decoded";
        return false;
    }

    return true;
}

juce::Image decodePng (const juce::uint8* bytes, size_t size, juce::String& reason)
{
    // Signature, then the IHDR chunk: length, type, width, height.
    if (size < 33 || std::memcmp (bytes + 12, "IHDR", 4) != 0)
    {
        reason = "is a damaged PNG (no image header)";
        return {};
    }

    const auto width = bigEndian32 (bytes + 16);
    const auto height = bigEndian32 (bytes + 20);

    if (! isWithinCaps ("PNG", width, height, reason))
        return {};

    png_image image {};
    image.version = PNG_IMAGE_VERSION;

    const auto damaged = [&]
    {
        reason = "is a damaged PNG (" + juce::String (image.message) + ")";
        png_image_free (&image);
        return juce::Image();
    };

    if (png_image_begin_read_from_memory (&image, bytes, size) == 0)
        return damaged();

    if (image.width != width || image.height != height)
        return damaged();

    image.format = PNG_FORMAT_BGRA;
    juce::Image result (juce::Image::ARGB, static_cast<int> (width), static_cast<int> (height), false,
                        juce::SoftwareImageType());
    juce::Image::BitmapData pixels (result, juce::Image::BitmapData::readWrite);

    // The framework's ARGB pixels lie in memory as B, G, R, A, premultiplied.
    if (pixels.pixelStride != 4 || png_image_finish_read (&image, nullptr, pixels.data, pixels.lineStride, nullptr) == 0)
        return damaged();

    for (int y = 0; y < pixels.height; ++y)
    {
        auto* line = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (y));

        for (int x = 0; x < pixels.width; ++x)
            line[x].premultiply();
    }

    return result;
}

// The frame size of a JPEG stream, from its first start-of-frame marker.
bool findJpegSize (const juce::uint8* bytes, size_t size, juce::uint32& width, juce::uint32& height)
{
    size_t at = 2;

    while (at + 9 <= size)
    {
        if (bytes[at] != 0xff)
            return false;

        const auto marker = bytes[at + 1];

        if (marker == 0xff)
        {
            ++at;
            continue;
        }

        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8))
        {
            at += 2;
            continue;
        }

        if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc)
        {
            height = static_cast<juce::uint32> (bigEndian16 (bytes + at + 5));
            width = static_cast<juce::uint32> (bigEndian16 (bytes + at + 7));
            return true;
        }

        at += 2 + static_cast<size_t> (bigEndian16 (bytes + at + 2));
    }

    return false;
}

juce::Image decodeWithFramework (juce::ImageFileFormat& format, const char* kind, const void* data, size_t size,
                                  juce::String& reason)
{
    juce::MemoryInputStream stream (data, size, false);
    auto image = format.decodeImage (stream);

    if (! image.isValid())
        reason = juce::String ("cannot be decoded as ") + kind;

    return image;
}

// Numbers in path data ("M 1 2 L 3,4" holds four).
int countNumbers (const juce::String& text)
{
    int count = 0;
    auto inNumber = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        const auto isNumberCharacter = juce::CharacterFunctions::isDigit (c) || c == '.';

        if (isNumberCharacter && ! inNumber)
            ++count;

        inNumber = isNumberCharacter || (inNumber && (c == 'e' || c == 'E'));
    }

    return count;
}
} // namespace

bool PictureDecoder::looksLikePicture (const void* data, size_t size)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);
    return startsWith (bytes, size, "\x89PNG\r\n\x1a\n", 8) || startsWith (bytes, size, "\xff\xd8", 2)
           || startsWith (bytes, size, "GIF87a", 6) || startsWith (bytes, size, "GIF89a", 6);
}

juce::Image PictureDecoder::decode (const void* data, size_t size, juce::String& reason)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);

    if (startsWith (bytes, size, "\x89PNG\r\n\x1a\n", 8))
        return decodePng (bytes, size, reason);

    if (startsWith (bytes, size, "\xff\xd8", 2))
    {
        juce::uint32 width = 0, height = 0;

        if (! findJpegSize (bytes, size, width, height))
        {
            reason = "is a damaged JPEG (no frame header)";
            return {};
        }

        juce::JPEGImageFormat jpeg;
        return isWithinCaps ("JPEG", width, height, reason) ? decodeWithFramework (jpeg, "JPEG", data, size, reason)
                                                            : juce::Image();
    }

    if (startsWith (bytes, size, "GIF87a", 6) || startsWith (bytes, size, "GIF89a", 6))
    {
        if (size < 10)
        {
            reason = "is a damaged GIF (no screen descriptor)";
            return {};
        }

        juce::GIFImageFormat gif;
        const auto width = static_cast<juce::uint32> (littleEndian16 (bytes + 6));
        const auto height = static_cast<juce::uint32> (littleEndian16 (bytes + 8));
        return isWithinCaps ("GIF", width, height, reason) ? decodeWithFramework (gif, "GIF", data, size, reason)
                                                           : juce::Image();
    }

    reason = "is not a PNG, JPEG or GIF picture";
    return {};
}

bool PictureDecoder::isSvgWithinCaps (const juce::XmlElement& document, juce::String& reason)
{
    int elements = 0;
    int numbers = 0;
    juce::Array<const juce::XmlElement*> pending { &document };

    while (! pending.isEmpty())
    {
        const auto* element = pending.removeAndReturn (pending.size() - 1);

        if (! element->isTextElement())
            ++elements;

        for (const auto* attribute : { "d", "points" })
            if (element->hasAttribute (attribute))
                numbers += countNumbers (element->getStringAttribute (attribute));

        if (elements > maxSvgElements || numbers > maxSvgPathNumbers)
        {
            reason = "is an SVG document of more than " + juce::String (maxSvgElements) + " elements or "
                     + juce::String (maxSvgPathNumbers) + " numbers of path data, which are not drawn";
            return false;
        }

        for (const auto* child : element->getChildIterator())
            pending.add (child);
    }

    return true;
}
