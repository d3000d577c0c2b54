/*
 * Turns the file and folder names that widgets carry into paths, and reads what they point to
 * within fixed limits. A name is first resolved against the folder of the widget's document, then
 * handed to a bounded reader, and a refusal is logged through the processor under the widget's
 * name. Callers get an empty optional, or an invalid image, when there is nothing to use. Pictures
 * go on from their bytes to the shared store for decoding, and sounds through JUCE's formats.
 * Listings come from the processor's folder listings or straight from the folder.
 */
#include "WidgetFiles.h"

#include "EngineProcessor.h"
#include "PictureDecoder.h"
#include "PictureStore.h"
#include "VorristPluginProcessor.h"
#include "FileUtilities.h"
#include "WidgetData.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;

juce::String describeWidget (const juce::ValueTree& widgetTree)
{
    return "The widget " + W::getStringProp (widgetTree, ids::name);
}

// The common path of the named readers. The callback gets the resolved file and must fill in the
// reason whenever it returns nothing, since that text is what gets logged. An empty name returns
// without a log entry, so a widget that names no file stays quiet.
template <typename Result, typename Read>
std::optional<Result> readFile (const juce::String& name, const juce::ValueTree& widgetTree,
                                EngineProcessor& processor, Read read)
{
    if (name.isEmpty())
        return {};

    const auto widget = describeWidget (widgetTree);
    const auto file = WidgetFiles::resolve (name, widgetTree, processor);

    // resolve gives the empty file here only for a relative name without a folder, as empty names
    // have already returned.
    if (file == juce::File())
    {
        processor.logMessage (widget + " cannot find " + name + ": no document folder is known");
        return {};
    }

    juce::String reason;
    auto result = read (file, reason);

    if (! result.has_value())
        processor.logMessage (widget + " cannot use its file: " + reason);

    return result;
}
} // namespace

// The widget's own document wins over the processor's, but only if its path is absolute.
// getDocument makes the same choice, so the two must stay in step.
juce::File WidgetFiles::getBaseFolder (const juce::ValueTree& widgetTree, const EngineProcessor& processor)
{
    if (const auto document = W::getStringProp (widgetTree, ids::csdfile); juce::File::isAbsolutePath (document))
        return juce::File (document).getParentDirectory();

    return processor.getDocumentFolder();
}

juce::File WidgetFiles::getDocument (const juce::ValueTree& widgetTree, const VorristPluginProcessor& processor)
{
    if (const auto document = W::getStringProp (widgetTree, ids::csdfile); juce::File::isAbsolutePath (document))
        return juce::File (document);

    return processor.getCurrentCsdFile();
}

// With a document "/p/x.csd", "img/a.png" becomes "/p/img/a.png", while an absolute name is taken
// as it is. Nothing checks that the file exists; that shows when it is read.
juce::File WidgetFiles::resolve (const juce::String& name, const juce::ValueTree& widgetTree,
                                 const EngineProcessor& processor)
{
    if (name.isEmpty())
        return {};

    if (juce::File::isAbsolutePath (name))
        return juce::File (name);

    const auto folder = getBaseFolder (widgetTree, processor);

    // Without a folder of its own the name would land in the working folder.
    if (folder == juce::File())
        return {};

    return folder.getChildFile (name);
}

std::optional<juce::String> WidgetFiles::readText (const juce::String& name, const juce::ValueTree& widgetTree,
                                                   EngineProcessor& processor)
{
    return readFile<juce::String> (name, widgetTree, processor, [] (const juce::File& file, juce::String& reason)
                                   { return BoundedFile::readText (file, textCap, reason); });
}

std::optional<juce::MemoryBlock> WidgetFiles::readPicture (const juce::String& name, const juce::ValueTree& widgetTree,
                                                           EngineProcessor& processor)
{
    return readFile<juce::MemoryBlock> (name, widgetTree, processor, [] (const juce::File& file, juce::String& reason)
                                        { return BoundedFile::readBytes (file, pictureCap, reason); });
}

