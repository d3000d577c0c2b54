#pragma once

// What belongs to one engine instance besides the engine object itself, for
// the processor's own source files. A new instance is built in a slot of its
// own off the callback lock; the running one's slot is swapped in with it.

#include "EngineProcessor.h"
#include "EngineGate.h"

#include <exception>
#include <vector>
#include <mutex>

struct EngineProcessor::EngineSlot
{
    explicit EngineSlot (EngineProcessor& owner) : processor (owner) {}

    EngineProcessor& processor;

    // The slot's engine, for its whole life. The slot owns it while it is
    // built and after it is swapped out; while it runs, `csound` does.
    Csound* engine = nullptr;
    std::unique_ptr<Csound> ownedEngine;
    std::unique_ptr<CSOUND_PARAMS> params;

    juce::File file;
    juce::File folder;

    // Compiled engines start once (startEngine): the orchestra's header code
    // and the score's first events run then. Until then the slot keeps the
    // document's text for its encrypted sections.
    bool started = false;
    juce::String documentText;
    int sampleRate = 0;
    int compileResult = -1;
    int ksmps = 0;
    MYFLT* spin = nullptr;
    MYFLT* spout = nullptr;
    double zeroDbfs = 1.0;
    int engineInputs = 0;
    int engineOutputs = 0;
    int hostInputs = 0;
    int hostOutputs = 0;
    bool mainOutputIsMono = false;
    int preferredLatency = 32;
    MYFLT* transportChannels[numTransportChannels] {};

    // Set under the callback lock when the engine becomes the running one.
    // Until then its callbacks touch nothing the running engine uses: it
    // reads no host MIDI and its MIDI output waits in `midiOut`.
    std::atomic<bool> live { false };
    juce::MidiBuffer midiOut;

    // Written by the engine's own callbacks on the thread that runs it.
    bool midiInputOpen = false;
    bool decipheredCodeCompiled = false;
    bool withholdingQuotedStatement = false;

    // The engine took its exit path: it never performs again.
    bool exited = false;
    bool performanceFailed = false;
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

    // Set while the engine starts on a thread of its own: orchestra code
    // runs with the gate let go (EngineGate::runOutside).
    std::shared_ptr<EngineGate> gate;

    // Csound's error lines while the document compiles (building thread).
    bool collectingErrors = false;
    juce::String compileErrors;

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
