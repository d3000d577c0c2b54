/*
 * Checks the size that a picture's header gives before memory is spent on its pixels, then decodes
 * it. inspect() chooses the format by the leading bytes and reads the size straight from the
 * stream; decode() starts with it and passes the header on to libpng or a framework decoder. Both
 * ways try allocate() first, so that a lack of memory ends in a reason. The reasons are worded to
 * follow a subject, as in "is a damaged PNG". SVG documents take a separate way: elements and path
 * numbers are counted, then the references are checked.
 */
#include "PictureDecoder.h"

#include <png.h>

#include <cstring>

namespace
{
juce::uint32 bigEndian32 (const juce::uint8* p)
{
    // Each byte is made unsigned before the shift, as a top byte of 0x80 or more would not fit a
    // signed int.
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

    // The product is taken in 64 bits. 16384 x 4096 is exactly maxPixels and passes; 16384 x 4097
    // is refused. Sizes that pass also fit the int fields of Header.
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

// The signature takes 8 bytes, the chunk's length and type 4 each, its data 13 and its checksum 4,
// 33 in all, so the fixed offsets below lie within the bytes.
std::optional<PictureDecoder::Header> inspectPng (const juce::uint8* bytes, size_t size, juce::String& reason)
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

    return PictureDecoder::Header { "PNG", static_cast<int> (width), static_cast<int> (height) };
}

// The frame size of a JPEG stream, from its first start-of-frame marker.
bool findJpegSize (const juce::uint8* bytes, size_t size, juce::uint32& width, juce::uint32& height)
{
    // The first two bytes are the start marker that the caller has already matched.
    size_t at = 2;

    // Nine bytes reach from the marker through the segment length, the sample precision and the
    // height to the end of the width, so no read below passes the end.
    while (at + 9 <= size)
    {
        if (bytes[at] != 0xff)
            return false;

        const auto marker = bytes[at + 1];

        // A marker may be preceded by extra 0xff bytes; stepping by one finds its real code.
        if (marker == 0xff)
        {
            ++at;
            continue;
        }

        // These markers stand alone, with no length behind them to jump by.
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8))
        {
            at += 2;
            continue;
        }

        // Codes 0xc4, 0xc8 and 0xcc lie in the same range but do not start a frame.
        if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc)
        {
            height = static_cast<juce::uint32> (bigEndian16 (bytes + at + 5));
            width = static_cast<juce::uint32> (bigEndian16 (bytes + at + 7));
            return true;
        }

        // The stored length includes its own two bytes but not the marker's: a segment at 2 with
        // length 16 leads to 20. Even a length of zero moves on by two, so the loop ends.
        at += 2 + static_cast<size_t> (bigEndian16 (bytes + at + 2));
    }

    return false;
}

std::optional<PictureDecoder::Header> inspectJpeg (const juce::uint8* bytes, size_t size, juce::String& reason)
{
    juce::uint32 width = 0, height = 0;

    if (! findJpegSize (bytes, size, width, height))
    {
        reason = "is a damaged JPEG (no frame header)";
        return {};
    }

    if (! isWithinCaps ("JPEG", width, height, reason))
        return {};

    return PictureDecoder::Header { "JPEG", static_cast<int> (width), static_cast<int> (height) };
}

// Passes over a run of GIF data sub-blocks (each a length byte and that many
// bytes) up to its empty block; false at the end of the bytes.
bool skipGifSubBlocks (const juce::uint8* bytes, size_t size, size_t& at)
{
    while (at < size)
    {
        const auto length = bytes[at++];

        if (length == 0)
            return true;

        // This may pass the end of the bytes; the loop condition then stops the walk before
        // anything is read there.
        at += length;
    }

    return false;
}

