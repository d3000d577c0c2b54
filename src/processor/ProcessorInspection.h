#pragma once

#include "CsoundEngineSlot.h"
#include "VorristPluginProcessor.h"

// What tests and diagnostics see of a processor's private state: reads, and
// the few settings a test makes before or between the processor's own calls
// (a GUI mode, a host, a handler, a stored text). Nothing here takes the
// callback lock: a caller reads what the processor reads under it under that
// lock too. The running engine's values are read as other threads read them
// (readRunningEngine).
class EngineProcessor::Inspection
{
private:
    EngineProcessor& processor;

    // Reads the running engine as other threads do (readRunningEngine).
    template <typename Read>
    auto running (Read&& read) const
    {
        return processor.readRunningEngine (std::forward<Read> (read));
    }

public:
    explicit Inspection (EngineProcessor& processorToInspect) noexcept : processor (processorToInspect) {}

    // The running engine and its compile: 0 when the document compiled.
    Csound* engine() const { return running ([] (const EngineSlot& slot) { return slot.csound.get(); }); }
    int compileResult() const { return running ([] (const EngineSlot& slot) { return slot.csCompileResult.load(); }); }

    // Stand-ins for a compile: a result without one, or no engine at all.
    void setCompileResult (int result)
    {
        running ([result] (EngineSlot& slot) { slot.csCompileResult = result; });
    }

    void removeEngine() { processor.runningEngine->csound.reset(); }

    // Engine settings the document and the host gave.
    int samplingRate() const { return running ([] (const EngineSlot& slot) { return slot.samplingRate; }); }
    int csoundKsmps() const { return running ([] (const EngineSlot& slot) { return slot.csoundKsmps; }); }
    int outputDelay() const { return running ([] (const EngineSlot& slot) { return slot.outputDelay; }); }
    int preferredLatency() const { return running ([] (const EngineSlot& slot) { return slot.preferredLatency.load(); }); }
    int numCsoundInputChannels() const { return running ([] (const EngineSlot& slot) { return slot.numCsoundInputChannels; }); }
    int numCsoundOutputChannels() const { return running ([] (const EngineSlot& slot) { return slot.numCsoundOutputChannels; }); }
    int engineInputChannels() const { return running ([] (const EngineSlot& slot) { return slot.engineInputChannels; }); }
    int engineOutputChannels() const { return running ([] (const EngineSlot& slot) { return slot.engineOutputChannels; }); }
    int guiRefreshRate() const noexcept { return processor.guiRefreshRate; }
    int& preCycleCount() noexcept { return processor.preCycleCount; }
    std::atomic<int>& guiUpdateMode() noexcept { return processor.guiUpdateMode; }
    juce::MemoryBlock& encryptionKey() noexcept { return processor.encryptionKey; }

    // The document this instance loads and its folder (a waiting engine's).
    juce::File csdFile() const
    {
        const juce::SpinLock::ScopedLockType lock (processor.runningEngineLock);
        return processor.getLoadedSetup().csdFile;
    }

    juce::File csdFolder() const
    {
        const juce::SpinLock::ScopedLockType lock (processor.runningEngineLock);
        return processor.getLoadedSetup().csdFolder;
    }

    // Block processing: where the control period stands, the engine's
    // output buffer, the transport and MIDI waiting either way.
    int sampleIndex() const { return running ([] (const EngineSlot& slot) { return slot.sampleIndex; }); }
    const MYFLT* csoundOutputBuffer() const
    {
        return running ([] (const EngineSlot& slot) -> const MYFLT* { return slot.csoundOutputBuffer; });
    }

    const juce::AudioPlayHead::CurrentPositionInfo& hostInfo() const noexcept { return processor.hostInfo; }
    bool firstChannelInit() const noexcept { return processor.firstChannelInit; }
    std::atomic<bool>& performanceFailed() noexcept { return processor.runningEngine->performanceFailed; }
    MidiMessageQueue& midiBuffer() noexcept { return processor.midiBuffer; }
    const juce::MidiBuffer& midiOutputBuffer() const noexcept { return processor.midiOutputBuffer; }