juce::Image WidgetFiles::readImage (const juce::String& name, const juce::ValueTree& widgetTree,
                                    EngineProcessor& processor, PictureStore& store)
{
    // Drawings are the look-and-feels' to draw.
    if (name.endsWithIgnoreCase (".svg"))
        return {};

    // The name is resolved a second time only to give decodeImage the full path for its message.
    if (const auto bytes = readPicture (name, widgetTree, processor))
        return decodeImage (*bytes, resolve (name, widgetTree, processor).getFullPathName(), widgetTree, processor,
                            store);

    return {};
}

// The source only names the picture in the log; the decoding depends on the bytes alone. On
// failure the invalid image is returned as it came from the store.
juce::Image WidgetFiles::decodeImage (const juce::MemoryBlock& bytes, const juce::String& source,
                                      const juce::ValueTree& widgetTree, EngineProcessor& processor, PictureStore& store)
{
    juce::String reason;
    auto image = store.decode (bytes.getData(), bytes.getSize(), reason);

    if (! image.isValid())
        pictureLog (widgetTree, processor) (source + " " + reason);

    return image;
}

std::function<void (const juce::String&)> WidgetFiles::pictureLog (const juce::ValueTree& widgetTree,
                                                                  EngineProcessor& processor)
{
    // The widget's description is copied, so the tree may change or go away, but the processor is
    // held by reference and must outlive the returned function.
    return [widget = describeWidget (widgetTree), &processor] (const juce::String& reason)
    { processor.logMessage (widget + " cannot use its picture: " + reason); };
}

std::optional<WidgetFiles::Sound> WidgetFiles::readSound (const juce::File& file, juce::String& reason, juce::int64 cap)
{
    // Checked once before any format looks at it, so that a refusal says why.
    if (BoundedFile::openStream (file, reason) == nullptr)
        return {};

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto path = file.getFullPathName();

    for (auto* format : formats)
    {
        // This judges by the file's extension. A format that claims the file but cannot parse it
        // is passed over, and the next one gets its turn.
        if (! format->canHandleFile (file))
            continue;

        // Each format needs a fresh stream, because the previous attempt consumed its own.
        auto stream = BoundedFile::openStream (file, reason);

        if (stream == nullptr)
            return {};

        // The format takes over the released stream, and the flag makes it delete the stream if no
        // reader can be made.
        const std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (stream.release(), true));

        if (reader == nullptr)
            continue;

        const auto channels = static_cast<juce::int64> (reader->numChannels);
        const auto length = reader->lengthInSamples;

        // The cap counts samples over all channels. Dividing it instead of multiplying the length
        // avoids overflow: a cap of 1000 with 2 channels admits lengths up to 500. The test for
        // zero channels must come first to protect the division, and the last test keeps the cast
        // to int below exact.
        if (channels <= 0 || length < 0 || length > cap / channels || length > std::numeric_limits<int>::max())
        {
            reason = path + " holds " + juce::String (channels) + " channels of " + juce::String (length)
                     + " samples, more than the " + juce::String (cap) + " samples that are read; not read";
            return {};
        }

        Sound sound;
        sound.sampleRate = reader->sampleRate;
        sound.samples.setSize (static_cast<int> (channels), static_cast<int> (length));
        // setSize does not clear new memory, so this makes the samples silent before the reader
        // fills them.
        sound.samples.clear();

        if (! reader->read (&sound.samples, 0, static_cast<int> (length), 0, true, true))
        {
            reason = path + " cannot be read as " + format->getFormatName();
            return {};
        }

        // A caller that passes in used text gets it back empty on success.
        reason.clear();
        return sound;
    }

    // Reached when no format claims the extension, or when those that do cannot make a reader.
    reason = path + " is not a sound file in a format that can be read (WAV, AIFF, FLAC, Ogg Vorbis)";
    return {};
}

