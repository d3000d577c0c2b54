/*
 * Hands out decoded pictures and SVG drawings by file, loading a file again only when its size or
 * modification time has changed or its entry has gone. Both getters go through lookUp, which
 * checks the file on disk at every call, returns the stored entry while its stamp matches, and
 * otherwise loads the file into a new one. SVG text goes through parseSvg, other pictures through
 * PictureDecoder. Each hit or load raises a shared use count, which decides the entry to evict
 * when the list is full.
 */
#include "PictureCache.h"

#include "PictureDecoder.h"

#include <sys/stat.h>

#include <algorithm>

namespace
{
// Two saves of equal size within one second still differ by their nanoseconds: 100 s and 5 ns does
// not match 100 s and 9 ns.
struct FileStamp
{
    juce::int64 size = 0;
    juce::int64 modifiedSeconds = 0;
    juce::int64 modifiedNanoseconds = 0;

    bool operator== (const FileStamp& other) const
    {
        return size == other.size && modifiedSeconds == other.modifiedSeconds
               && modifiedNanoseconds == other.modifiedNanoseconds;
    }
};

// Turns down directories, pipes and devices before they are opened. A file of exactly
// maximumFileBytes still passes.
bool isReadableRegularFile (const struct stat& info)
{
    return S_ISREG (info.st_mode) && info.st_size >= 0 && info.st_size <= PictureCache::maximumFileBytes;
}

FileStamp stampOf (const struct stat& info)
{
    return { static_cast<juce::int64> (info.st_size), static_cast<juce::int64> (info.st_mtim.tv_sec),
             static_cast<juce::int64> (info.st_mtim.tv_nsec) };
}

// The stamp of a path that names a regular file within the size limit.
bool stampRegularFile (const juce::File& file, FileStamp& stamp)
{
    struct stat info {};

    if (file.getFullPathName().isEmpty() || ::stat (file.getFullPathName().toRawUTF8(), &info) != 0
        || ! isReadableRegularFile (info))
        return false;

    stamp = stampOf (info);
    return true;
}

// Whether a data link holds Base64 bytes that PictureDecoder accepts.
bool isDecodablePicture (const juce::String& link)
{
    // The payload is what follows the first comma: "data:image/png;base64,AAAA" gives "AAAA".
    // Blanks and line breaks go first, since wrapped Base64 would not convert.
    juce::MemoryOutputStream bytes;
    juce::String reason;
    return juce::Base64::convertFromBase64 (bytes, link.fromFirstOccurrenceOf (",", false, false)
                                                       .removeCharacters ("\t\n\r "))
           && PictureDecoder::decode (bytes.getData(), bytes.getDataSize(), reason).isValid();
}

// Visits the whole tree and removes an image's link unless it is a data link that decodes. The
// element itself stays, and both spellings of the attribute are checked, since one element may
// carry both.
void dropExternalImageLinks (juce::XmlElement& element)
{
    if (element.hasTagNameIgnoringNamespace ("image"))
    {
        for (const auto* attribute : { "xlink:href", "href" })
        {
            if (! element.hasAttribute (attribute))
                continue;

            const auto link = element.getStringAttribute (attribute).trimStart();

            if (! link.startsWithIgnoreCase ("data:") || ! isDecodablePicture (link))
                element.removeAttribute (attribute);
        }
    }

    for (auto* child : element.getChildIterator())
        dropExternalImageLinks (*child);
}
} // namespace

// The path and the svg flag together form the key, so one file can have two entries. A failed load
// leaves drawable null and image invalid.
struct PictureCache::Entry
{
    juce::String path;
    bool svg = false;
    FileStamp stamp;
    juce::uint64 lastUse = 0;
    std::unique_ptr<juce::Drawable> drawable;
    juce::Image image;
};

PictureCache::PictureCache() = default;
PictureCache::~PictureCache() = default;

// On failure the content is emptied. The reason stays in here, so lookUp logs nothing for a failed
// read.
bool PictureCache::readRegularFile (const juce::File& file, juce::MemoryBlock& content)
{
    juce::String reason;
    auto read = BoundedFile::readBytes (file, maximumFileBytes, reason);
    content = read.has_value() ? std::move (*read) : juce::MemoryBlock();
    return read.has_value();
}

