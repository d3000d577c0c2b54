// The engine's global variables: the processor's shared objects published to
// an engine and taken back, and the slot and widget tree they lead to.

#include "CsoundEngineSlot.h"
#include "EngineGlobalVariables.h"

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

juce::ValueTree EngineProcessor::getWidgetTreeForEngine()
{
    return engineWidgetTree;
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

EngineProcessor::EngineSlot* EngineProcessor::slotOf (CSOUND* engine)
{
    if (engine == nullptr)
        return nullptr;

    auto* variable = static_cast<EngineSlot**> (csoundQueryGlobalVariable (engine, engineSlotVariable));
    return variable != nullptr ? *variable : nullptr;
}
