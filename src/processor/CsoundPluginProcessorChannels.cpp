// Initial channel values, reserved channels and the first control periods.

#include "CsoundPluginProcessor.h"

#include "VorristUtilities.h"
#include "VorristWidgetData.h"

#include <sys/stat.h>

#include <array>
#include <cmath>
#include <ctime>
#include <optional>

namespace
{
namespace ids = VorristIdentifierIds;
namespace types = VorristWidgetTypes;

// A form asking for more extra control periods than this is taken as a
// mistake: they run on the loading thread before the plug-in can answer.
constexpr int maxPreCycles = 1 << 16;

juce::String getText (const juce::ValueTree& widget, const juce::Identifier& name)
{
    return VorristWidgetData::getStringProp (widget, name);
}

juce::int64 getInodeNumber (const juce::File& folder)
{
    struct stat status {};

    // Zero stands for "no number": it is returned for an empty path and for a folder that stat
    // cannot read.
    if (folder.getFullPathName().isEmpty() || stat (folder.getFullPathName().toRawUTF8(), &status) != 0)
        return 0;

    return static_cast<juce::int64> (status.st_ino);
}

// The C library's calendar text of a time (which ends in a newline), taken
// with the reentrant call.
juce::String getCalendarText (std::time_t time)
{
    // ctime_r needs room for at least 26 characters.
    char text[64] = {};

    if (ctime_r (&time, text) == nullptr)
        return {};

    return juce::String::fromUTF8 (text);
}

// The reserved channels that name the user's folders, and where those are.
// They come from the user database and the desktop's folder settings file.
std::array<std::pair<const char*, juce::String>, 5> getUserFolderChannels()
{
    const auto pathOf = [] (juce::File::SpecialLocationType type)
    {
        return juce::File::getSpecialLocation (type).getFullPathName();
    };

    // The names are string literals, so the bare pointers stay valid after the array is returned;
    // the paths are owned by the array.
    return { { { "USER_HOME_DIRECTORY", VorristUtilities::getRealUserHomeDirectory().getFullPathName() },
               { "USER_DESKTOP_DIRECTORY", pathOf (juce::File::userDesktopDirectory) },
               { "USER_MUSIC_DIRECTORY", pathOf (juce::File::userMusicDirectory) },
               { "USER_APPLICATION_DATA_DIRECTORY", pathOf (juce::File::userApplicationDataDirectory) },
               { "USER_DOCUMENTS_DIRECTORY", pathOf (juce::File::userDocumentsDirectory) } } };
}

// The text a string-channel combo box or list box starts with, or nothing
// when its channel keeps the value it already has.
std::optional<juce::String> getListWidgetText (const juce::ValueTree& widget, const juce::File& documentFolder)
{
    const auto value = getText (widget, ids::value);
    const auto fileType = getText (widget, ids::filetype);

    // For presets and snapshots the value is passed on as it stands, even when empty, without
    // looking at the folder or the item list.
    if (fileType.contains ("preset") || fileType.contains ("snaps"))
        return value;

    const auto directory = getText (widget, ids::currentdir);

    if (directory.isNotEmpty())
    {
        // The file listed under the value's name, else the first listed file.
        juce::Array<juce::File> files;
        // Names and files are parallel lists: the position found in one selects the entry in the
        // other.
        juce::StringArray names;
        int count = 0;
        VorristUtilities::searchDirectoryForFiles (directory, fileType.isEmpty() ? "*" : fileType, files, names, count,
                                                   documentFolder);

        // An empty text, unlike nullopt, is written to the channel and so replaces what it held.
        if (files.isEmpty())
            return juce::String();

        // indexOf gives -1 for an unlisted name, which jmax turns into 0. With names a, b, c the
        // value "b" selects index 1, and "x" falls back to index 0.
        const auto index = juce::jmax (0, names.indexOf (value));
        return files[index].getFullPathName().replaceCharacter ('\\', '/');
    }

    const auto items = VorristWidgetData::getProperty (widget, ids::text);

    if (const auto* array = items.getArray())
    {
        // With items "a" and "b", the value "b" leaves the channel alone, while "z" matches
        // nothing and the first item, "a", is returned.
        for (const auto& item : *array)
            if (item.toString() == value)
                return std::nullopt;

        if (! array->isEmpty())
            return array->getReference (0).toString();
    }

    return std::nullopt;
}
} // namespace

