#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

// Reads the files a document names, which may be links to devices, FIFOs or
// files of any size. Only a regular file (links followed) is opened, the open
// never waits on a FIFO, and nothing larger than the cap is read. A refusal
// comes with a reason that names the file (and the cap, when that is why).
class BoundedFile
{
public:
    BoundedFile() = delete;

    static constexpr juce::int64 textCap = 16 * 1024 * 1024;  // documents, imports and other text files
    static constexpr juce::int64 mediaCap = 64 * 1024 * 1024; // fonts and images

    // The file's text: UTF-8, or UTF-16 with a byte-order mark.
    static std::optional<juce::String> readText (const juce::File& file, juce::int64 cap, juce::String& reason);

    // The file's bytes.
    static std::optional<juce::MemoryBlock> readBytes (const juce::File& file, juce::int64 cap, juce::String& reason);

    // A stream on a regular file (links followed) of any size, opened as
    // readBytes opens it; nothing, with a reason, for anything else.
    static std::unique_ptr<juce::InputStream> openStream (const juce::File& file, juce::String& reason);

    // The full path with every link and "." or ".." step resolved; empty when
    // the file does not exist.
    static juce::String getResolvedPath (const juce::File& file);

    // Whether the file, its links resolved, lies inside the folder, its links
    // resolved. False when either does not exist.
    static bool liesInside (const juce::File& file, const juce::File& folder);

    // Whether the elements of an XML text nest more than maxXmlDepth levels
    // deep. The framework's XML reader recurses once per level, so a deeper
    // text could overflow the stack of the thread that parses it. Comments,
    // CDATA sections, declarations and quoted attribute values are passed
    // over; an element that is never closed counts as open.
    static bool nestsXmlTooDeeply (const juce::String& text);

    static constexpr int maxXmlDepth = 256;

    // "16 MB" for a cap of 16 MiB.
    static juce::String describeSize (juce::int64 bytes);
};
