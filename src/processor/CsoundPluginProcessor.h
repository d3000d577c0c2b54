#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <csound.hpp>

#include <memory>

// One event-sequencer widget's matrix: its channel and its rows of cell texts.
// The editor creates and fills the records; the processor owns them.
struct MatrixEventSequencer
{
    juce::String channel;
    juce::OwnedArray<juce::StringArray> events;
};

// The audio processor that hosts one Csound engine. It owns the engine, runs
// the orchestra on the host's audio thread and keeps the state that the
// engine's callbacks, the editor and the GUI sync share with it.
class CsoundPluginProcessor : public juce::AudioProcessor,
                              public juce::AsyncUpdater
{
public:
    // One captured Csound graph.
    struct SignalDisplay
    {
        float yScale = 0.0f;
        int windowId = -1;
        int minimum = 0;
        int maximum = 0;
        int numPoints = 0;
        juce::String caption;
        juce::String variableName;
        juce::Array<float, juce::CriticalSection> points;
    };

    CsoundPluginProcessor (const juce::File& document, const BusesProperties& buses);
    ~CsoundPluginProcessor() override;

    //==========================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    void processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midiMessages) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void handleAsyncUpdate() override;

    //==========================================================================
    virtual void sendChannelDataToCsound();
    virtual void getIdentifierDataFromCsound();
    virtual void getChannelDataFromCsound();
    virtual void initAllCsoundChannels (juce::ValueTree widgetData);

    // Builds a new engine, compiles the document with it and caches its
    // buffers; true when the compile succeeded. The last argument is unused.
    bool setupAndCompileCsound (juce::File csdFile, juce::File csdFolder, int sampleRate, bool);

    // Tears down what belongs to the current engine instance.
    void resetCsound();

    // Writes one line to this instance's log: its log file when the document
    // asked for one, otherwise the framework's logger (standard error when
    // none is installed).
    void logMessage (const juce::String& message);

    //==========================================================================
    bool firstChannelInit = true;
    bool mainOutputIsMono = false;
    juce::AudioPlayHead::CurrentPositionInfo hostInfo;
    int eventMatrixCount = 0;
    int preCycleCount = 0;
    juce::MidiKeyboardState keyboardState;
    juce::OwnedArray<MatrixEventSequencer> matrixEventSequencers;
    juce::OwnedArray<SignalDisplay, juce::CriticalSection> signalArrays;
    int guiUpdateMode = 1;
    juce::MidiBuffer midiOutputBuffer;
    int guiCycles = 0;
    int guiRefreshRate = 128;
    juce::MidiBuffer midiBuffer;
    juce::String csoundOutput;
    std::unique_ptr<CSOUND_PARAMS> csoundParams;
    int csCompileResult = -1;
    int numCsoundOutputChannels = 0;
    int numCsoundInputChannels = 0;
    int bufferPosition = 0;
    juce::NamedValueSet signalDisplayUpdates;
    double zeroDbfs = 0.0;
    MYFLT* csoundInputBuffer = nullptr;
    MYFLT* csoundOutputBuffer = nullptr;
    int samplingRate = 44100;
    int sampleIndex = 0;
    int csoundKsmps = 0;
    juce::File csdFile;
    juce::File csdFolder;
    std::unique_ptr<Csound> csound;
    std::unique_ptr<juce::FileLogger> fileLogger;
    bool performanceFailed = false;
    int preferredLatency = 32;

private:
    template <typename Sample>
    void processSamples (juce::AudioBuffer<Sample>& buffer, juce::MidiBuffer& midiMessages);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CsoundPluginProcessor)
};