// Expects setupAndCompileCsound to have succeeded; otherwise it logs the reason and returns with
// firstChannelInit unchanged. Channels are written before the first control periods run, so the
// orchestra already finds the widgets' values, folders and transport in them.
void CsoundPluginProcessor::initAllCsoundChannels (juce::ValueTree tree)
{
    // Read before the lock is taken: files, the user database and the host.
    const auto userFolders = getUserFolderChannels();
    const auto homeFolderId = static_cast<double> (getInodeNumber (juce::File::getSpecialLocation (juce::File::userHomeDirectory)));
    juce::AudioPlayHead::CurrentPositionInfo position;
    const auto hasPosition = readPlayHead (position);

    // Held to the end, control periods included, so that setupAndCompileCsound cannot replace the
    // engine halfway through.
    const juce::ScopedLock lock (getCallbackLock());

    logMessage ("initAllCsoundChannels (ValueTree vorristData) ...");

    if (csound == nullptr)
    {
        logMessage ("csound not initialized");
        return;
    }

    // The result stays at -1 for a new engine until a compile runs, so a document without a Csound
    // section also stops here.
    if (csCompileResult != 0)
    {
        logMessage ("csound not compiled");
        return;
    }

    const auto setControl = [this] (const juce::String& name, double value)
    {
        csound->SetControlChannel (name.toRawUTF8(), value);
    };

    // Numbers are read as single precision, as the widgets hold them.
    for (const auto& widget : tree)
    {
        const auto type = getText (widget, ids::type);

        if (type == types::form)
        {
            const auto latency = VorristWidgetData::getNumProp (widget, ids::latency);
            // Converting a float outside the range of int is undefined in C++. NaN and infinities
            // therefore become 0, and the rest is clamped: 1e12 gives 1000000000.
            preferredLatency = std::isfinite (latency) ? static_cast<int> (juce::jlimit (-1.0e9f, 1.0e9f, latency)) : 0;
            setControl ("SCREEN_WIDTH", VorristWidgetData::getNumProp (widget, ids::width));
            setControl ("SCREEN_HEIGHT", VorristWidgetData::getNumProp (widget, ids::height));
        }

        // Only the exact text "string" selects the text branch; a widget without a channel type is
        // treated as numeric.
        if (getText (widget, ids::channeltype) != "string")
        {
            if (type == types::xypad)
            {
                setControl (getText (widget, ids::xchannel), VorristWidgetData::getNumProp (widget, ids::valuex));
                setControl (getText (widget, ids::ychannel), VorristWidgetData::getNumProp (widget, ids::valuey));
            }
            else if (type == types::hrange || type == types::vrange)
            {
                const auto channels = VorristWidgetData::getProperty (widget, ids::channel);

                // A range widget needs exactly two channel names, the first for the minimum and
                // the second for the maximum; with any other number neither is written.
                if (const auto* names = channels.getArray(); names != nullptr && names->size() == 2)
                {
                    setControl (names->getReference (0).toString(), VorristWidgetData::getNumProp (widget, ids::minvalue));
                    setControl (names->getReference (1).toString(), VorristWidgetData::getNumProp (widget, ids::maxvalue));
                }
            }
            else if (type != types::cvoutput && type != types::cvinput)
            {
                const auto value = VorristWidgetData::getNumProp (widget, ids::value);
                setControl (getText (widget, ids::channel), value);

                // Records the slider's starting value as its default on the first initialisation
                // only, so a later reload does not overwrite it. A ValueTree is a handle to shared
                // data, so this changes the caller's tree although the loop variable is const.
                if (firstChannelInit && (type == types::rslider || type == types::vslider || type == types::hslider))
                    VorristWidgetData::setNumProp (widget, ids::defaultValue, value);
            }
        }
        else
        {
            const auto channel = getText (widget, ids::channel);

            if (type == types::filebutton)
            {
                const auto mode = getText (widget, ids::mode);

                if (mode == "file" || mode == "save" || mode == "directory")
                    setStringChannel (channel.toRawUTF8(), getText (widget, ids::file));
            }
            else if (type == types::combobox || type == types::listbox)
            {
                // Tests whether a text was returned, not whether it is empty: nullopt leaves the
                // channel alone, an empty text is written.
                if (const auto text = getListWidgetText (widget, csdFolder))
                    setStringChannel (channel.toRawUTF8(), *text);
            }
            else if (type == types::texteditor)
            {
                setStringChannel (channel.toRawUTF8(), getText (widget, ids::text));
            }
        }
    }

    // The engine's globals were created with it; they now share this tree.
    if (engineWidgetTree != tree)
        engineWidgetTree = tree;

    setStringChannel ("CSD_PATH", csdFolder.getFullPathName());

    for (const auto& [name, path] : userFolders)
        setStringChannel (name, path);

    setStringChannel (ids::lastFileDropped.toRawUTF8(), {});

    // This is the engine's control period in samples, not the length of the host's block. It is 32
    // when the header sets no ksmps and the form does not ask for latency -1.
    setControl ("HOST_BUFFER_SIZE", csoundKsmps);
    setControl ("HOME_FOLDER_UID", homeFolderId);

    // The clock is read once, so that both channels describe the same moment.
    const auto now = std::time (nullptr);
    setControl ("SECONDS_SINCE_EPOCH", static_cast<double> (now));
    setStringChannel ("CURRENT_DATE_TIME", getCalendarText (now) + "\n");

   #if JUCE_LINUX || JUCE_BSD
    setControl ("LINUX", 1.0);
    setControl ("Linux", 1.0);
   #elif JUCE_MAC
    setControl ("MAC", 1.0);
    setControl ("Macos", 1.0);
    setControl ("MACOS", 1.0);
   #elif JUCE_WINDOWS
    setControl ("Windows", 1.0);
    setControl ("WINDOWS", 1.0);
   #endif

    setControl ("IS_A_PLUGIN", 1.0);

    // Without a position from the host, hostInfo and the transport channels keep what they had.
    if (hasPosition)
    {
        hostInfo = position;
        writeTransportChannels (hostInfo);
    }

    // A copy is limited, so preCycleCount keeps the number that was asked for. A request for
    // 100000 runs with 65536.
    auto extraPeriods = preCycleCount;

    if (extraPeriods > maxPreCycles)
    {
        logMessage ("preCycles(" + juce::String (extraPeriods) + ") is more than " + juce::String (maxPreCycles)
                    + "; running " + juce::String (maxPreCycles));
        extraPeriods = maxPreCycles;
    }

    // The bound is inclusive because the count means extra periods: 0 runs one period and 3 runs
    // four. A nonzero return, which means the end of the score or an error, stops the loop and is
    // kept in performanceFailed.
    for (int period = 0; period <= extraPeriods && ! performanceFailed; ++period)
        performanceFailed = csound->PerformKsmps() != 0;

    // Cleared after the periods, so the mouse buttons start as released whatever the orchestra
    // wrote to these channels while it ran.
    setControl (ids::mousedownleft, 0.0);
    setControl (ids::mousedownright, 0.0);
    setControl (ids::mousedownlmiddle, 0.0);

    logMessage ("initAllCsoundChannels (ValueTree vorristData) - done");
    firstChannelInit = false;
}

