// Starting a compiled engine: the orchestra's header code and first control
// periods, run on a thread of its own behind the engine's gate, the limit
// the host's call waits for it, the silent stand-in meanwhile and the
// watchdog that gives up a start that never ends.

#include "CsoundEngineCalls.h"
#include "CsoundEngineSlot.h"
#include "ModuleLifetime.h"
#include "StartThreads.h"

#include <chrono>
#include <cmath>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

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
    {
        // A start that ended late settles its watchdog itself.
        joinStartWatchdog();
        return;
    }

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
    joinStartWatchdog();
}

void EngineProcessor::joinStartWatchdog()
{
    // Its start is settled by now, which ends its wait.
    if (startWatchdog.joinable())
        startWatchdog.join();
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

    // Counted from before the thread is made until its run has ended.
    const auto countedRun = [run]
    {
        run();
        StartThreads::ended();
    };

    // Joined once the start is settled within the bound; a start that goes
    // on past it keeps its thread (an orchestra's init cannot be stopped).
    std::thread starter;
    StartThreads::begun();

    try
    {
        starter = std::thread (countedRun);
    }
    catch (const std::system_error&)
    {
        countedRun();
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
        // long after is taken to be stuck and given up. Its thread may
        // outlive this processor and the host's hold on the plug-in's
        // binary: the binary stays loaded.
        ModuleLifetime::keepLoaded();

        if (starter.joinable())
            starter.detach();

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

        // Ended by the start's settling (done, replaced or given up), and
        // joined when the start is replaced or the processor goes.
        joinStartWatchdog();

        try
        {
            startWatchdog = std::thread ([job]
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
                         });
        }
        catch (const std::system_error&)
        {
        }

        return silent;
    }

    if (starter.joinable())
        starter.join();

    slot = std::move (job->slot);
    slot->gate.reset();
    csoundDestroyGlobalVariable (engine, EngineGate::globalName);

    if (job->failure != nullptr)
        std::rethrow_exception (job->failure);

    plan = std::move (job->plan);
    return slot;
}
