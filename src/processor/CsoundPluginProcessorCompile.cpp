// Creating, configuring and compiling the engine instance.

#include "CsoundPluginProcessor.h"

#include <cstring>

#include "BoundedFile.h"
#include "VorristOpcodeTable.h"
#include "VorristUtilities.h"
#include "VorristWidgetData.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr const char* stateDataVariable = "vorristData";
constexpr const char* identifierQueueVariable = "vorristWidgetData";
constexpr const char* widgetTreeVariable = "vorristWidgetsValueTree";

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
        const auto scratch = VorristUtilities::readFormLine (line);

        if (! scratch.isValid())
            continue;

        const auto opcodeDir = VorristWidgetData::getStringProp (scratch, VorristIdentifierIds::opcodedir);

        if (opcodeDir.isNotEmpty())
            settings.opcodeDir = opcodeDir;

        if (VorristWidgetData::getNumProp (scratch, VorristIdentifierIds::latency) == -1.0f)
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
juce::StringArray CsoundPluginProcessor::getMacroOptions (const juce::StringArray& documentLines)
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
bool CsoundPluginProcessor::setupAndCompileCsound (juce::File document, juce::File documentFolder, int sampleRate, bool)
{
    // The document is read before the engine is touched, outside the lock.
    juce::String readError;
    const auto documentText = BoundedFile::readText (document, BoundedFile::textCap, readError).value_or (juce::String());

    if (readError.isNotEmpty())
        logMessage ("Could not compile the document: " + readError);
    const auto lines = juce::StringArray::fromLines (documentText);
    const auto form = scanFormLines (lines);
    const auto macroOptions = getMacroOptions (lines);

    // Replacing the engine and block processing exclude each other.
    const juce::ScopedLock lock (getCallbackLock());

    csdFile = document;
    samplingRate = sampleRate;

    // The engine runs once per sample when the form asks for latency -1; a
    // document that no longer asks for it returns to the form's value.
    if (form.singleSampleControlPeriod)
        preferredLatency = -1;
    else if (preferredLatency == -1)
        preferredLatency = 0;

    numCsoundOutputChannels = getTotalNumOutputChannels();
    numCsoundInputChannels = getTotalNumInputChannels();

    logMessage ("Resetting csound ...");
    resetCsound();

    // Signal handlers and exit hooks belong to the host, not to a plug-in.
    csoundInitialize (CSOUNDINIT_NO_SIGNAL_HANDLER | CSOUNDINIT_NO_ATEXIT);

    auto previous = std::move (csound);
    csound = std::make_unique<Csound>();
    previous.reset();

    // Nothing of the previous engine may be used any more.
    csCompileResult = -1;
    csoundInputBuffer = csoundOutputBuffer = nullptr;
    engineInputChannels = engineOutputChannels = 0;
    std::fill (std::begin (transportChannels), std::end (transportChannels), nullptr);
    midiInputOpen = false;
    midiBuffer.clear();
    midiOutputBuffer.clear();

    csdFolder = documentFolder;
    auto* engine = csound->GetCsound();

    csound->SetHostData (this);
    csoundSetMessageCallback (engine, messageCallback);
    csound->SetHostImplementedMIDIIO (1);
    csound->SetHostImplementedAudioIO (1, 0);

    for (const auto& name : VorristOpcodeTable::appendTo (engine, VorristOpcodeTable::getEntries()))
        logMessage ("Csound did not accept the opcode " + name);

    csoundSetExternalMidiInOpenCallback (engine, openMidiInputDevice);
    csoundSetExternalMidiReadCallback (engine, readMidiData);
    csoundSetExternalMidiOutOpenCallback (engine, openMidiOutputDevice);
    csoundSetExternalMidiWriteCallback (engine, writeMidiData);

    csoundParams = std::make_unique<CSOUND_PARAMS>();
    *csoundParams = {};
    csoundParams->displays = 0;

    csoundSetIsGraphable (engine, 1);
    csoundSetMakeGraphCallback (engine, makeGraphCallback);
    csoundSetDrawGraphCallback (engine, drawGraphCallback);
    csoundSetKillGraphCallback (engine, killGraphCallback);
    csoundSetExitGraphCallback (engine, exitGraphCallback);

    setOption (*csound, "-n");
    setOption (*csound, "-d");
    setOption (*csound, "-b0");

    // Relative file names resolve in this instance's own document folder,
    // whatever folder another instance or the host made current: sound files
    // read (SSDIR) and written (SFDIR), analysis files and includes.
    if (csdFolder.getFullPathName().isNotEmpty())
        for (const auto* variable : { "SSDIR", "SFDIR", "SADIR", "INCDIR" })
            setOption (*csound, "--env:" + juce::String (variable) + "=" + csdFolder.getFullPathName());

    if (form.opcodeDir.isNotEmpty())
        loadOpcodeDirectory (form.opcodeDir);

    for (const auto& option : macroOptions)
        setOption (*csound, option);

    if (mainOutputIsMono)
        numCsoundOutputChannels = numCsoundInputChannels = 1;

    csoundParams->nchnls_override = numCsoundOutputChannels;
    csoundParams->nchnls_i_override = numCsoundInputChannels;

    if (VorristUtilities::getHeaderInfo (documentText, "ksmps") == -1)
        csoundParams->ksmps_override = defaultKsmps;

    // The engine always runs at the host's rate: at any other rate pitch and
    // tempo would be wrong without a word.
    const auto headerRate = VorristUtilities::getHeaderInfo (documentText, "sr");

    if (headerRate > 0 && headerRate != sampleRate)
        logMessage ("The orchestra asks for sr = " + juce::String (headerRate) + "; compiling at the host's rate, "
                    + juce::String (sampleRate));

    csoundParams->sample_rate_override = static_cast<MYFLT> (juce::jmax (0, sampleRate));

    if (preferredLatency == -1)
        csoundParams->ksmps_override = 1;

    csound->SetParams (csoundParams.get());

    // The widget tree is published before the header code runs, so that
    // identifier reads at i-time already see it.
    engineWidgetTree = getWidgetTreeForEngine();
    publishGlobalVariables();

    if (documentText.contains ("<Csound") || documentText.contains ("</Csound"))
    {
        // The MIDI module given here outranks the document's options: the
        // host carries MIDI, and a system device opened from inside a host
        // can take the host down.
        const auto path = csdFile.getFullPathName();
        csCompileResult = csound->Compile ("-+rtmidi=NULL", path.toRawUTF8());
    }

    if (csCompileResult == 0)
    {
        csoundKsmps = csound->GetKsmps();
        csoundOutputBuffer = csound->GetSpout();
        csoundInputBuffer = csound->GetSpin();
        zeroDbfs = csound->Get0dBFS();
        sampleIndex = csoundKsmps;
        engineOutputChannels = static_cast<int> (csound->GetNchnls());
        engineInputChannels = static_cast<int> (csound->GetNchnlsInput());
        performanceFailed = false;
        guiCycles = 0;
        cacheTransportChannels();

        csoundMessage (engine, "%s", "Vorrist version:2.8.110\n");
        compileEncryptedSections (documentText);
    }
    else if (documentText.isNotEmpty())
    {
        logMessage ("Csound could not compile " + csdFile.getFullPathName() + " (error " + juce::String (csCompileResult) + ")");
    }

    suspendProcessing (csCompileResult != 0);
    return csCompileResult == 0;
}

