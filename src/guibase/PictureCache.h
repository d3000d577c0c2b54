#pragma once

#include "BoundedFile.h"
#include "PictureStore.h"
#include "SvgDashes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

// Pictures that the look-and-feels draw from files: SVG documents turned into
// drawables and bitmaps decoded into images. A file is read only when it is a
// regular file of at most maximumFileBytes (never a FIFO, device or folder,
// which could block the message thread), and read and decoded once for each
// path, modification time and size. Pictures are decoded as PictureDecoder
// allows, through the editor's PictureStore when one is given (each picture
// once for the whole editor, within its budget), else through a store of
// the cache's own; a refused one goes to `log` once. Each look-and-feel owns
// one cache, used on the message thread only.
class PictureCache
{
public:
    static constexpr juce::int64 maximumFileBytes = BoundedFile::mediaCap;
    static constexpr size_t maximumEntries = 32;

    PictureCache();
    ~PictureCache();

    // Where the reasons for refused pictures go, naming the file; nowhere
    // when empty.
    std::function<void (const juce::String&)> log;

    // The store that decodes pictures; the cache's own when null. It must
    // outlive the cache's use of it.
    PictureStore* store = nullptr;

    // Both of the above at once.
    void attach (std::function<void (const juce::String&)> logTo, PictureStore* storeToUse);

    PictureStore& getStore();

    // The drawable of an SVG file drawn so (SvgDashes::Drawing); null when
    // the file cannot be read, is not XML, has no svg document element or is
    // above the SVG caps. A file drawn larger than it was read for is read
    // again. Valid until the next call.
    const juce::Drawable* getDrawable (const juce::File& svgFile, SvgDashes::Drawing drawing = {});

    // The decoded bitmap (PNG, JPEG, GIF); a null image when the file cannot
    // be read or decoded.
    juce::Image getImage (const juce::File& imageFile);

    // The whole content of a regular file no larger than maximumFileBytes;
    // false for anything else.
    static bool readRegularFile (const juce::File& file, juce::MemoryBlock& content);

    // An SVG drawable from document text, for a picture drawn so. Links of
    // <image> elements to outside files are dropped: only pictures embedded
    // as data are drawn, decoded by the store (a store of its own when none
    // is given), each distinct picture once however many <use> elements show
    // it; the reason of each embedded picture that is refused, and of each
    // dashed stroke drawn solid (SvgDashes), goes to pictureRefusals. What
    // reading and drawing it takes is counted by the store's SvgBudget for
    // as long as the drawable lives. Null, with the reason when one is asked
    // for, for text nested more deeply than BoundedFile::maxXmlDepth, beyond
    // the SVG caps (PictureDecoder) or beyond what the store's pictures may
    // take together.
    static std::unique_ptr<juce::Drawable> parseSvg (const juce::String& svgText, juce::String* reason = nullptr,
                                                     PictureStore* store = nullptr,
                                                     juce::StringArray* pictureRefusals = nullptr,
                                                     SvgDashes::Drawing drawing = {});

private:
    struct Entry;
    Entry* lookUp (const juce::File& file, bool svg, SvgDashes::Drawing drawing = {});

    std::vector<std::unique_ptr<Entry>> entries;
    juce::uint64 useCount = 0;
    std::unique_ptr<PictureStore> ownStore;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PictureCache)
};
