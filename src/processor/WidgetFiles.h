#pragma once

#include "BoundedFile.h"
#include "FolderListings.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <optional>

class EngineProcessor;
class PictureStore;
class VorristPluginProcessor;

namespace juce
{
class Image;
}

// The one entry point through which widgets find and read the files their
// lines name: a text box's or text editor's `file`, pictures, the folders of
// file lists. Every widget resolves and reads them alike:
// - A full path stands as it is. Any other name resolves in the folder of
//   the widget's document (`csdfile`), else in the processor's document
//   folder; never in the working folder, which every instance in the host
//   shares.
// - Only regular files are read (links followed): a FIFO, a device or a
//   folder is refused at once, and so is a file above the cap (16 MB of
//   text, 64 MB of picture, 64 M samples of sound). Each refusal goes to the processor's log,
//   naming the widget; the widget then shows what it shows without the file.
//
// Tree callbacks can arrive while the processor's callback lock is held: a
// widget reads files when it is built, or after the change that asks for a
// file has been handled (a timer or an AsyncUpdater), never inside the
// callback itself. Message thread only.
class WidgetFiles
{
public:
    WidgetFiles() = delete;

    static constexpr juce::int64 textCap = BoundedFile::textCap;
    static constexpr juce::int64 pictureCap = BoundedFile::mediaCap;
    static constexpr juce::int64 soundCap = 64 * 1024 * 1024; // samples, all channels together

    // A sound file's samples, every channel, as 32-bit floats, and the
    // file's own sample rate.
    struct Sound
    {
        juce::AudioBuffer<float> samples;
        double sampleRate = 0.0;
    };

    // Where the widget's relative names resolve.
    static juce::File getBaseFolder (const juce::ValueTree& widgetTree, const EngineProcessor& processor);

    // The widget's document (`csdfile` when a full path, else the
    // processor's); an invalid File when neither is known.
    static juce::File getDocument (const juce::ValueTree& widgetTree, const VorristPluginProcessor& processor);

    // The file a name stands for; an invalid File for the empty name.
    static juce::File resolve (const juce::String& name, const juce::ValueTree& widgetTree,
                               const EngineProcessor& processor);

    // The folder a folder property (`currentDir`) names, folder macros
    // expanded: the base folder for the empty text, a relative path below it.
    static juce::File resolveFolder (const juce::String& folderText, const juce::ValueTree& widgetTree,
                                     const EngineProcessor& processor);

    // The most entries or lines a list of files or items holds, and the most
    // entries of one folder read for it (FolderListings).
    static constexpr int maxListedItems = FolderListings::maxListedItems;
    static constexpr int maxReadEntries = FolderListings::maxReadEntries;

    // The entries of a folder that match the patterns (FolderListings::read).
    static juce::Array<juce::File> listFolder (const juce::File& folder, const juce::String& patterns,
                                               bool* full = nullptr, bool* readLimit = nullptr);

    // listFolder for a widget, through the processor's FolderListings (a
    // kept listing when reuse is true); a list that was cut is logged,
    // naming the widget.
    static juce::Array<juce::File> listFolder (const juce::File& folder, const juce::String& patterns,
                                               const juce::ValueTree& widgetTree, EngineProcessor& processor,
                                               bool reuse = true);

    // readText of a file of items, one per line, cut after maxListedItems
    // lines; a cut is logged, naming the widget.
    static std::optional<juce::String> readItemLines (const juce::String& name, const juce::ValueTree& widgetTree,
                                                      EngineProcessor& processor);

    // The text (UTF-8, or UTF-16 with a byte-order mark) or the bytes of the
    // file a name stands for. Nothing for the empty name (nothing logged) or
    // a refused file (logged).
    static std::optional<juce::String> readText (const juce::String& name, const juce::ValueTree& widgetTree,
                                                 EngineProcessor& processor);
    static std::optional<juce::MemoryBlock> readPicture (const juce::String& name, const juce::ValueTree& widgetTree,
                                                         EngineProcessor& processor);

    // The picture (PNG, JPEG, GIF) of the file a name stands for, or of bytes
    // from elsewhere that `source` names, decoded by the editor's store as
    // PictureDecoder allows. A null image for the empty name or an SVG file
    // (a drawing, which the look-and-feels draw), or a refused file or
    // picture (logged).
    static juce::Image readImage (const juce::String& name, const juce::ValueTree& widgetTree,
                                  EngineProcessor& processor, PictureStore& store);
    static juce::Image decodeImage (const juce::MemoryBlock& bytes, const juce::String& source,
                                    const juce::ValueTree& widgetTree, EngineProcessor& processor, PictureStore& store);

    // What a widget's picture cache logs: the refusal, naming the widget.
    static std::function<void (const juce::String&)> pictureLog (const juce::ValueTree& widgetTree,
                                                                 EngineProcessor& processor);

    // The sound of a file in one of the basic formats (WAV, AIFF, FLAC,
    // Ogg Vorbis): the first format that claims the file's name and reads
    // it. Refused, with a reason: anything readBytes refuses but size, a
    // file no format reads, and more than cap samples (channels x length)
    // as its header declares them, found before anything is allocated.
    static std::optional<Sound> readSound (const juce::File& file, juce::String& reason, juce::int64 cap = soundCap);
    static std::optional<Sound> readSound (const juce::String& name, const juce::ValueTree& widgetTree,
                                           EngineProcessor& processor);
};
