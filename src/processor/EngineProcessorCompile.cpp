// Creating, configuring and compiling the engine instance.

#include "CsoundEngineCalls.h"
#include "CsoundEngineSlot.h"

#include "BoundedFile.h"
#include "DocumentLoader.h"
#include "OpcodeTable.h"
#include "FileUtilities.h"
#include "WidgetData.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>

namespace
{
constexpr const char* stateDataVariable = "vorristData";
constexpr const char* identifierQueueVariable = "vorristWidgetData";
constexpr const char* widgetTreeVariable = "vorristWidgetsValueTree";

// Leads an engine's callbacks to the slot that belongs to it.
constexpr const char* engineSlotVariable = "vorristEngineSlot";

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
bool EngineProcessor::setupAndCompileCsound (juce::File document, juce::File documentFolder, int sampleRate, bool)
{
    const CsoundEngineCalls::ScopedFloatingPointMode floatingPointMode;
    const juce::ScopedLock build (engineBuildLock);
    return buildAndInstall (document, documentFolder, sampleRate, nullptr);
}

bool EngineProcessor::compileAndInitialiseCsound (juce::File document, juce::File documentFolder, int sampleRate,
                                                        juce::ValueTree widgetData)
{
    const CsoundEngineCalls::ScopedFloatingPointMode floatingPointMode;
    const juce::ScopedLock build (engineBuildLock);
    return buildAndInstall (document, documentFolder, sampleRate, &widgetData);
}

bool EngineProcessor::buildAndInstall (const juce::File& document, const juce::File& documentFolder, int sampleRate,
                                             const juce::ValueTree* widgetData)
{
    // An engine that waited for the host, or one still starting, is
    // replaced by this load's.
    retireEngine (replaceWaitingEngine (nullptr));
    replacePendingStart();

    if (! deferStartUntilPrepared || hostRateKnown)
        return installEngine (compileEngine (document, documentFolder, sampleRate), widgetData);

    // Compiled only: prepareToPlay starts it at the host's rate, or builds
    // it again at another. Nothing of it has run, so a discarded one leaves
    // nothing behind.
    auto slot = compileEngine (document, documentFolder, sampleRate);
    const auto compiled = slot->csCompileResult == 0;
    replaceWaitingEngine (std::move (slot));
    suspendUntilCompiled (! compiled);
    return compiled;
}

std::unique_ptr<EngineProcessor::EngineSlot> EngineProcessor::replaceWaitingEngine (std::unique_ptr<EngineSlot> slot)
{
    {
        // Its document is the one this instance loads (getLoadedSetup).
        const juce::SpinLock::ScopedLockType lock (runningEngineLock);
        std::swap (waitingEngine, slot);
    }

    engineWaiting = waitingEngine != nullptr;
    return slot;
}

const EngineProcessor::EngineSetup& EngineProcessor::getLoadedSetup() const noexcept
{
    return waitingEngine != nullptr ? *waitingEngine : *runningEngine;
}

bool EngineProcessor::hasWaitingEngine() const
{
    return engineWaiting;
}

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

void EngineProcessor::startEngine (EngineSlot& slot)
{
    jassert (slot.csCompileResult == 0 && ! slot.started);
    auto& engine = *slot.csound;
    const auto documentText = std::move (slot.documentText);
    slot.documentText = {};
    slot.started = true;

    // The orchestra's header code and the score's first events run from here.
    slot.collectingErrors = true;
    slot.csCompileResult = EngineGate::runOutside (slot.gate.get(), [&engine] { return engine.Start(); });
    slot.collectingErrors = false;

    if (slot.csCompileResult == 0)
    {
        slot.csoundKsmps = engine.GetKsmps();
        slot.csoundOutputBuffer = engine.GetSpout();
        slot.csoundInputBuffer = engine.GetSpin();
        slot.zeroDbfs = engine.Get0dBFS();

        // The output is divided by it: what leaves the plug-in is filtered
        // after that, but the orchestra is silent or worse.
        if (slot.zeroDbfs == 0.0 || ! std::isfinite (slot.zeroDbfs))
            logMessage ("0dbfs is " + juce::String (slot.zeroDbfs)
                        + ": the orchestra's samples cannot be scaled to the host's; its output is replaced by "
                          "silence where it is not a finite number");
        slot.engineOutputChannels = static_cast<int> (engine.GetNchnls());
        slot.engineInputChannels = static_cast<int> (engine.GetNchnlsInput());
        slot.inputHistory.assign (static_cast<size_t> (EngineSlot::historyFrames * juce::jmax (0, slot.engineInputChannels)), 0);
        cacheTransportChannels (slot);

        // Errors of a compile that went through are logged with later ones.
        if (slot.compileErrors.isNotEmpty())
            csoundErrors.add (slot.compileErrors.toRawUTF8(), static_cast<int> (slot.compileErrors.getNumBytesAsUTF8()));

        csoundMessage (engine.GetCsound(), "%s", "Vorrist version:2.8.110\n");
        compileEncryptedSections (slot, documentText);
    }
    else
    {
        reportCompileErrors (slot, documentText);
    }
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

void EngineProcessor::resetCsound()
{
    const juce::ScopedLock lock (getCallbackLock());
    auto& running = *runningEngine;

    if (running.csound == nullptr)
        return;

    // The variables only point at objects the processor owns; nothing to free.
    for (const auto* name : { stateDataVariable, identifierQueueVariable, widgetTreeVariable, OpcodeHost::globalName })
        if (running.csound->QueryGlobalVariable (name) != nullptr)
            running.csound->DestroyGlobalVariable (name);

    running.csoundParams.reset();
    running.decipheredCodeCompiled = false;
    running.withholdingQuotedStatement = false;
}

void EngineProcessor::startAndInitialise (EngineSlot& slot, const juce::ValueTree* widgetData,
                                                std::optional<ChannelPlan>& plan)
{
    if (slot.csCompileResult == 0 && ! slot.started)
        startEngine (slot);

    if (widgetData != nullptr)
    {
        // The new engine's first run, before anyone hears it.
        logMessage ("initAllCsoundChannels (ValueTree vorristData) ...");

        if (slot.csCompileResult == 0)
        {
            plan = planChannels (*widgetData, slot.csdFolder, slot.csoundKsmps, isTreeShared (*widgetData));
            writeChannels (slot, *plan);
        }
        else
        {
            logMessage ("csound not compiled");
        }
    }
}

void EngineProcessor::replacePendingStart()
{
    const auto job = std::exchange (pendingStart, nullptr);

    if (job == nullptr)
        return;

    bool wasRunning = false;
    juce::String document;

    {
        const std::lock_guard<std::mutex> lock (job->mutex);
        wasRunning = job->state == StartJob::State::running;

        if (wasRunning)
            document = job->slot->csdFile.getFullPathName();

        job->state = StartJob::State::replaced;
    }

    // Once no call is in flight, nothing of the engine reaches this
    // processor any more; a start that is done goes with its thread.
    if (wasRunning)
    {
        job->gate->close();
        logMessage ("The orchestra of " + document + " had not finished its initialisation when it was replaced: it is given up");
    }

    job->settled.signal();
}

void EngineProcessor::installLateStart (const std::shared_ptr<StartJob>& job)
{
    // The build lock is only tried: whoever holds it may be replacing this
    // start, and waits for nothing of this thread. Once it is held nothing
    // replaces the start any more.
    for (;;)
    {
        {
            const std::lock_guard<std::mutex> lock (job->mutex);

            if (job->state == StartJob::State::replaced)
                return;

            if (job->processor->engineBuildLock.tryEnter())
                break;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    auto& processor = *job->processor;

    if (processor.pendingStart == job)
        processor.pendingStart = nullptr;

    const CsoundEngineCalls::ScopedFloatingPointMode floatingPointMode;
    auto slot = std::move (job->slot);
    slot->gate.reset();
    csoundDestroyGlobalVariable (slot->csound->GetCsound(), EngineGate::globalName);

    try
    {
        if (job->failure != nullptr)
            std::rethrow_exception (job->failure);

        processor.logMessage ("The orchestra of " + slot->csdFile.getFullPathName()
                              + " has finished its initialisation and plays");
        processor.swapInEngine (std::move (slot), job->plan, job->widgetData ? &*job->widgetData : nullptr);
        processor.latencyReportDue = true;
    }
    catch (const std::exception& e)
    {
        processor.logMessage ("The orchestra could not be started: " + juce::String::fromUTF8 (e.what()));
    }
    catch (...)
    {
        processor.logMessage ("The orchestra could not be started");
    }

    // An engine not swapped in goes while the processor is sure to be there.
    processor.retireEngine (std::move (slot));
    processor.engineBuildLock.exit();
}

std::unique_ptr<EngineProcessor::EngineSlot>
    EngineProcessor::startWithinLimit (std::unique_ptr<EngineSlot> slot, const juce::ValueTree* widgetData,
                                             std::optional<ChannelPlan>& plan)
{
    // Without an engine to start no orchestra code runs.
    if (slot->csCompileResult != 0 || slot->started)
    {
        startAndInitialise (*slot, widgetData, plan);
        return slot;
    }

    auto job = std::make_shared<StartJob>();
    job->processor = this;
    auto* const engine = slot->csound->GetCsound();

    if (csoundCreateGlobalVariable (engine, EngineGate::globalName, sizeof (EngineGate*)) != CSOUND_SUCCESS)
    {
        logMessage ("Could not create the Csound global variable " + juce::String (EngineGate::globalName));
        startAndInitialise (*slot, widgetData, plan);
        return slot;
    }

    *static_cast<EngineGate**> (csoundQueryGlobalVariable (engine, EngineGate::globalName)) = job->gate.get();
    slot->gate = job->gate;
    job->slot = std::move (slot);
    if (widgetData != nullptr)
        job->widgetData = *widgetData;

    const auto run = [job]
    {
        auto& processor = *job->processor;

        // Counted in while it touches the processor; orchestra code runs
        // outside (EngineGate::runOutside).
        if (bool counted = job->gate->enter())
        {
            try
            {
                processor.startAndInitialise (*job->slot, job->widgetData ? &*job->widgetData : nullptr, job->plan);
            }
            catch (const EngineGate::Closed&)
            {
                counted = false;
            }
            catch (...)
            {
                job->failure = std::current_exception();
            }

            if (counted)
                job->gate->leave();
        }

        auto outcome = StartJob::State::replaced;

        {
            const std::lock_guard<std::mutex> lock (job->mutex);

            if (job->state == StartJob::State::running)
                job->state = job->hostGone ? StartJob::State::late : StartJob::State::finished;

            outcome = job->state;
        }

        // The host's call takes it from here.
        if (outcome == StartJob::State::finished)
        {
            job->settled.signal();
            return;
        }

        if (outcome == StartJob::State::late)
            installLateStart (job);

        job->settled.signal();

        // Replaced, or given up: nothing of the processor is touched, the
        // engine goes here.
        const CsoundEngineCalls::ScopedFloatingPointMode floatingPointMode;

        if (job->slot != nullptr)
            job->slot->csound.reset();

        job->slot.reset();
    };

    try
    {
        std::thread (run).detach();
    }
    catch (const std::system_error&)
    {
        run();
    }

    auto goesOn = false;

    if (! job->settled.wait (orchestraStartLimitSeconds * 1000))
    {
        const std::lock_guard<std::mutex> lock (job->mutex);

        if (job->state == StartJob::State::running)
            goesOn = job->hostGone = true;
    }

    if (goesOn)
    {
        // The start goes on, and its thread swaps the engine in once it is
        // done; meanwhile the plug-in is silent. One that has not ended
        // long after is taken to be stuck and given up.
        const auto& starting = *job->slot;
        logMessage ("The orchestra of " + starting.csdFile.getFullPathName() + " has not finished its initialisation within "
                    + juce::String (orchestraStartLimitSeconds)
                    + " seconds: the plug-in is silent until it does, and gives it up after "
                    + juce::String (orchestraGiveUpSeconds) + " seconds");

        // Silent meanwhile: no engine, built for what the starting one is.
        auto silent = std::make_unique<EngineSlot> (*this, starting);
        silent->preferredLatency = starting.preferredLatency.load();
        silent->started = true;
        pendingStart = job;

        try
        {
            std::thread ([job]
                         {
                             const auto giveUpAfter = (orchestraGiveUpSeconds - orchestraStartLimitSeconds) * 1000;

                             if (job->settled.wait (giveUpAfter))
                                 return;

                             const std::lock_guard<std::mutex> lock (job->mutex);

                             if (job->state != StartJob::State::running)
                                 return;

                             // Whoever replaces the start takes this lock first:
                             // the processor is there while it is held.
                             const auto document = job->slot->csdFile.getFullPathName();
                             job->state = StartJob::State::replaced;
                             job->gate->close();
                             job->processor->logMessage ("The orchestra of " + document
                                                         + " did not finish its initialisation within "
                                                         + juce::String (orchestraGiveUpSeconds)
                                                         + " seconds: it is given up and the plug-in stays silent");
                             job->settled.signal();
                         })
                .detach();
        }
        catch (const std::system_error&)
        {
        }

        return silent;
    }

    slot = std::move (job->slot);
    slot->gate.reset();
    csoundDestroyGlobalVariable (engine, EngineGate::globalName);

    if (job->failure != nullptr)
        std::rethrow_exception (job->failure);

    plan = std::move (job->plan);
    return slot;
}

bool EngineProcessor::installEngine (std::unique_ptr<EngineSlot> slot, const juce::ValueTree* widgetData)
{
    // A start that still runs from an earlier build is replaced by this one.
    replacePendingStart();

    std::optional<ChannelPlan> plan;
    slot = startWithinLimit (std::move (slot), widgetData, plan);
    return swapInEngine (std::move (slot), plan, widgetData);
}

bool EngineProcessor::swapInEngine (std::unique_ptr<EngineSlot> slot, std::optional<ChannelPlan>& plan,
                                    const juce::ValueTree* widgetData)
{
    const auto compiled = slot->csCompileResult == 0;

    // Room for what the running engine has still to play, should the
    // control period change (the running one changes only under the build
    // lock, which the caller holds).
    if (const auto& running = *runningEngine;
        compiled && running.csound != nullptr && running.csoundKsmps != slot->csoundKsmps)
        slot->fadeFrames.assign (static_cast<size_t> (running.csoundKsmps * juce::jmax (0, slot->engineOutputChannels)), 0);

    {
        // The swap: no engine is created, compiled or destroyed here, and no
        // file is touched.
        const juce::ScopedLock lock (getCallbackLock());

        // The new engine goes on where the old one is.
        if (compiled)
            slot->sampleIndex = carryOverSamples (*slot);

        // Nothing of the previous engine may be used any more.
        midiBuffer.clear();
        midiOutputBuffer.clear();
        midiOutputSpare.clear();
        blockTransport = TransportState::unread;

        // What the first control periods sent waits for the first block.
        if (compiled)
            midiOutputBuffer.data.addArray (slot->midiOut.data);

        slot->midiOut.clear();

        {
            const juce::SpinLock::ScopedLockType swap (runningEngineLock);
            std::swap (runningEngine, slot);
        }

        slot->live = false;
        runningEngine->live = true;

        if (plan.has_value())
            commitChannels (*plan, *widgetData);
    }

    retireEngine (std::move (slot));

    // No engine reaches the tree the retired one had.
    retiredWidgetTree = {};

    if (plan.has_value())
    {
        logNotices (plan->notices);
        logMessage ("initAllCsoundChannels (ValueTree vorristData) - done");
    }

    suspendUntilCompiled (! compiled);
    return compiled;
}

bool EngineProcessor::isTreeShared (const juce::ValueTree& tree) const
{
    // The message thread's widgets, timers and editor touch the trees on
    // that thread only; the running engine's opcodes reach the tree its
    // handle names.
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return true;

    const juce::ScopedLock lock (getCallbackLock());
    auto* const running = runningEngine->csound.get();

    if (running == nullptr)
        return false;

    const auto* const handle = static_cast<juce::ValueTree* const*> (running->QueryGlobalVariable (widgetTreeVariable));
    return handle != nullptr && *handle != nullptr && **handle == tree;
}

int EngineProcessor::carryOverSamples (EngineSlot& next)
{
    const auto& running = *runningEngine;
    const auto previousKsmps = running.csoundKsmps;
    const auto nextKsmps = next.csoundKsmps;
    const auto sampleIndex = running.sampleIndex;

    // Nothing plays: the new engine's first control period comes with the
    // host's next samples.
    if (running.csound == nullptr || running.csCompileResult != 0 || running.performanceFailed
        || running.csoundInputBuffer == nullptr || running.csoundOutputBuffer == nullptr
        || next.csoundInputBuffer == nullptr || next.csoundOutputBuffer == nullptr || previousKsmps <= 0
        || running.zeroDbfs <= 0.0)
        return nextKsmps;

    if (nextKsmps != previousKsmps)
        if (const auto start = bridgeControlPeriods (next); start.has_value())
            return *start;

    // The input gathered for the next control period, as much as the new
    // engine's period holds, and the output still to be played behind it.
    const auto position = juce::jmin (sampleIndex, nextKsmps);
    const auto scale = static_cast<MYFLT> (next.zeroDbfs / running.zeroDbfs);
    const auto inputs = running.engineInputChannels;
    const auto outputs = running.engineOutputChannels;

    for (int frame = 0; frame < position; ++frame)
        for (int channel = 0; channel < next.engineInputChannels; ++channel)
            next.csoundInputBuffer[frame * next.engineInputChannels + channel]
                = channel < inputs ? running.csoundInputBuffer[(sampleIndex - position + frame) * inputs + channel] * scale
                                   : 0;

    for (int frame = position, source = sampleIndex; frame < nextKsmps && source < previousKsmps; ++frame, ++source)
        for (int channel = 0; channel < next.engineOutputChannels; ++channel)
            next.csoundOutputBuffer[frame * next.engineOutputChannels + channel]
                = channel < outputs ? running.csoundOutputBuffer[source * outputs + channel] * scale : 0;

    return position;
}

std::optional<int> EngineProcessor::bridgeControlPeriods (EngineSlot& next)
{
    auto& previous = *runningEngine;
    const auto previousKsmps = previous.csoundKsmps;
    const auto nextKsmps = next.csoundKsmps;
    const auto position = previous.sampleIndex;
    const auto inputs = previous.engineInputChannels;
    const auto outputs = previous.engineOutputChannels;

    // The new engine's first period is computed from the input the host has
    // just given; without that much of it, the plain carry-over.
    if (previous.exited || position < 0 || position > previousKsmps || nextKsmps > EngineSlot::historyFrames
        || (next.engineInputChannels > 0 && previous.historyFilled < nextKsmps)
        || next.fadeFrames.size() < static_cast<size_t> (previousKsmps * next.engineOutputChannels))
        return std::nullopt;

    const auto scale = static_cast<MYFLT> (next.zeroDbfs / previous.zeroDbfs);
    const auto copyOutput = [&] (int source, int frame)
    {
        for (int channel = 0; channel < next.engineOutputChannels; ++channel)
            next.fadeFrames[static_cast<size_t> (frame * next.engineOutputChannels + channel)]
                = channel < outputs ? previous.csoundOutputBuffer[source * outputs + channel] * scale : 0;
    };

    // What the running engine still plays: the rest of its output, then the
    // start of the period it would compute from the input gathered so far
    // (the rest of that input is not there yet: silence).
    int fadeLength = 0;

    for (int source = position; source < previousKsmps; ++source)
        copyOutput (source, fadeLength++);

    if (position > 0 && previous.csoundInputBuffer != nullptr)
    {
        std::fill (previous.csoundInputBuffer + position * inputs, previous.csoundInputBuffer + previousKsmps * inputs,
                   MYFLT (0));
        int notices = 0;

        if (performControlPeriod (previous, notices) == 0)
            for (int source = 0; source < position; ++source)
                copyOutput (source, fadeLength++);
    }

    next.fadeLength = fadeLength;
    next.fadePosition = 0;

    // The new engine's first period from the host's latest input, so that
    // what it plays first lines up with what the host gave.
    for (int frame = 0; frame < nextKsmps; ++frame)
    {
        const auto age = nextKsmps - frame;
        const auto source = (previous.historyNext - age + EngineSlot::historyFrames) % EngineSlot::historyFrames;

        for (int channel = 0; channel < next.engineInputChannels; ++channel)
            next.csoundInputBuffer[frame * next.engineInputChannels + channel]
                = channel < inputs ? previous.inputHistory[static_cast<size_t> (source * inputs + channel)] * scale : 0;
    }

    int notices = 0;
    performControlPeriod (next, notices);

    if (notices != 0)
        pendingNotices.fetch_or (notices);

    return 0;
}

void EngineProcessor::retireEngine (std::unique_ptr<EngineSlot> slot) noexcept
{
    if (slot == nullptr)
        return;

    // The engine goes first: its callbacks still find the slot while it is
    // destroyed. Csound changes the destroying thread's floating-point mode.
    const CsoundEngineCalls::ScopedFloatingPointMode floatingPointMode;
    slot->csound.reset();
    slot.reset();
}

juce::ValueTree EngineProcessor::getWidgetTreeForEngine()
{
    return engineWidgetTree;
}

void EngineProcessor::publishGlobalVariables (EngineSlot& slot)
{
    auto& engine = *slot.csound;

    const auto publish = [this, &engine] (const char* name, void* object)
    {
        if (engine.QueryGlobalVariable (name) == nullptr
            && engine.CreateGlobalVariable (name, sizeof (void*)) != CSOUND_SUCCESS)
        {
            logMessage ("Could not create the Csound global variable " + juce::String (name));
            return;
        }

        *static_cast<void**> (engine.QueryGlobalVariable (name)) = object;
    };

    publish (stateDataVariable, &orchestraStateData);
    publish (identifierQueueVariable, &identifierUpdates);
    publish (widgetTreeVariable, &engineWidgetTree);
    publish (OpcodeHost::globalName, &opcodeHost);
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

EngineProcessor::EngineSlot* EngineProcessor::slotOf (CSOUND* engine)
{
    if (engine == nullptr)
        return nullptr;

    auto* variable = static_cast<EngineSlot**> (csoundQueryGlobalVariable (engine, engineSlotVariable));
    return variable != nullptr ? *variable : nullptr;
}

void EngineProcessor::messageCallback (CSOUND* engine, int attributes, const char* format, va_list args)
{
    try
    {
        const EngineGate::Pass pass (engine);

        if (! pass.isOpen())
            return;

        auto* processor = static_cast<EngineProcessor*> (csoundGetHostData (engine));

        if (processor == nullptr || format == nullptr)
            return;

        char text[2048];
        const auto length = std::vsnprintf (text, sizeof (text), format, args);

        if (length > 0)
            processor->storeEngineMessage (slotOf (engine), attributes, text,
                                           juce::jmin (length, static_cast<int> (sizeof (text)) - 1));
    }
    catch (...)
    {
    }
}

void EngineProcessor::storeEngineMessage (EngineSlot* slot, int attributes, const char* text, int length) noexcept
{
    const auto isError = (attributes & CSOUNDMSG_TYPE_MASK) == CSOUNDMSG_ERROR;

    if (slot != nullptr && slot->decipheredCodeCompiled)
    {
        // After an init or performance error the engine quotes the failing
        // statement in plain messages up to the end of a line.
        if (isError)
        {
            if (std::strncmp (text, "INIT ERROR", 10) == 0 || std::strncmp (text, "PERF ERROR", 10) == 0)
                slot->withholdingQuotedStatement = true;
        }
        else if (slot->withholdingQuotedStatement)
        {
            if (std::memchr (text, '\n', static_cast<size_t> (length)) != nullptr)
                slot->withholdingQuotedStatement = false;

            return;
        }
    }

    // Only while the document compiles, on the thread that builds the engine.
    if (slot != nullptr && slot->collectingErrors && isError)
    {
        try
        {
            slot->compileErrors += juce::String::fromUTF8 (text, length);
        }
        catch (...)
        {
        }
    }
    else if (isError)
    {
        csoundErrors.add (text, length);
    }

    if (! isConsoleNoise (text, length))
        csoundMessages.add (text, length);
}

bool EngineProcessor::isConsoleNoise (const char* text, int length) noexcept
{
    const std::string_view message (text, static_cast<size_t> (juce::jmax (0, length)));

    for (const std::string_view noise : { "midi channel", "is muted", "Score finished in csoundPerformKsmps()" })
        if (message.find (noise) != std::string_view::npos)
            return true;

    return false;
}

juce::String EngineProcessor::takeCsoundMessages()
{
    return csoundMessages.take();
}