// The screen and every frame of a GIF stream. The blocks are walked as the
// framework's decoder walks them (bytes that start no block are passed
// over), so its first frame, the one it allocates at the frame's own size,
// is the first one found here.
std::optional<PictureDecoder::Header> inspectGif (const juce::uint8* bytes, size_t size, juce::String& reason)
{
    if (size < 13)
    {
        reason = "is a damaged GIF (no screen descriptor)";
        return {};
    }

    if (! isWithinCaps ("GIF", static_cast<juce::uint32> (littleEndian16 (bytes + 6)),
                        static_cast<juce::uint32> (littleEndian16 (bytes + 8)), reason))
        return {};

    // The top bit says that a palette follows, and the low three bits give its size: 0x80 means 2
    // colours or 6 bytes, 0x87 means 256 colours or 768 bytes.
    const auto paletteSize = [] (juce::uint8 flags)
    { return (flags & 0x80) != 0 ? static_cast<size_t> (3 * (2 << (flags & 7))) : size_t (0); };

    std::optional<PictureDecoder::Header> first;
    // A palette that runs past the end keeps the loop from starting, and the picture is refused
    // for having no frame.
    size_t at = 13 + paletteSize (bytes[10]);
    int frame = 0;

    while (at < size)
    {
        const auto block = bytes[at++];

        if (block == ';')
            break;

        if (block == '!')
        {
            // An extension: its label, then its sub-blocks.
            if (++at > size || ! skipGifSubBlocks (bytes, size, at))
                break;

            continue;
        }

        if (block != ',')
            continue;

        // Nine bytes follow the comma: left, top, width and height at two bytes each, then the
        // flags.
        if (at + 9 > size)
            break;

        ++frame;
        const auto width = static_cast<juce::uint32> (littleEndian16 (bytes + at + 4));
        const auto height = static_cast<juce::uint32> (littleEndian16 (bytes + at + 6));
        const auto flags = bytes[at + 8];

        if (! isWithinCaps ("GIF", width, height, reason))
        {
            // The shared texts are reworded to name the frame: "is a GIF of 20000 x 10 pixels"
            // becomes "is a GIF whose frame 2 is 20000 x 10 pixels", and "its header gives no
            // size" becomes "its frame 2 gives no size".
            reason = reason.replace ("is a GIF of", "is a GIF whose frame " + juce::String (frame) + " is")
                         .replace ("is a damaged GIF (its header", "is a damaged GIF (its frame " + juce::String (frame));
            return {};
        }

        if (! first.has_value())
            first = PictureDecoder::Header { "GIF", static_cast<int> (width), static_cast<int> (height) };

        // The frame's own palette, its code size, then its image data.
        at += 9 + paletteSize (flags) + 1;

        // Image data that ends early stops the walk without refusing the picture, since the frame
        // it belongs to has been measured.
        if (at > size || ! skipGifSubBlocks (bytes, size, at))
            break;
    }

    if (! first.has_value())
    {
        reason = "is a damaged GIF (no frame)";
        return {};
    }

    return first;
}
} // namespace

juce::String PictureDecoder::Header::describe() const
{
    return juce::String ("a ") + kind + " of " + juce::String (width) + " x " + juce::String (height) + " pixels";
}

bool PictureDecoder::looksLikePicture (const void* data, size_t size)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);
    return startsWith (bytes, size, "\x89PNG\r\n\x1a\n", 8) || startsWith (bytes, size, "\xff\xd8", 2)
           || startsWith (bytes, size, "GIF87a", 6) || startsWith (bytes, size, "GIF89a", 6);
}

std::optional<PictureDecoder::Header> PictureDecoder::inspect (const void* data, size_t size, juce::String& reason)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);

    if (startsWith (bytes, size, "\x89PNG\r\n\x1a\n", 8))
        return inspectPng (bytes, size, reason);

    if (startsWith (bytes, size, "\xff\xd8", 2))
        return inspectJpeg (bytes, size, reason);

    if (startsWith (bytes, size, "GIF87a", 6) || startsWith (bytes, size, "GIF89a", 6))
        return inspectGif (bytes, size, reason);

    reason = "is not a PNG, JPEG or GIF picture";
    return {};
}

juce::Image PictureDecoder::allocate (juce::Image::PixelFormat format, int width, int height, bool clear,
                                      juce::String& reason)
{
    juce::Image image;

    try
    {
        image = juce::Image (format, width, height, clear, juce::SoftwareImageType());
    }
    catch (const std::bad_alloc&)
    {
        // A thrown failure becomes a null image and so meets the same refusal as an image without
        // a pixel block.
        image = {};
    }

    // The framework's software image keeps a null pixel block when the
    // allocation fails, and would write through it.
    if (image.isValid() && juce::Image::BitmapData (image, juce::Image::BitmapData::readOnly).data != nullptr)
        return image;

    // Rounded up to whole megabytes: 1000 x 1000 ARGB pixels take 4000000 bytes and are reported
    // as 4 MB. The first factor is widened so that the product is taken in 64 bits.
    const auto bytes = juce::int64 (width) * height * (format == juce::Image::ARGB ? 4 : format == juce::Image::RGB ? 3 : 1);
    reason = "needs " + juce::String ((bytes + (1 << 20) - 1) >> 20) + " MB of memory, and no more is free";
    return {};
}

namespace
{
juce::Image decodePng (const juce::uint8* bytes, size_t size, const PictureDecoder::Header& header, juce::String& reason)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;

    // Releases what the reader holds on a failed way out. A successful png_image_finish_read
    // releases it by itself, so the normal end needs no such call.
    const auto damaged = [&]
    {
        reason = "is a damaged PNG (" + juce::String (image.message) + ")";
        png_image_free (&image);
        return juce::Image();
    };

