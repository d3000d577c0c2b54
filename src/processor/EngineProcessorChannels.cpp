// Initial channel values, reserved channels and the first control periods.

#include "CsoundEngineCalls.h"
#include "CsoundEngineSlot.h"
#include "TextListItems.h"
#include "WidgetFiles.h"

#include "FileUtilities.h"
#include "WidgetData.h"
#include "WidgetValueSlots.h"

#include <sys/stat.h>

#include <array>
#include <cmath>
#include <ctime>
#include <optional>
#include <utility>

namespace
{
namespace ids = VorristIdentifierIds;
namespace types = VorristWidgetTypes;

// A form asking for more extra control periods than this is taken as a
// mistake: they run on the loading thread before the plug-in can answer.
constexpr int maxPreCycles = 1 << 16;

juce::String getText (const juce::ValueTree& widget, const juce::Identifier& name)
{
    return WidgetData::getStringProp (widget, name);
}

juce::int64 getInodeNumber (const juce::File& folder)
{
    struct stat status {};

    if (folder.getFullPathName().isEmpty() || stat (folder.getFullPathName().toRawUTF8(), &status) != 0)
        return 0;

    return static_cast<juce::int64> (status.st_ino);
}

// The C library's calendar text of a time (which ends in a newline), taken
// with the reentrant call.
juce::String getCalendarText (std::time_t time)
{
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

    return { { { "USER_HOME_DIRECTORY", FileUtilities::getRealUserHomeDirectory().getFullPathName() },
               { "USER_DESKTOP_DIRECTORY", pathOf (juce::File::userDesktopDirectory) },
               { "USER_MUSIC_DIRECTORY", pathOf (juce::File::userMusicDirectory) },
               { "USER_APPLICATION_DATA_DIRECTORY", pathOf (juce::File::userApplicationDataDirectory) },
               { "USER_DOCUMENTS_DIRECTORY", pathOf (juce::File::userDocumentsDirectory) } } };
}

} // namespace

void EngineProcessor::initAllCsoundChannels (juce::ValueTree tree)
{
    // The running engine's channels: no engine is swapped in meanwhile.
    const CsoundEngineCalls::ScopedFloatingPointMode floatingPointMode;
    const juce::ScopedLock build (engineBuildLock);

    logMessage ("initAllCsoundChannels (ValueTree vorristData) ...");

    auto& running = *runningEngine;

    if (running.csound == nullptr)
    {
        logMessage ("csound not initialized");
        return;
    }

    if (running.csCompileResult != 0)
    {
        logMessage ("csound not compiled");
        return;
    }

    // Read before the lock is taken: files, the user database and the clock.
    auto plan = planChannels (tree, running.csdFolder, running.csoundKsmps, true);

    {
        // The engine runs control periods: block processing waits for them.
        const juce::ScopedLock lock (getCallbackLock());
        writeChannels (running, plan);
        commitChannels (plan, tree);
    }

    logNotices (plan.notices);
    logMessage ("initAllCsoundChannels (ValueTree vorristData) - done");
}