// Failures found by the other overload come back as its reason and are logged by readFile. The cap
// is the default one.
std::optional<WidgetFiles::Sound> WidgetFiles::readSound (const juce::String& name, const juce::ValueTree& widgetTree,
                                                          EngineProcessor& processor)
{
    return readFile<Sound> (name, widgetTree, processor, [] (const juce::File& file, juce::String& reason)
                            { return readSound (file, reason); });
}

juce::File WidgetFiles::resolveFolder (const juce::String& folderText, const juce::ValueTree& widgetTree,
                                       const EngineProcessor& processor)
{
    const auto expanded = FileUtilities::expandDirectoryMacro (folderText);
    // An empty text means the base folder itself; resolve alone would turn it into the empty file.
    return expanded.isEmpty() ? getBaseFolder (widgetTree, processor) : resolve (expanded, widgetTree, processor);
}

juce::Array<juce::File> WidgetFiles::listFolder (const juce::File& folder, const juce::String& patterns, bool* full,
                                                 bool* readLimit)
{
    return FolderListings::read (folder, patterns, full, readLimit);
}

juce::Array<juce::File> WidgetFiles::listFolder (const juce::File& folder, const juce::String& patterns,
                                                 const juce::ValueTree& widgetTree, EngineProcessor& processor,
                                                 bool reuse)
{
    auto listing = processor.getFolderListings().list (folder, patterns, reuse);

    // A cut list is still returned, and the log says which limit ended it: the number of entries
    // listed or the number read from the folder.
    if (listing.cut == FolderListings::Listing::Cut::listFull)
        processor.logMessage (describeWidget (widgetTree) + " lists " + juce::String (listing.entries.size())
                              + " entries of " + folder.getFullPathName()
                              + " and reads the folder no further: a list holds at most " + juce::String (maxListedItems));
    else if (listing.cut == FolderListings::Listing::Cut::readLimit)
        processor.logMessage (describeWidget (widgetTree) + " lists the " + juce::String (listing.entries.size())
                              + " entries of " + folder.getFullPathName() + " found among the first "
                              + juce::String (maxReadEntries) + " it holds: a folder is read no further");

    // A member of a local is not moved by a plain return, so this avoids copying the array. It
    // comes after the messages, which still need its size.
    return std::move (listing.entries);
}

std::optional<juce::String> WidgetFiles::readItemLines (const juce::String& name, const juce::ValueTree& widgetTree,
                                                        EngineProcessor& processor)
{
    auto text = readText (name, widgetTree, processor);

    if (! text.has_value())
        return text;

    // Line breaks as addLines takes them: "\n", "\r\n" or "\r".
    int lines = 0;
    // Marks the end of the last line that fits. It is moved once, when the count reaches the
    // limit, while counting goes on so that the message can give the total.
    auto cut = text->getCharPointer();

    for (auto p = text->getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        // Takes a "\r\n" pair as one break; otherwise it would count as two lines.
        if (c == '\r' && *p == '\n')
            ++p;

        // The end of the text closes a last line that has no break, and a final break adds no
        // empty line: "a\r\nb" and "a\r\nb\r\n" both count 2. Empty text counts 0.
        if (c == '\r' || c == '\n' || p.isEmpty())
            if (++lines == maxListedItems)
                cut = p;
    }

    // Exactly the limit is left whole. Beyond it, the text is cut after the break of the last line
    // that fits, and the shorter string is built in full before it replaces the one its pointers
    // refer to.
    if (lines > maxListedItems)
    {
        processor.logMessage (describeWidget (widgetTree) + " lists the first " + juce::String (maxListedItems)
                              + " of the " + juce::String (lines) + " lines of " + name
                              + ": a list holds at most " + juce::String (maxListedItems));
        *text = juce::String (text->getCharPointer(), cut);
    }

    return text;
}