    // What the engine's globals share with the processor.
    OrchestraStateData& orchestraStateData() noexcept { return processor.orchestraStateData; }
    const juce::ValueTree& engineWidgetTree() const noexcept { return processor.engineWidgetTree; }
    WidgetIdentifiers& identifierUpdates() noexcept { return processor.identifierUpdates; }

    // Captured graphs and the console's last text.
    const juce::OwnedArray<SignalDisplay, juce::CriticalSection>& signalArrays() const noexcept
    {
        return processor.signalArrays;
    }
    const juce::NamedValueSet& signalDisplayUpdates() const noexcept { return processor.signalDisplayUpdates; }
    const juce::String& csoundOutput() const noexcept { return processor.csoundOutput; }
    int eventMatrixCount() const noexcept { return processor.matrixEventSequencers.size(); }

    const juce::FileLogger* fileLogger() const noexcept { return processor.fileLogger.get(); }
};

inline EngineProcessor::Inspection EngineProcessor::inspect() noexcept { return Inspection (*this); }

class VorristPluginProcessor::Inspection : public EngineProcessor::Inspection
{
public:
    explicit Inspection (VorristPluginProcessor& processorToInspect) noexcept
        : EngineProcessor::Inspection (processorToInspect),
          processor (processorToInspect)
    {
    }

    // The widget trees, and the queue the widget-setting opcodes fill.
    juce::ValueTree& widgetTree() noexcept { return processor.widgetTree; }
    WidgetIdentifiers* identifierQueue() const noexcept { return processor.identifierQueue; }

    // The document and what its loading read.
    juce::File& currentCsdFile() noexcept { return processor.currentCsdFile; }
    juce::int64& csdLastModified() noexcept { return processor.csdLastModified; }
    bool autoUpdateEnabled() const noexcept { return processor.autoUpdateEnabled; }
    int& timerTicks() noexcept { return processor.timerTicks; }
    DocumentLoader& documentLoader() noexcept { return processor.documentLoader; }
    int& lineNumberOffset() noexcept { return processor.documentLoader.lineNumberOffset; }
    int& screenWidth() noexcept { return processor.documentLoader.screenWidth; }
    int& screenHeight() noexcept { return processor.documentLoader.screenHeight; }
    juce::Array<PlantImportStruct>& importedPlants() noexcept { return processor.documentLoader.importedPlants; }
    const TemporaryDocument& temporaryDocument() const noexcept { return processor.temporaryDocument; }
    std::function<void (const juce::String&)>& scriptErrorHandler() noexcept { return processor.scriptErrorHandler; }

    // The editor that is open, and what the state and presets keep.
    juce::AudioProcessorEditor* openEditor() const noexcept { return processor.openEditor; }
    int& currentZoomId() noexcept { return processor.currentZoomId; }
    juce::String& currentPresetName() noexcept { return processor.currentPresetName; }

    // The host and its parameters.
    std::atomic<int>& hostSampleRate() noexcept { return processor.hostSampleRate; }
    bool& hostIsAbletonLive() noexcept { return processor.hostIsAbletonLive; }
    const juce::OwnedArray<PluginParameter>& vorristParameters() const noexcept
    {
        return processor.vorristParameters;
    }

    juce::OwnedArray<XYPadAutomator>& xyAutomators() noexcept { return processor.xyAutomators; }

    // Where a test holds the audio thread between taking a save's request
    // and answering it (set before blocks run), and the requests a save gave
    // up on that wait for their answer.
    std::function<void (ValueRequest&)>& heldBeforeAnswer() noexcept { return processor.heldBeforeAnswer; }
    size_t requestsAwaitingAnswer() const noexcept { return processor.valueRequests.retiredCount(); }

private:
    VorristPluginProcessor& processor;
};

inline VorristPluginProcessor::Inspection VorristPluginProcessor::inspect() noexcept { return Inspection (*this); }