    if (png_image_begin_read_from_memory (&image, bytes, size) == 0)
        return damaged();

    // The image is allocated from the inspected header, while libpng writes rows by its own idea
    // of the size; the two must agree.
    if (image.width != static_cast<png_uint_32> (header.width) || image.height != static_cast<png_uint_32> (header.height))
        return damaged();

    // Whatever the stream's colour type, libpng then delivers four 8-bit samples per pixel, with
    // full alpha where the picture has none.
    image.format = PNG_FORMAT_BGRA;
    auto result = PictureDecoder::allocate (juce::Image::ARGB, header.width, header.height, false, reason);

    if (! result.isValid())
    {
        png_image_free (&image);
        // Joins the two parts into one sentence, such as "is a PNG of 20 x 10 pixels, which needs
        // 1 MB of memory, and no more is free".
        reason = "is " + header.describe() + ", which " + reason;
        return {};
    }

    juce::Image::BitmapData pixels (result, juce::Image::BitmapData::readWrite);

    // The framework's ARGB pixels lie in memory as B, G, R, A, premultiplied.
    if (pixels.pixelStride != 4 || png_image_finish_read (&image, nullptr, pixels.data, pixels.lineStride, nullptr) == 0)
        return damaged();

    // libpng delivers colours not yet multiplied by alpha, so each pixel is converted in place,
    // once: a second pass would darken translucent pixels.
    for (int y = 0; y < pixels.height; ++y)
    {
        auto* line = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (y));

        for (int x = 0; x < pixels.width; ++x)
            line[x].premultiply();
    }

    return result;
}

// The framework's decoders allocate their image themselves, unchecked: the
// same memory is asked for first, and given back just before they run.
juce::Image decodeWithFramework (juce::ImageFileFormat& format, const PictureDecoder::Header& header, const void* data,
                                  size_t size, juce::String& reason)
{
    // The trial image is a temporary that is gone before the decoder runs. ARGB, at four bytes a
    // pixel, is the largest of the formats allocate() reckons with.
    if (! PictureDecoder::allocate (juce::Image::ARGB, header.width, header.height, false, reason).isValid())
    {
        reason = "is " + header.describe() + ", which " + reason;
        return {};
    }

    // The stream reads the caller's bytes in place, without a copy.
    juce::MemoryInputStream stream (data, size, false);
    auto image = format.decodeImage (stream);

    if (! image.isValid())
        reason = juce::String ("cannot be decoded as ") + header.kind;

    return image;
}
} // namespace

juce::Image PictureDecoder::decode (const void* data, size_t size, juce::String& reason)
{
    const auto header = inspect (data, size, reason);

    if (! header.has_value())
        return {};

    // Compared as text, since comparing the `kind` pointers would depend on where the literals are
    // stored.
    if (juce::String (header->kind) == "PNG")
        return decodePng (static_cast<const juce::uint8*> (data), size, *header, reason);

    if (juce::String (header->kind) == "JPEG")
    {
        juce::JPEGImageFormat jpeg;
        return decodeWithFramework (jpeg, *header, data, size, reason);
    }

    // inspect() yields just three kinds, so what is left here is a GIF.
    juce::GIFImageFormat gif;
    return decodeWithFramework (gif, *header, data, size, reason);
}

bool PictureDecoder::isSvgWithinCaps (const juce::XmlElement& document, juce::String& reason, SvgReferences::Work* work)
{
    int elements = 0;
    int numbers = 0;
    // A list of pending elements instead of recursion, so that deep nesting does not use up the
    // call stack.
    juce::Array<const juce::XmlElement*> pending { &document };

    while (! pending.isEmpty())
    {
        const auto* element = pending.removeAndReturn (pending.size() - 1);

        if (! element->isTextElement())
            ++elements;

        for (const auto* attribute : { "d", "points" })
            if (element->hasAttribute (attribute))
                numbers += SvgReferences::countNumbers (element->getStringAttribute (attribute));

        // Tested at each element, so the walk stops as soon as a cap is passed; exactly 10000
        // elements are still accepted.
        if (elements > maxSvgElements || numbers > maxSvgPathNumbers)
        {
            reason = "is an SVG document of more than " + juce::String (maxSvgElements) + " elements or "
                     + juce::String (maxSvgPathNumbers) + " numbers of path data, which are not drawn";
            return false;
        }

        for (const auto* child : element->getChildIterator())
            pending.add (child);
    }

    // References are checked last, on a document whose size is by now known to be bounded.
    return SvgReferences::check (document, reason, work);
}
