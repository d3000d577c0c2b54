#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <csound.hpp>

#include "Encrypt.h"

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
    // Csound's graph callbacks. They find the processor through the engine's
    // host data; make captures a graph as a record of `signalArrays`, draw
    // replaces the record's samples and raises its variable's update flag.
    static void makeGraphCallback (CSOUND* csound, WINDAT* graph, const char* name);
    static void drawGraphCallback (CSOUND* csound, WINDAT* graph);
    static void killGraphCallback (CSOUND* csound, WINDAT* graph);
    static int exitGraphCallback (CSOUND* csound);

    // The first captured graph of exactly this variable that suits the
    // display type ("waveform" and "lissajous" take plain signals, other
    // types spectra, the empty text either), or the empty record. The record
    // stays owned by the processor and valid for its life.
    const SignalDisplay* getSignalArray (const juce::String& variableName, const juce::String& displayType) const;

    // What the editor asks for: a copy of that record's samples (empty while
    // no orchestra is compiled), and whether samples of the variable were
    // drawn since it last asked, which also clears the flag.
    juce::Array<float, juce::CriticalSection> copySignalArray (const juce::String& variableName,
                                                               const juce::String& displayType) const;
    bool takeSignalDisplayUpdate (const juce::String& variableName);

    // Installs the graph callbacks on the current engine and declares it able
    // to draw graphs (they are called only when a document turns its
    // displays on with "--displays").
    void setGraphCallbacks();

    // After the document has compiled: deciphers its encrypted orchestra and
    // score sections with `encryptionKey` and hands them to the engine.
    // Sections that cannot be read are logged and nothing of them is
    // compiled; the engine's messages about deciphered code are withheld, so
    // that the code never shows in the console.
    void compileEncryptedSections();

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
    // The key of the document's encrypted sections: the build's own unless a
    // test gives another before compiling.
    juce::MemoryBlock encryptionKey { Encrypt::getBuiltInKey() };

private:
    // Both expect the lock of `signalArrays` to be held.
    SignalDisplay* findSignalDisplayWithCaption (const juce::String& caption) const;
    void setSignalDisplayUpdate (const juce::String& variableName, bool updated);

    // The result of a lookup that finds nothing; never written.
    const SignalDisplay emptySignalDisplay;

    template <typename Sample>
    void processSamples (juce::AudioBuffer<Sample>& buffer, juce::MidiBuffer& midiMessages);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CsoundPluginProcessor)
};
