#pragma once

// What belongs to one engine instance, for the processor's own source files.
// A new instance is built in a slot of its own off the callback lock, and
// swapped in for the running one under it.

#include "EngineProcessor.h"
#include "EngineGate.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <vector>

// What an engine is built for: the document handed to Csound, its folder
// (where relative names resolve), the host's sample rate and the host's
// channel counts it is compiled with (one each way when the host's main
// output is mono). A silent stand-in for an engine that is still starting
// is built for the same.
struct EngineProcessor::EngineSetup
{
    juce::File csdFile;
    juce::File csdFolder;
    int samplingRate = 44100;
    int numCsoundInputChannels = 0;
    int numCsoundOutputChannels = 0;
};

// One engine instance and everything that belongs to it. The running one is
// the processor's runningEngine: its fields are the processor's engine state,
// each read from there, and a reload swaps in a new slot whole.
struct EngineProcessor::EngineSlot : EngineSetup
{
    EngineSlot (EngineProcessor& owner, EngineSetup setup) : EngineSetup (std::move (setup)), processor (owner) {}

    EngineProcessor& processor;

    // Tells this slot's engine from every other one in the process, also
    // from a later engine at the same address.
    const std::uint64_t serial = takeSerial();

    // The pins that keep the engine from being destroyed (EnginePin).
    std::atomic<int> pins { 0 };

    // The slot's engine, for the slot's whole life, and its parameter record.
    std::unique_ptr<Csound> csound;
    std::unique_ptr<CSOUND_PARAMS> csoundParams;

    // Compiled engines start once (startEngine): the orchestra's header code
    // and the score's first events run then. Until then the slot keeps the
    // document's text for its encrypted sections.
    bool started = false;
    juce::String documentText;

    // 0 once the document compiled and the engine started.
    std::atomic<int> csCompileResult { -1 };

    // The latency setting (samples; 0 for one control period, -1 for none):
    // a new engine takes the running one's, its form may change it.
    std::atomic<int> preferredLatency { 32 };

    // What the engine gives once it started: its control period, its sample
    // buffers with their channel counts (the strides of their frames) and its
    // 0dBFS level.
    int csoundKsmps = 0;
    MYFLT* csoundInputBuffer = nullptr;
    MYFLT* csoundOutputBuffer = nullptr;
    int engineInputChannels = 0;
    int engineOutputChannels = 0;
    double zeroDbfs = 0.0;
    MYFLT* transportChannels[numTransportChannels] {};

    // Block processing: the position inside the control period, and the
    // control periods since the last GUI update request (audio thread).
    int sampleIndex = 0;
    int guiCycles = 0;

    // Set under the callback lock when the engine becomes the running one.
    // Until then its callbacks touch nothing the running engine uses: it
    // reads no host MIDI and its MIDI output waits in `midiOut`.
    std::atomic<bool> live { false };
    juce::MidiBuffer midiOut;

    // Written by the engine's own callbacks on the thread that runs it.
    bool midiInputOpen = false;
    bool decipheredCodeCompiled = false;
    bool withholdingQuotedStatement = false;

    // The engine took its exit path: it never performs again. Its latest
    // control period failed (read on other threads).
    bool exited = false;
    std::atomic<bool> performanceFailed { false };
    bool nonFiniteReported = false;

    // The last input frames the engine was given, as its input buffer holds
    // them: a ring of historyFrames, written on the audio thread. An engine
    // that replaces it with another control period computes its first one
    // from them.
    static constexpr int historyFrames = 4096;
    std::vector<MYFLT> inputHistory;
    int historyNext = 0;
    int historyFilled = 0;

    // When the control period changed at the swap: the output the replaced
    // engine had still to play (in this engine's frame layout and scale),
    // faded out under this engine's first samples.
    std::vector<MYFLT> fadeFrames;
    int fadeLength = 0;
    int fadePosition = 0;

    // The first fadeHold frames of the fade are the replaced engine's alone:
    // this engine's output, delayed, has not arrived yet.
    int fadeHold = 0;

    // The output's delay behind the control period, in samples: a reload to
    // a shorter control period keeps the output's timing (the latency the
    // replaced engine had) by delaying this engine's output by the
    // difference. delayFrames holds outputDelay frames of the host's
    // output (engineOutputChannels each), delayNext the oldest.
    int outputDelay = 0;
    std::vector<MYFLT> delayFrames;
    int delayNext = 0;

    // Holds of writers that make storage with the engine's allocator
    // (EngineProcessor::prepareHandedText): the engine is not destroyed
    // while one is out.
    std::atomic<int> storageHolds { 0 };

    // The output's latency (csoundKsmps + outputDelay) when the host was
    // first told a latency for this run of the output: the control period
    // of the engine that started it afresh, carried over by every swap that
    // keeps the output going. A latency setting of the form counts from it.
    int latencyReference = 0;

    // Set while the engine starts on a thread of its own: orchestra code
    // runs with the gate let go (EngineGate::runOutside).
    std::shared_ptr<EngineGate> gate;

    // Csound's error lines while the document compiles (building thread).
    bool collectingErrors = false;
    juce::String compileErrors;

    static std::uint64_t takeSerial() noexcept
    {
        static std::atomic<std::uint64_t> lastSerial { 0 };
        return ++lastSerial;
    }

    JUCE_DECLARE_NON_COPYABLE (EngineSlot)
};

// Channel values read from a widget tree under the callback lock, then
// written into an engine; what the run decides for the processor is
// committed under the lock again.
struct EngineProcessor::ChannelPlan
{
    struct Write
    {
        juce::String name;
        bool isText = false;
        double number = 0.0;
        juce::String text;

        // A copy of a text list whose chosen item is the text, listed off
        // the lock.
        juce::ValueTree textList;

        // A copy of a file button whose `file` is the text: the full path
        // of the file it names when there is one, looked up off the lock.
        juce::ValueTree fileButton;
    };

    std::vector<Write> writes;
    std::optional<int> formLatency;
    std::vector<std::pair<juce::ValueTree, double>> sliderDefaults;
    std::optional<juce::AudioPlayHead::CurrentPositionInfo> transport;
    int extraPeriods = 0;

    // Set by the run: whether it ran, and what its control periods have to
    // say (Notice bits: a stop, samples replaced).
    bool ran = false;
    int notices = 0;
};

// An engine's start on a thread of its own, shared by that thread, the
// thread that waits for it and whatever replaces it.
struct EngineProcessor::StartJob
{
    EngineProcessor* processor = nullptr;
    std::shared_ptr<EngineGate> gate = std::make_shared<EngineGate>();
    std::unique_ptr<EngineSlot> slot;
    std::optional<juce::ValueTree> widgetData; // present when the engine's channels are initialised
    std::optional<ChannelPlan> plan;
    std::exception_ptr failure;

    // Signalled once the start is settled: done, replaced or given up.
    juce::WaitableEvent settled { true };

    enum class State
    {
        running,
        finished, // done while the host's call waited for it
        late,     // done after the host's call returned: its thread swaps it in
        replaced  // given up or replaced: nothing of the processor is touched any more
    };

    // Guards the state and hostGone; never held while waiting for the build
    // or the callback lock. Once the state is `replaced` the starting thread
    // destroys the slot without it.
    std::mutex mutex;
    State state = State::running;
    bool hostGone = false;
};
