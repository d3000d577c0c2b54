// Creating, configuring and compiling the engine instance.

#include "CsoundEngineSlot.h"
#include "EngineGlobalVariables.h"

#include "BoundedFile.h"
#include "DocumentLoader.h"
#include "OpcodeTable.h"
#include "FileUtilities.h"
#include "WidgetData.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace
{
// Control period used when the orchestra header sets none.
constexpr int defaultKsmps = 32;

// What the form lines of a document ask of the engine.
struct FormSettings
{
    juce::String opcodeDir;
    bool singleSampleControlPeriod = false;
};

// Every line of the document is read as a widget line; the later of two
// form lines that name an opcode folder wins.
FormSettings scanFormLines (const juce::StringArray& lines)
{
    FormSettings settings;

    for (const auto& line : lines)
    {
        const auto scratch = DocumentLoader::readFormLine (line);

        if (! scratch.isValid())
            continue;

        const auto opcodeDir = WidgetData::getStringProp (scratch, VorristIdentifierIds::opcodedir);

        if (opcodeDir.isNotEmpty())
            settings.opcodeDir = opcodeDir;

        if (WidgetData::getNumProp (scratch, VorristIdentifierIds::latency) == -1.0f)
            settings.singleSampleControlPeriod = true;
    }

    return settings;
}

// The canonical path of an existing folder, symbolic links resolved; empty
// when it does not exist.
juce::String canonicalFolderPath (const juce::File& folder)
{
    char resolved[PATH_MAX];

    if (! folder.isDirectory() || realpath (folder.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return {};

    return juce::String::fromUTF8 (resolved);
}

void setOption (Csound& engine, const juce::String& option)
{
    engine.SetOption (option.toRawUTF8());
}
} // namespace

//==============================================================================
juce::StringArray EngineProcessor::getMacroOptions (const juce::StringArray& documentLines)
{
    juce::StringArray options;
    bool insideWidgetSection = false;

    for (const auto& line : documentLines)
    {
        if (line.contains ("<Vorrist"))
            insideWidgetSection = true;

        if (insideWidgetSection && line.trim().startsWith ("#define"))
        {
            juce::StringArray tokens;
            tokens.addTokens (line.removeCharacters ("#").trim(), " \t\r\n", "\"");
            tokens.trim();
            tokens.removeEmptyStrings();

            if (tokens.size() >= 2)
            {
                const auto name = tokens[1];
                tokens.removeRange (0, 2);
                options.add ("--omacro:" + name + "=" + tokens.joinIntoString (" "));
            }
        }

        if (line.contains ("</Vorrist>"))
            break;
    }

    return options;
}

//==============================================================================
std::unique_ptr<EngineProcessor::EngineSlot> EngineProcessor::compileEngine (const juce::File& document,
                                                                                        const juce::File& documentFolder,
                                                                                        int sampleRate)
{
    // The document is read and the engine made without the callback lock:
    // the running engine goes on playing meanwhile and is not touched.
    juce::String readError;
    const auto documentText = BoundedFile::readText (document, BoundedFile::textCap, readError).value_or (juce::String());

    if (readError.isNotEmpty())
        logMessage ("Could not compile the document: " + readError);

    std::unique_ptr<EngineSlot> slot;

    // A tree that the engines no longer share goes after the lock.
    juce::ValueTree previousTree;

    {
        // What the host and the last load decided, and the widget tree the
        // new engine's header code may read.
        const juce::ScopedLock lock (getCallbackLock());
        const auto mono = mainOutputIsMono;
        slot = std::make_unique<EngineSlot> (*this, EngineSetup { document, documentFolder, sampleRate,
                                                                  mono ? 1 : getTotalNumInputChannels(),
                                                                  mono ? 1 : getTotalNumOutputChannels() });
        slot->preferredLatency = runningEngine->preferredLatency.load();
        previousTree = std::exchange (engineWidgetTree, getWidgetTreeForEngine());

        if (engineWidgetTree != previousTree)
            ++opcodeHost.widgetTreeVersion;

        // Widget updates the running orchestra queued, or would queue until
        // it is replaced, are not applied to the new one's widgets: from now
        // on its setters find a queue that takes none.
        auto* const running = runningEngine->csound.get();

        if (running != nullptr)
            if (auto** queue = static_cast<WidgetIdentifiers**> (running->QueryGlobalVariable (identifierQueueVariable)))
                *queue = &retiredIdentifierUpdates;

        // Nor do its widget opcodes reach the new tree: they keep the one
        // they had, and the new tree is read without the lock until the swap.
        if (running != nullptr)
        {
            if (auto** handle = static_cast<juce::ValueTree**> (running->QueryGlobalVariable (widgetTreeVariable));
                handle != nullptr && *handle != &retiredWidgetTree)
            {
                *handle = &retiredWidgetTree;
                std::swap (retiredWidgetTree, previousTree);
            }
        }

        identifierUpdates.clear();

        // Opcodes report to this instance's log file only: the framework's
        // logger is shared by every instance in the host.
        opcodeHost.documentFolder = documentFolder;
        opcodeHost.log = [this] (const juce::String& line)
        {
            const juce::ScopedLock logged (logLock);

            if (fileLogger != nullptr)
                fileLogger->logMessage (line);
        };
    }

    logMessage ("Resetting csound ...");

    // Signal handlers and exit hooks belong to the host, not to a plug-in.
    static const auto initialised = csoundInitialize (CSOUNDINIT_NO_SIGNAL_HANDLER | CSOUNDINIT_NO_ATEXIT);
    juce::ignoreUnused (initialised);

    slot->csound = std::make_unique<Csound>();
    {
        // The lines are let go before the engine reads its own copy.
        const auto lines = juce::StringArray::fromLines (documentText);
        configureEngine (*slot, documentText, lines);
    }

    if (documentText.contains ("<Csound") || documentText.contains ("</Csound"))
    {
        // The MIDI module given here outranks the document's options: the
        // host carries MIDI, and a system device opened from inside a host
        // can take the host down. Compiling runs no orchestra code: that
        // starts with startEngine.
        const auto path = document.getFullPathName();
        const char* arguments[] = { "csound", "-+rtmidi=NULL", path.toRawUTF8(), nullptr };
        slot->collectingErrors = true;
        slot->csCompileResult = slot->csound->CompileArgs (3, arguments);
        slot->collectingErrors = false;
    }

    // Started by installEngine, within the start limit.
    if (slot->csCompileResult == 0)
        slot->documentText = documentText;
    else
    {
        reportCompileErrors (*slot, documentText);
    }

    return slot;
}

void EngineProcessor::reportCompileErrors (EngineSlot& slot, const juce::String& documentText)
{
    if (documentText.isNotEmpty())
    {
        juce::String message ("Csound could not compile " + slot.csdFile.getFullPathName() + " (error "
                              + juce::String (slot.csCompileResult.load()) + ")");
        juce::StringArray errorLines;
        errorLines.addLines (slot.compileErrors);
        errorLines.trim();
        errorLines.removeEmptyStrings();

        constexpr int maxErrorLines = 40;

        for (int i = 0; i < juce::jmin (errorLines.size(), maxErrorLines); ++i)
            message << "\n" << errorLines[i];

        if (errorLines.size() > maxErrorLines)
            message << "\n(" << (errorLines.size() - maxErrorLines) << " more lines)";

        logMessage (message);
    }

    slot.compileErrors = {};
}

void EngineProcessor::configureEngine (EngineSlot& slot, const juce::String& documentText, const juce::StringArray& lines)
{
    const auto form = scanFormLines (lines);

    // The engine runs once per sample when the form asks for latency -1; a
    // document that no longer asks for it returns to the form's value.
    if (form.singleSampleControlPeriod)
        slot.preferredLatency = -1;
    else if (slot.preferredLatency == -1)
        slot.preferredLatency = 0;

    auto& csoundObject = *slot.csound;
    auto* engine = csoundObject.GetCsound();

    // The engine's callbacks find the processor as its host data, and this
    // slot through a global of its own.
    csoundObject.SetHostData (this);

    if (csoundCreateGlobalVariable (engine, engineSlotVariable, sizeof (EngineSlot*)) == CSOUND_SUCCESS)
        *static_cast<EngineSlot**> (csoundQueryGlobalVariable (engine, engineSlotVariable)) = &slot;

    csoundSetMessageCallback (engine, messageCallback);
    csoundObject.SetHostImplementedMIDIIO (1);
    csoundObject.SetHostImplementedAudioIO (1, 0);

    for (const auto& name : OpcodeTable::appendTo (engine, OpcodeTable::getEntries()))
        logMessage ("Csound did not accept the opcode " + name);

    csoundSetExternalMidiInOpenCallback (engine, openMidiInputDevice);
    csoundSetExternalMidiReadCallback (engine, readMidiData);
    csoundSetExternalMidiOutOpenCallback (engine, openMidiOutputDevice);
    csoundSetExternalMidiWriteCallback (engine, writeMidiData);

    slot.csoundParams = std::make_unique<CSOUND_PARAMS>();
    *slot.csoundParams = {};
    slot.csoundParams->displays = 0;

    csoundSetIsGraphable (engine, 1);
    csoundSetMakeGraphCallback (engine, makeGraphCallback);
    csoundSetDrawGraphCallback (engine, drawGraphCallback);
    csoundSetKillGraphCallback (engine, killGraphCallback);
    csoundSetExitGraphCallback (engine, exitGraphCallback);

    setOption (csoundObject, "-n");
    setOption (csoundObject, "-d");
    setOption (csoundObject, "-b0");

    // Relative file names resolve in this instance's own document folder,
    // whatever folder another instance or the host made current: sound files
    // read (SSDIR) and written (SFDIR), analysis files and includes.
    if (slot.csdFolder.getFullPathName().isNotEmpty())
        for (const auto* variable : { "SSDIR", "SFDIR", "SADIR", "INCDIR" })
            setOption (csoundObject, "--env:" + juce::String (variable) + "=" + slot.csdFolder.getFullPathName());

    if (form.opcodeDir.isNotEmpty())
        loadOpcodeDirectory (slot, form.opcodeDir);

    for (const auto& option : getMacroOptions (lines))
        setOption (csoundObject, option);

    slot.csoundParams->nchnls_override = slot.numCsoundOutputChannels;
    slot.csoundParams->nchnls_i_override = slot.numCsoundInputChannels;

    chooseControlPeriod (slot, documentText, slot.samplingRate);

    // The engine always runs at the host's rate: at any other rate pitch and
    // tempo would be wrong without a word. Said once the rate is the host's.
    pendingRateNotice = {};

    if (const auto headerRate = FileUtilities::getHeaderText (documentText, "sr");
        headerRate.isNotEmpty() && FileUtilities::getHeaderInfo (documentText, "sr") != slot.samplingRate)
    {
        pendingRateNotice = "The orchestra asks for sr = " + headerRate + "; compiling at the host's rate, "
                            + juce::String (slot.samplingRate);

        if (hostRateKnown)
            sayRateNotice();
    }

    slot.csoundParams->sample_rate_override = static_cast<MYFLT> (juce::jmax (0, slot.samplingRate));
    csoundObject.SetParams (slot.csoundParams.get());

    // The shared objects are published before the orchestra's header code
    // runs, so that identifier reads at i-time already see them.
    publishGlobalVariables (slot);
}

void EngineProcessor::sayRateNotice()
{
    if (pendingRateNotice.isNotEmpty() && pendingRateNotice != lastRateNotice)
        logMessage (pendingRateNotice);

    lastRateNotice = pendingRateNotice;
    pendingRateNotice = {};
}

void EngineProcessor::chooseControlPeriod (EngineSlot& slot, const juce::String& documentText, int sampleRate)
{
    if (slot.preferredLatency == -1)
    {
        slot.csoundParams->ksmps_override = 1;
        return;
    }

    const auto ksmpsText = FileUtilities::getHeaderText (documentText, "ksmps");
    const auto krText = FileUtilities::getHeaderText (documentText, "kr");
    const auto ksmps = FileUtilities::getHeaderInfo (documentText, "ksmps");
    const auto kr = krText.getDoubleValue();
    const auto rate = static_cast<double> (juce::jmax (1, sampleRate));

    if (ksmps == -1)
    {
        // No ksmps: the header's control rate decides it at the host's rate,
        // as near as a whole number of samples allows.
        if (kr <= 0.0 || ! std::isfinite (kr))
        {
            slot.csoundParams->ksmps_override = defaultKsmps;
            return;
        }

        const auto exact = rate / kr;
        const auto chosen = static_cast<int> (juce::jlimit (1.0, static_cast<double> (maxKsmps), std::round (exact)));
        slot.csoundParams->ksmps_override = chosen;

        if (std::abs (exact - chosen) > 1.0e-9)
            logMessage ("kr = " + krText + " is not a whole number of samples at the host's rate, "
                        + juce::String (sampleRate) + "; running with ksmps = " + juce::String (chosen) + " (kr = "
                        + juce::String (rate / chosen, 3) + ")");

        return;
    }

    if (ksmps > maxKsmps)
    {
        slot.csoundParams->ksmps_override = maxKsmps;
        logMessage ("ksmps = " + ksmpsText + " is more than " + juce::String (maxKsmps) + " samples; running with ksmps = "
                    + juce::String (maxKsmps));
    }
    else if (ksmps > 0 && kr > 0.0 && std::isfinite (kr))
    {
        // Both given: ksmps as written decides; the header's own rate (or
        // the host's) tells whether the two agree.
        const auto srText = FileUtilities::getHeaderText (documentText, "sr");
        const auto headerRate = srText.getDoubleValue();
        const auto ownRate = headerRate > 0.0 ? headerRate : rate;

        if (std::abs (ownRate / ksmps - kr) > 1.0e-6 * kr)
            logMessage ("kr = " + krText + " and ksmps = " + ksmpsText + " disagree at sr = "
                        + (headerRate > 0.0 ? srText : juce::String (sampleRate)) + "; running with ksmps = " + ksmpsText);

        slot.csoundParams->ksmps_override = ksmps;
    }
}

void EngineProcessor::loadOpcodeDirectory (EngineSlot& slot, const juce::String& opcodeDir)
{
    // Plug-in libraries are native code: only a folder inside the document's
    // own folder is loaded, and only into this instance.
    const auto requested = slot.csdFolder.getChildFile (opcodeDir);
    const auto folderPath = canonicalFolderPath (requested);
    const auto documentFolderPath = canonicalFolderPath (slot.csdFolder);

    if (folderPath.isEmpty())
    {
        logMessage ("The opcode folder " + requested.getFullPathName() + " does not exist; no opcodes loaded from it");
        return;
    }

    if (documentFolderPath.isEmpty() || ! juce::File (folderPath).isAChildOf (juce::File (documentFolderPath)))
    {
        logMessage ("The opcode folder " + requested.getFullPathName()
                    + " is outside the document's folder; no opcodes loaded from it");
        return;
    }

    if (slot.csound->LoadPlugins (folderPath.toRawUTF8()) != 0)
        logMessage ("Csound could not load the opcodes in " + folderPath);
}