void CsoundPluginProcessor::setStringChannel (const char* name, const juce::String& text)
{
    // Needs an engine: callers check csound under the callback lock first. The cast is there
    // because Csound's function takes a non-const pointer.
    csoundSetStringChannel (csound->GetCsound(), name, const_cast<char*> (text.toRawUTF8()));
}

// The answer can be out of date once the lock is released, so code that goes on to use the engine
// must test it under its own lock, as writeWidgetChannel does.
bool CsoundPluginProcessor::hasEngine() const
{
    const juce::ScopedLock lock (getCallbackLock());
    return csound != nullptr;
}

bool CsoundPluginProcessor::isDocumentCompiled() const
{
    const juce::ScopedLock lock (getCallbackLock());
    return csound != nullptr && csCompileResult == 0;
}

bool CsoundPluginProcessor::hasPerformanceFailed() const
{
    const juce::ScopedLock lock (getCallbackLock());
    // Set when a control period returns nonzero and cleared by the next successful compile.
    return performanceFailed;
}

// Returns whether the value was written. With compiledOnly false, it also reaches an engine whose
// document has not compiled, as long as the engine exists.
bool CsoundPluginProcessor::writeWidgetChannel (const juce::String& name, double value, bool compiledOnly)
{
    const juce::ScopedLock lock (getCallbackLock());

    if (name.isEmpty() || csound == nullptr || (compiledOnly && csCompileResult != 0))
        return false;

    csound->SetControlChannel (name.toRawUTF8(), value);
    return true;
}

bool CsoundPluginProcessor::writeWidgetStringChannel (const juce::String& name, const juce::String& text, bool compiledOnly)
{
    // One lock covers both the check and the write; released in between, the engine could be
    // replaced before the text reaches it.
    const juce::ScopedLock lock (getCallbackLock());

    if (name.isEmpty() || csound == nullptr || (compiledOnly && csCompileResult != 0))
        return false;

    setStringChannel (name.toRawUTF8(), text);
    return true;
}

juce::File CsoundPluginProcessor::getDocumentFolder() const
{
    const juce::ScopedLock lock (getCallbackLock());

    // csdFolder is filled in by setupAndCompileCsound, so before the first compile the folder
    // comes from the document given to the constructor. With neither path set, the result is an
    // empty File.
    if (csdFolder.getFullPathName().isNotEmpty())
        return csdFolder;

    return csdFile.getFullPathName().isNotEmpty() ? csdFile.getParentDirectory() : juce::File();
}
