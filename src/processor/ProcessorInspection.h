#pragma once

#include "VorristPluginProcessor.h"

// What tests and diagnostics see of a processor's private state: reads, and
// the few settings a test makes before or between the processor's own calls
// (a GUI mode, a host, a handler, a stored text). Nothing here takes a lock:
// a caller reads what the processor reads under its callback lock under that
// lock too.
class EngineProcessor::Inspection
{
public:
    explicit Inspection (EngineProcessor& processorToInspect) noexcept : processor (processorToInspect) {}

    // The running engine and its compile: 0 when the document compiled.
    Csound* engine() const noexcept { return processor.csound.get(); }
    int compileResult() const noexcept { return processor.csCompileResult; }

    // Stand-ins for a compile: a result without one, or no engine at all.
    void setCompileResult (int result) noexcept { processor.csCompileResult = result; }
    void removeEngine() noexcept { processor.csound.reset(); }

    // Engine settings the document and the host gave.
    const std::atomic<int>& samplingRate() const noexcept { return processor.samplingRate; }
    const std::atomic<int>& csoundKsmps() const noexcept { return processor.csoundKsmps; }
    const std::atomic<int>& preferredLatency() const noexcept { return processor.preferredLatency; }
    int numCsoundInputChannels() const noexcept { return processor.numCsoundInputChannels; }
    int numCsoundOutputChannels() const noexcept { return processor.numCsoundOutputChannels; }
    int engineInputChannels() const noexcept { return processor.engineInputChannels; }
    int engineOutputChannels() const noexcept { return processor.engineOutputChannels; }
    int guiRefreshRate() const noexcept { return processor.guiRefreshRate; }
    int& preCycleCount() noexcept { return processor.preCycleCount; }
    std::atomic<int>& guiUpdateMode() noexcept { return processor.guiUpdateMode; }
    juce::MemoryBlock& encryptionKey() noexcept { return processor.encryptionKey; }
    const juce::File& csdFile() const noexcept { return processor.csdFile; }
    const juce::File& csdFolder() const noexcept { return processor.csdFolder; }

    // Block processing: where the control period stands, the engine's
    // output buffer, the transport and MIDI waiting either way.
    int sampleIndex() const noexcept { return processor.sampleIndex; }
    const MYFLT* csoundOutputBuffer() const noexcept { return processor.csoundOutputBuffer; }
    const juce::AudioPlayHead::CurrentPositionInfo& hostInfo() const noexcept { return processor.hostInfo; }
    bool firstChannelInit() const noexcept { return processor.firstChannelInit; }
    std::atomic<bool>& performanceFailed() noexcept { return processor.performanceFailed; }
    MidiMessageQueue& midiBuffer() noexcept { return processor.midiBuffer; }
    const juce::MidiBuffer& midiOutputBuffer() const noexcept { return processor.midiOutputBuffer; }

    // What the engine's globals share with the processor.
    std::string& orchestraStateData() noexcept { return processor.orchestraStateData; }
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

private:
    EngineProcessor& processor;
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

private:
    VorristPluginProcessor& processor;
};

inline VorristPluginProcessor::Inspection VorristPluginProcessor::inspect() noexcept { return Inspection (*this); }