EngineProcessor::ChannelPlan EngineProcessor::planChannels (const juce::ValueTree& tree,
                                                                      const juce::File& documentFolder, int ksmps,
                                                                      bool treeIsShared)
{
    ChannelPlan plan;

    const auto addNumber = [&plan] (const juce::String& name, double value)
    {
        ChannelPlan::Write write;
        write.name = name;
        write.number = value;
        plan.writes.push_back (std::move (write));
    };

    const auto addText = [&plan] (const juce::String& name, const juce::String& text)
    {
        ChannelPlan::Write write;
        write.name = name;
        write.isText = true;
        write.text = text;
        plan.writes.push_back (std::move (write));
    };

    // Numbers are read as single precision, as the widgets hold them.
    const auto readWidget = [&] (const juce::ValueTree& widget)
    {
        const auto type = getText (widget, ids::type);

        if (type == types::form)
        {
            const auto latency = WidgetData::getNumProp (widget, ids::latency);
            plan.formLatency = std::isfinite (latency) ? static_cast<int> (juce::jlimit (-1.0e9f, 1.0e9f, latency)) : 0;
            addNumber ("SCREEN_WIDTH", WidgetData::getNumProp (widget, ids::width));
            addNumber ("SCREEN_HEIGHT", WidgetData::getNumProp (widget, ids::height));
        }

        if (getText (widget, ids::channeltype) != "string")
        {
            // Every value the widget carries, as its value slots name them.
            if (type != types::cvoutput && type != types::cvinput)
            {
                for (const auto& slot : WidgetValueSlots::describe (widget))
                {
                    if (! slot.inChannel)
                        continue;

                    const auto value = WidgetData::getNumProp (widget, slot.isPairPart() ? slot.property : ids::value);
                    addNumber (slot.channel, value);

                    if (type == types::rslider || type == types::vslider || type == types::hslider)
                        plan.sliderDefaults.emplace_back (widget, value);
                }
            }
        }
        else
        {
            const auto channel = getText (widget, ids::channel);

            if (type == types::filebutton)
            {
                const auto mode = getText (widget, ids::mode);

                if (mode == "file" || mode == "save" || mode == "directory")
                {
                    ChannelPlan::Write write;
                    write.name = channel;
                    write.isText = true;
                    write.text = getText (widget, ids::file);
                    write.fileButton = widget.createCopy();
                    plan.writes.push_back (std::move (write));
                }
            }
            else if (TextListItems::isTextList (widget))
            {
                // Its items are listed off the lock, from a copy.
                ChannelPlan::Write write;
                write.name = channel;
                write.isText = true;
                write.textList = widget.createCopy();
                plan.writes.push_back (std::move (write));
            }
            else if (type == types::combobox || type == types::listbox)
            {
                // A preset list: the preset name it holds.
                addText (channel, getText (widget, ids::value));
            }
            else if (type == types::texteditor)
            {
                addText (channel, getText (widget, ids::text));
            }
        }
    };

    // A shared tree is one the orchestra's opcodes read and change under
    // this lock: it is read in short slices, so that a large document never
    // keeps the audio thread waiting long. Room for what the slices read is
    // made before them: no slice moves what earlier ones read.
    constexpr int widgetsPerSlice = 16;
    size_t widgetCount = 0;

    {
        const juce::ScopedLock lock (getCallbackLock());
        widgetCount = static_cast<size_t> (tree.getNumChildren());
        plan.extraPeriods = preCycleCount;
    }

    // A widget writes at most two channels, and the form two more.
    plan.writes.reserve (2 * widgetCount + 32);
    plan.sliderDefaults.reserve (widgetCount);

    if (! treeIsShared)
    {
        for (const auto& widget : tree)
            readWidget (widget);
    }
    else
    {
        for (int first = 0;; first += widgetsPerSlice)
        {
            const juce::ScopedLock lock (getCallbackLock());
            const auto count = tree.getNumChildren();

            for (int i = first; i < juce::jmin (count, first + widgetsPerSlice); ++i)
                readWidget (tree.getChild (i));

            if (first + widgetsPerSlice >= count)
                break;
        }
    }

    // Item lists, the user's folders and the clock, off the lock.
    for (auto& write : plan.writes)
    {
        if (write.textList.isValid())
        {
            write.text = TextListItems::read (write.textList, *this)
                             .chosenText (getText (write.textList, ids::value));
            write.textList = {};
        }

        // The path the file button announces, as it does when its file
        // changes.
        if (write.fileButton.isValid())
        {
            if (write.text.isNotEmpty() && ! juce::File::isAbsolutePath (write.text))
                if (const auto named = WidgetFiles::resolve (write.text, write.fileButton, *this); named.existsAsFile())
                    write.text = named.getFullPathName();

            write.text = write.text.replace ("\\", "/");
            write.fileButton = {};
        }
    }

    addText ("CSD_PATH", documentFolder.getFullPathName());

    for (const auto& [name, path] : getUserFolderChannels())
        addText (name, path);

    addText (ids::lastFileDropped, {});
    addNumber ("HOST_BUFFER_SIZE", ksmps);
    addNumber ("HOME_FOLDER_UID",
               static_cast<double> (getInodeNumber (juce::File::getSpecialLocation (juce::File::userHomeDirectory))));

    const auto now = std::time (nullptr);
    addNumber ("SECONDS_SINCE_EPOCH", static_cast<double> (now));
    addText ("CURRENT_DATE_TIME", getCalendarText (now) + "\n");

   #if JUCE_LINUX || JUCE_BSD
    addNumber ("LINUX", 1.0);
    addNumber ("Linux", 1.0);
   #elif JUCE_MAC
    addNumber ("MAC", 1.0);
    addNumber ("Macos", 1.0);
    addNumber ("MACOS", 1.0);
   #elif JUCE_WINDOWS
    addNumber ("Windows", 1.0);
    addNumber ("WINDOWS", 1.0);
   #endif

    addNumber ("IS_A_PLUGIN", 1.0);

    // The transport as the audio thread last saw it; the play head is only
    // asked inside a block.
    plan.transport = getLastBlockTransport();

    adjustChannelPlan (plan);

    if (plan.extraPeriods > maxPreCycles)
    {
        logMessage ("preCycles(" + juce::String (plan.extraPeriods) + ") is more than " + juce::String (maxPreCycles)
                    + "; running " + juce::String (maxPreCycles));
        plan.extraPeriods = maxPreCycles;
    }

    return plan;
}

void EngineProcessor::writeChannels (EngineSlot& slot, ChannelPlan& plan)
{
    auto& engine = *slot.csound;

    for (const auto& write : plan.writes)
    {
        if (write.isText)
            setStringChannel (engine, write.name.toRawUTF8(), write.text);
        else
            engine.SetControlChannel (write.name.toRawUTF8(), write.number);
    }

    if (plan.transport.has_value())
        writeTransportChannels (slot, *plan.transport);

    for (int period = 0; period <= plan.extraPeriods && ! slot.performanceFailed; ++period)
        performControlPeriod (slot, plan.notices);

    engine.SetControlChannel (ids::mousedownleft.toRawUTF8(), 0.0);
    engine.SetControlChannel (ids::mousedownright.toRawUTF8(), 0.0);
    engine.SetControlChannel (ids::mousedownlmiddle.toRawUTF8(), 0.0);
    plan.ran = true;
}

void EngineProcessor::commitChannels (const ChannelPlan& plan, const juce::ValueTree& tree)
{
    if (! plan.ran)
        return;

    if (plan.formLatency.has_value())
        runningEngine->preferredLatency = *plan.formLatency;

    if (firstChannelInit)
        for (const auto& [widget, value] : plan.sliderDefaults)
        {
            auto slider = widget;
            WidgetData::setNumProp (slider, ids::defaultValue, value);
        }

    if (plan.transport.has_value())
        hostInfo = *plan.transport;

    // The engine's globals were created with it; they now share this tree.
    if (engineWidgetTree != tree)
    {
        engineWidgetTree = tree;
        ++opcodeHost.widgetTreeVersion;
    }

    firstChannelInit = false;
}

void EngineProcessor::setStringChannel (Csound& engine, const char* name, const juce::String& text)
{
    csoundSetStringChannel (engine.GetCsound(), name, const_cast<char*> (text.toRawUTF8()));
}