void CsoundPluginProcessor::resetCsound()
{
    const juce::ScopedLock lock (getCallbackLock());

    if (csound == nullptr)
        return;

    // The variables only point at objects the processor owns; nothing to free.
    for (const auto* name : { stateDataVariable, identifierQueueVariable, widgetTreeVariable, VorristOpcodeHost::globalName })
        if (csound->QueryGlobalVariable (name) != nullptr)
            csound->DestroyGlobalVariable (name);

    // Updates the old orchestra queued are not applied to the new one's widgets.
    identifierUpdates.clear();

    csoundParams.reset();
    decipheredCodeCompiled = false;
    withholdingQuotedStatement = false;
}

juce::ValueTree CsoundPluginProcessor::getWidgetTreeForEngine()
{
    return engineWidgetTree;
}

void CsoundPluginProcessor::publishGlobalVariables()
{
    const auto publish = [this] (const char* name, void* object)
    {
        if (csound->QueryGlobalVariable (name) == nullptr
            && csound->CreateGlobalVariable (name, sizeof (void*)) != CSOUND_SUCCESS)
        {
            logMessage ("Could not create the Csound global variable " + juce::String (name));
            return;
        }

        *static_cast<void**> (csound->QueryGlobalVariable (name)) = object;
    };

    publish (stateDataVariable, &orchestraStateData);
    publish (identifierQueueVariable, &identifierUpdates);
    publish (widgetTreeVariable, &engineWidgetTree);

    // Opcodes report to this instance's log file only: the framework's
    // logger is shared by every instance in the host.
    opcodeHost.documentFolder = csdFolder;
    opcodeHost.log = [this] (const juce::String& line)
    {
        if (fileLogger != nullptr)
            fileLogger->logMessage (line);
    };
    publish (VorristOpcodeHost::globalName, &opcodeHost);
}

void CsoundPluginProcessor::loadOpcodeDirectory (const juce::String& opcodeDir)
{
    // Plug-in libraries are native code: only a folder inside the document's
    // own folder is loaded, and only into this instance.
    const auto requested = csdFolder.getChildFile (opcodeDir);
    const auto folderPath = canonicalFolderPath (requested);
    const auto documentFolderPath = canonicalFolderPath (csdFolder);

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

    if (csound->LoadPlugins (folderPath.toRawUTF8()) != 0)
        logMessage ("Csound could not load the opcodes in " + folderPath);
}

void CsoundPluginProcessor::messageCallback (CSOUND* engine, int attributes, const char* format, va_list args)
{
    try
    {
        auto* processor = static_cast<CsoundPluginProcessor*> (csoundGetHostData (engine));

        if (processor == nullptr || format == nullptr)
            return;

        char text[2048];
        const auto length = std::vsnprintf (text, sizeof (text), format, args);

        if (length > 0)
            processor->storeEngineMessage (attributes, text, juce::jmin (length, static_cast<int> (sizeof (text)) - 1));
    }
    catch (...)
    {
    }
}

void CsoundPluginProcessor::storeEngineMessage (int attributes, const char* text, int length) noexcept
{
    if (decipheredCodeCompiled)
    {
        // After an init or performance error the engine quotes the failing
        // statement in plain messages up to the end of a line.
        if ((attributes & CSOUNDMSG_TYPE_MASK) == CSOUNDMSG_ERROR)
        {
            if (std::strncmp (text, "INIT ERROR", 10) == 0 || std::strncmp (text, "PERF ERROR", 10) == 0)
                withholdingQuotedStatement = true;
        }
        else if (withholdingQuotedStatement)
        {
            if (std::memchr (text, '\n', static_cast<size_t> (length)) != nullptr)
                withholdingQuotedStatement = false;

            return;
        }
    }

    csoundMessages.add (text, length);
}

juce::String CsoundPluginProcessor::takeCsoundMessages()
{
    return csoundMessages.take();
}