std::unique_ptr<juce::Drawable> PictureCache::parseSvg (const juce::String& svgText, juce::String* reason)
{
    juce::String problem;
    const auto refuse = [&]
    {
        if (reason != nullptr)
            *reason = problem;

        return std::unique_ptr<juce::Drawable>();
    };

    if (svgText.getNumBytesAsUTF8() > static_cast<size_t> (PictureDecoder::maxSvgBytes))
    {
        problem = "is an SVG document of more than " + BoundedFile::describeSize (PictureDecoder::maxSvgBytes)
                  + ", which is not drawn";
        return refuse();
    }

    // Checked on the text, before parsing, because dropExternalImageLinks calls itself once per
    // nesting level of the parsed document.
    if (BoundedFile::nestsXmlTooDeeply (svgText))
    {
        problem = "nests its SVG elements more than " + juce::String (BoundedFile::maxXmlDepth) + " levels deep";
        return refuse();
    }

    auto document = juce::XmlDocument::parse (svgText);

    // Text that is not well-formed XML gives null without setting a reason.
    if (document == nullptr)
        return {};

    if (! PictureDecoder::isSvgWithinCaps (*document, problem))
        return refuse();

    dropExternalImageLinks (*document);
    return juce::Drawable::createFromSVG (*document);
}

PictureCache::Entry* PictureCache::lookUp (const juce::File& file, bool svg)
{
    const auto path = file.getFullPathName();
    const auto found = std::find_if (entries.begin(), entries.end(), [&] (const auto& entry)
                                     { return entry->svg == svg && entry->path == path; });

    FileStamp stamp;

    if (! stampRegularFile (file, stamp))
    {
        // A file that is gone or no longer acceptable loses its entry, and no failure is
        // remembered for it.
        if (found != entries.end())
            entries.erase (found);

        return nullptr;
    }

    if (found != entries.end() && (*found)->stamp == stamp)
    {
        (*found)->lastUse = ++useCount;
        return found->get();
    }

    if (found != entries.end())
        entries.erase (found);

    // A file that cannot be read or decoded is remembered too, so that it is
    // not read again at every paint.
    auto entry = std::make_unique<Entry>();
    entry->path = path;
    entry->svg = svg;
    // The stamp was taken before the read. If the file changes in between, the newer stamp differs
    // at the next call and the file is loaded again.
    entry->stamp = stamp;
    entry->lastUse = ++useCount;

    juce::MemoryBlock content;
    juce::String reason;

    if (readRegularFile (file, content))
    {
        if (svg)
            entry->drawable = parseSvg (juce::String::createStringFromData (content.getData(),
                                                                            static_cast<int> (content.getSize())),
                                        &reason);
        else
            entry->image = PictureDecoder::decode (content.getData(), content.getSize(), reason);
    }

    // A hit returns earlier, so a refused picture is logged once per load and not at every paint.
    if (reason.isNotEmpty() && log)
        log (path + " " + reason);

    // Room is made before the new entry is added. With last uses 7, 3 and 9, the entry with 3
    // goes.
    if (entries.size() >= maximumEntries)
        entries.erase (std::min_element (entries.begin(), entries.end(), [] (const auto& a, const auto& b)
                                         { return a->lastUse < b->lastUse; }));

    entries.push_back (std::move (entry));
    return entries.back().get();
}

// The cache keeps ownership. A later call of either getter may erase the entry, so the pointer
// must not be kept across calls.
const juce::Drawable* PictureCache::getDrawable (const juce::File& svgFile)
{
    const auto* entry = lookUp (svgFile, true);
    return entry != nullptr ? entry->drawable.get() : nullptr;
}

// The returned image shares its pixels by reference count, so it outlives the eviction of its
// entry.
juce::Image PictureCache::getImage (const juce::File& imageFile)
{
    const auto* entry = lookUp (imageFile, false);
    return entry != nullptr ? entry->image : juce::Image();
}
