/*
 * Turns the file names and folder texts held by a widget's tree into files, and reads those files
 * as text, raw bytes or sound samples. The reads that take a name go through one shared template,
 * which resolves the name, runs the reader it was given and logs the reason when that yields
 * nothing, so the caller only tests an empty optional. Relative names are taken from the folder of
 * the document named in the tree, or else from the processor's. Folder listing stands apart: it
 * takes a folder already resolved and logs nothing.
 */
#include "WidgetFiles.h"

#include "CsoundPluginProcessor.h"
#include "VorristPluginProcessor.h"
#include "VorristUtilities.h"
#include "VorristWidgetData.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
namespace ids = VorristIdentifierIds;
using W = VorristWidgetData;

// The reader gets the resolved file and a string in which to leave its reason for refusing. An
// empty name returns before anything is logged, so a widget that names no file stays quiet.
template <typename Result, typename Read>
std::optional<Result> readFile (const juce::String& name, const juce::ValueTree& widgetTree,
                                CsoundPluginProcessor& processor, Read read)
{
    if (name.isEmpty())
        return {};

    const auto widget = "The widget " + W::getStringProp (widgetTree, ids::name);
    const auto file = WidgetFiles::resolve (name, widgetTree, processor);

    // The name is not empty here, so an empty file means that it was relative and no folder was
    // there to complete it.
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

juce::File WidgetFiles::getBaseFolder (const juce::ValueTree& widgetTree, const CsoundPluginProcessor& processor)
{
    // A document path that is not absolute is passed over, because a juce::File must be built from
    // an absolute path.
    if (const auto document = W::getStringProp (widgetTree, ids::csdfile); juce::File::isAbsolutePath (document))
        return juce::File (document).getParentDirectory();

    return processor.getDocumentFolder();
}

juce::File WidgetFiles::getDocument (const juce::ValueTree& widgetTree, const VorristPluginProcessor& processor)
{
    if (const auto document = W::getStringProp (widgetTree, ids::csdfile); juce::File::isAbsolutePath (document))
        return juce::File (document);

    return processor.currentCsdFile;
}

juce::File WidgetFiles::resolve (const juce::String& name, const juce::ValueTree& widgetTree,
                                 const CsoundPluginProcessor& processor)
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
                                                   CsoundPluginProcessor& processor)
{
    return readFile<juce::String> (name, widgetTree, processor, [] (const juce::File& file, juce::String& reason)
                                   { return BoundedFile::readText (file, textCap, reason); });
}

std::optional<juce::MemoryBlock> WidgetFiles::readPicture (const juce::String& name, const juce::ValueTree& widgetTree,
                                                           CsoundPluginProcessor& processor)
{
    return readFile<juce::MemoryBlock> (name, widgetTree, processor, [] (const juce::File& file, juce::String& reason)
                                        { return BoundedFile::readBytes (file, pictureCap, reason); });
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
        // This goes by the file's extension, so the contents are first examined when the reader is
        // created below.
        if (! format->canHandleFile (file))
            continue;

        // Each format gets a fresh stream, since a failed attempt consumes the one it was given.
        auto stream = BoundedFile::openStream (file, reason);

        if (stream == nullptr)
            return {};

        // The reader takes over the released stream; the true has the format delete it when no
        // reader can be made.
        const std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (stream.release(), true));

        if (reader == nullptr)
            continue;

        const auto channels = static_cast<juce::int64> (reader->numChannels);
        const auto length = reader->lengthInSamples;

        // The cap counts samples over all channels. Dividing it avoids an overflow of length times
        // channels: with a cap of 1000 and 2 channels, a length of 500 passes and 501 is refused.
        // Zero channels are caught before the division, and the last test keeps the casts to int
        // below exact.
        if (channels <= 0 || length < 0 || length > cap / channels || length > std::numeric_limits<int>::max())
        {
            reason = path + " holds " + juce::String (channels) + " channels of " + juce::String (length)
                     + " samples, more than the " + juce::String (cap) + " samples that are read; not read";
            return {};
        }

        Sound sound;
        sound.sampleRate = reader->sampleRate;
        sound.samples.setSize (static_cast<int> (channels), static_cast<int> (length));
        sound.samples.clear();

        if (! reader->read (&sound.samples, 0, static_cast<int> (length), 0, true, true))
        {
            reason = path + " cannot be read as " + format->getFormatName();
            return {};
        }

        // A successful read leaves no reason behind, even if the caller's string held one before.
        reason.clear();
        return sound;
    }

    // Reached when no format accepts the extension, or when those that do cannot make a reader
    // from the contents.
    reason = path + " is not a sound file in a format that can be read (WAV, AIFF, FLAC, Ogg Vorbis)";
    return {};
}

std::optional<WidgetFiles::Sound> WidgetFiles::readSound (const juce::String& name, const juce::ValueTree& widgetTree,
                                                          CsoundPluginProcessor& processor)
{
    // Without a third argument the overload for a file applies its default cap.
    return readFile<Sound> (name, widgetTree, processor, [] (const juce::File& file, juce::String& reason)
                            { return readSound (file, reason); });
}

juce::File WidgetFiles::resolveFolder (const juce::String& folderText, const juce::ValueTree& widgetTree,
                                       const CsoundPluginProcessor& processor)
{
    // An empty text stands for the document's folder itself; resolve would turn it into no file at
    // all.
    const auto expanded = VorristUtilities::expandDirectoryMacro (folderText);
    return expanded.isEmpty() ? getBaseFolder (widgetTree, processor) : resolve (expanded, widgetTree, processor);
}

juce::Array<juce::File> WidgetFiles::listFolder (const juce::File& folder, const juce::String& patterns)
{
    juce::StringArray wildcards;
    // Patterns are split at semicolons and commas: "*.wav; *.aif," gives "*.wav" and "*.aif" once
    // blanks and empty pieces are gone.
    wildcards.addTokens (patterns, ";,", {});
    wildcards.trim();
    wildcards.removeEmptyStrings();

    if (wildcards.isEmpty())
        wildcards.add ("*");

    juce::Array<juce::File> entries;

    if (folder == juce::File() || ! folder.isDirectory())
        return entries;

    // Subfolders are listed as entries but not entered.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
    {
        const auto name = entry.getFile().getFileName();

        for (const auto& wildcard : wildcards)
        {
            if (name.matchesWildcard (wildcard, true))
            {
                entries.add (entry.getFile());
                // One match is enough; going on would add an entry twice when two patterns fit it.
                break;
            }
        }
    }

    struct ByPathIgnoringCase
    {
        static int compareElements (const juce::File& a, const juce::File& b)
        {
            // Paths that differ only in case keep a fixed order too.
            const auto caseless = a.getFullPathName().compareIgnoreCase (b.getFullPathName());
            return caseless != 0 ? caseless : a.getFullPathName().compare (b.getFullPathName());
        }
    } order;

    // The file system gives entries in no dependable order, so sorting keeps positions in the list
    // the same from one listing to the next.
    entries.sort (order);
    return entries;
}
