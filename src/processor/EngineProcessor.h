#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <csound.hpp>

#include "CsoundMessageStore.h"
#include "Encrypt.h"
#include "EngineWriteRing.h"
#include "FolderListings.h"
#include "LockTurns.h"
#include "MidiMessageQueue.h"
#include "OpcodeHost.h"
#include "OrchestraStateData.h"
#include "WidgetIdentifiers.h"

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <optional>
#include <string>
#include <vector>

class KeyboardNoteBridge;

// One event-sequencer widget's matrix: its channel and its columns of cell
// texts, one per row.
// The editor creates and fills the records; the processor owns them.
struct MatrixEventSequencer
{
    juce::String channel;
    juce::OwnedArray<juce::StringArray> events;
};

// The audio processor that hosts one Csound engine. It owns the engine, runs
// the orchestra on the host's audio thread and keeps the state that the
// engine's callbacks, the editor and the GUI sync share with it.
class EngineProcessor : public juce::AudioProcessor,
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

    EngineProcessor (const juce::File& document, const BusesProperties& buses);
    ~EngineProcessor() override;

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
    // The running engine's channels from the widget tree, its reserved
    // channels and the transport the last block read (defaults before the
    // first block), then its first control periods: under the callback lock,
    // since the engine plays. A new engine is initialised before it is
    // swapped in instead (compileAndInitialiseCsound).
    virtual void initAllCsoundChannels (juce::ValueTree widgetData);

    // Builds a new engine, compiles the document with it at sampleRate and
    // swaps it in for the running one; true when the compile succeeded. A
    // successful compile resumes processing, a failed one suspends it. The
    // engine is created and compiled off the callback lock, which is only
    // held for the swap; the old engine is destroyed after it. The last
    // argument is unused.
    bool setupAndCompileCsound (juce::File csdFile, juce::File csdFolder, int sampleRate, bool = false);

    // The same, and the new engine's channels are initialised from the tree
    // and its first control periods run before it is swapped in, so that
    // block processing goes on undisturbed while a document is reloaded.
    bool compileAndInitialiseCsound (juce::File csdFile, juce::File csdFolder, int sampleRate, juce::ValueTree widgetData);

    // Tears down what belongs to the current engine instance: its global
    // variables and parameter record. The engine object itself stays.
    void resetCsound();

    // One "--omacro:NAME=value" option per "#define NAME value" line of the
    // widget section (from the line holding "<Vorrist" to the first line
    // holding "</Vorrist>"). Every "#" is removed; the value is the rest of
    // the line as written, tokens joined by single blanks, quotes kept.
    static juce::StringArray getMacroOptions (const juce::StringArray& documentLines);

    // Writes the host transport into its channels after a control period.
    void sendHostDataToCsound();

    // The one route by which the editor and its widgets write channels
    // straight into the engine, on the message thread. While blocks run on
    // another thread, a write waits in a ring that thread drains at its next
    // block's start, so the audio thread never waits for the writer.
    // Otherwise they write under the callback lock, so an engine that
    // another thread replaces is never written while it goes (runUnderLock:
    // the message thread never waits long for it; a write that finds it
    // busy is made later). Either way the engine sees the writes in order.
    // Nothing is written with an empty name, without an engine or, unless
    // compiledOnly is false, while the document is not compiled. True when
    // written, or left for later while the document is compiled. Inside the
    // lock they only write the channel: no host call, tree change or file
    // access.
    bool writeWidgetChannel (const juce::String& name, double value, bool compiledOnly = true);
    bool writeWidgetStringChannel (const juce::String& name, const juce::String& text, bool compiledOnly = true);

    // Texts of at least this many bytes reach a string channel by pointer:
    // the writer copies them into storage the channel takes as it is.
    static constexpr size_t handedTextMinimum = 16 * 1024;

    // Runs a short write (a copy into the engine or a shared tree) under the
    // callback lock, which it only tries for a moment (LockTurns::patience):
    // while it is busy (a long block, or an orchestra stuck in a control
    // period) the write waits in a bounded queue, and the message thread's
    // timers make it, in order, once the lock is free. Any thread but the
    // audio thread may call it. Returns the write's result, or `expected`
    // when it was left for later.
    bool runUnderLock (std::function<bool()> write, bool expected = true);

    // The callback lock's turns for a job of the editor or the message
    // thread's timers: they only try the lock.
    LockTurns getLockTurns();

    // One try of the callback lock by the message thread's rule (it waits
    // at most LockTurns::patience, and not at all while the lock has been
    // busy for long); true when held, and the caller exits it.
    bool tryCallbackLock();

    // Writes of the message thread left for later at most; the oldest go
    // first when more come, and the log says so.
    static constexpr size_t maxDeferredWrites = 4096;

    // Suspends block processing, or resumes it. The LV2 wrapper hands the
    // input to the outputs while the processor is suspended: there it is
    // never suspended, and blocks are silent without a running orchestra.
    void suspendUntilCompiled (bool suspend);

    // Whether an engine exists, whether it compiled the document, and
    // whether its latest control period failed; read without the callback
    // lock (the swap sets them under it).
    bool hasEngine() const;
    bool isDocumentCompiled() const;
    bool hasPerformanceFailed() const;

    // Whether the document compiled: it plays, or it waits for the host's
    // first prepareToPlay to start.
    bool compilesDocument() const;

    // The folder of the document this instance loads, copied under the
    // callback lock; before the first compile the folder of the document it
    // was made for. Relative file names of this instance resolve here, never
    // in the working folder that every instance in the host shares.
    juce::File getDocumentFolder() const;

    // The folders this instance's widgets list, each read once per load and
    // once per editor (FolderListings).
    FolderListings& getFolderListings() noexcept { return folderListings; }

    // Takes a new latency setting (samples; 0 for one control period, -1 for
    // none) and reports the resulting latency to the host. Not under the
    // callback lock.
    void setPreferredLatency (int samples);

    // What the engine printed since the last call (for the console), without
    // the messages the console never shows (isConsoleNoise).
    juce::String takeCsoundMessages();

    // A console registers while it exists: it takes and logs the engine's
    // whole output. Without one, serviceAudioThreadRequests logs the
    // engine's error lines on their own. Message thread.
    void addCsoundOutputReader() noexcept { ++csoundOutputReaders; }
    void removeCsoundOutputReader() noexcept { --csoundOutputReaders; }

    // Message-thread side of what the audio thread asks for: the GUI update
    // it requested, log lines about a performance that stopped, about
    // samples replaced or with the engine's errors, and on-screen keyboard
    // state. A timer calls it while
    // the processor is prepared; tests call it directly.
    void serviceAudioThreadRequests();

    // Whether block processing asked for a GUI update since the last call;
    // clears the request.
    bool takeGuiUpdateRequest() noexcept { return guiUpdateRequested.exchange (false); }

    // Engine messages left out of the console: MIDI channel assignments,
    // muted instruments and the end of the score.
    static bool isConsoleNoise (const char* text, int length) noexcept;

    //==========================================================================
    // Function tables of the running engine, for the editor's table views
    // (EngineProcessorTables.cpp). The engine calls are made under the
    // callback lock, so they never meet a control period or a reload; memory
    // is allocated outside it.

    // A copy of a table's contents (its length, without the guard point);
    // nothing without a compiled document or when no table has that number.
    // A long table is copied a slice at a time: the lock is held for a few
    // thousand points at most.
    std::optional<std::vector<MYFLT>> copyFunctionTable (int tableNumber);

    // A table's numbers as an f-statement reads them: the table number, 0, its
    // length, the GEN number and the GEN arguments ("1" in place of none);
    // nothing without a compiled document or when no table has that number.
    std::optional<std::vector<double>> getFunctionTableStatement (int tableNumber);

    // The table of an f-statement (p-fields p2 on: start, size, GEN number,
    // arguments). One that fits in an event block is built by Csound's GEN
    // routine under a number of its own, copied out and deleted again;
    // longer ones (GEN 2, 5 and 7 only) are computed as Csound steps them.
    // Nothing without a compiled document or when the GEN routine fails.
    // Holds the callback lock only to reach the engine.
    std::optional<std::vector<MYFLT>> previewFunctionTable (const std::vector<double>& fields);

    // GEN 2, 5 and 7 (either sign) computed without the engine, for
    // statements of any length; nothing for other GEN numbers, a bad size,
    // negative lengths or GEN 5 values at or below 0.
    static std::optional<std::vector<MYFLT>> generateBreakpointTable (const std::vector<double>& fields);

    // Replaces the points of a table of the same length (and its guard
    // point) under the callback lock, between two blocks; false without a
    // compiled document or such a table.
    bool writeFunctionTable (int tableNumber, const std::vector<MYFLT>& contents);

    // The most p-fields of one f-statement that Csound takes in full; it
    // ignores those after.
    static int getMaxStatementFields() noexcept;

    // Hands a line to the engine as a real-time score event; false without an
    // engine.
    bool sendScoreLine (const juce::String& line);

    // A number as a score line or a statement word gives it: the shortest
    // text that reads back as the same double ("1024", "0.5", "0.1").
    static juce::String formatScoreNumber (double value);

    // The widget tree that the engine's global "vorristWidgetsValueTree"
    // shares, published before the orchestra's header code runs. The base
    // processor has none until initAllCsoundChannels is given one.
    virtual juce::ValueTree getWidgetTreeForEngine();

    // Tells the engines' widget index that widgets were taken out of that
    // tree. The caller holds the callback lock.
    void noteWidgetsTakenOut() noexcept { ++opcodeHost.widgetTreeVersion; }

    // Engine callbacks, installed on every new instance. None of them lets
    // an exception reach the engine.
    static int openMidiInputDevice (CSOUND* csound, void** userData, const char* device);
    static int readMidiData (CSOUND* csound, void* userData, unsigned char* buffer, int maxBytes);
    static int openMidiOutputDevice (CSOUND* csound, void** userData, const char* device);
    static int writeMidiData (CSOUND* csound, void* userData, const unsigned char* bytes, int count);
    static void makeGraphCallback (CSOUND* csound, WINDAT* graph, const char* name);
    static void drawGraphCallback (CSOUND* csound, WINDAT* graph);
    static void killGraphCallback (CSOUND* csound, WINDAT* graph);
    static int exitGraphCallback (CSOUND* csound);

    // Writes one line to this instance's log: its log file when the document
    // asked for one, otherwise the framework's logger (standard error when
    // none is installed).
    void logMessage (const juce::String& message);

    // Replaces this instance's log file writer; loggers of any thread see
    // either the old one or the new one.
    void setFileLogger (std::unique_ptr<juce::FileLogger> logger);

    //==========================================================================
    // Signal capture. The graph callbacks above find the processor through
    // the engine's host data: make captures a graph as a record of
    // `signalArrays`, draw replaces the record's samples and counts one more
    // drawing of its variable.

    // The first captured graph of exactly this variable that suits the
    // display type ("waveform" and "lissajous" take plain signals, other
    // types spectra, the empty text either), or the empty record. The record
    // stays owned by the processor and valid for its life.
    const SignalDisplay* getSignalArray (const juce::String& variableName, const juce::String& displayType) const;

    // What the editor asks for: a copy of that record's samples (empty while
    // no orchestra is compiled), and how many times samples of the variable
    // were drawn (0 before the first drawing). Asking changes nothing, so
    // every display of a variable sees every new drawing.
    juce::Array<float, juce::CriticalSection> copySignalArray (const juce::String& variableName,
                                                               const juce::String& displayType) const;
    juce::uint64 getSignalDisplayUpdateCount (const juce::String& variableName) const;

    // The on-screen keyboard's note state, which the engine's MIDI input
    // reads; the keyboard widget plays into it.
    juce::MidiKeyboardState& getKeyboardState() noexcept { return keyboardState; }

    // The event sequencers' matrices, by channel (message thread).
    juce::OwnedArray<MatrixEventSequencer>& getMatrixEventSequencers() noexcept { return matrixEventSequencers; }
    const juce::OwnedArray<MatrixEventSequencer>& getMatrixEventSequencers() const noexcept { return matrixEventSequencers; }

    // The sample rate the running engine was compiled at.
    int getEngineSampleRate() const;

    // takeCsoundMessages, also kept as the console's last text.
    juce::String takeConsoleText()
    {
        csoundOutput = takeCsoundMessages();
        return csoundOutput;
    }

    // Tests and diagnostics read the processor's private state through an
    // Inspection (ProcessorInspection.h).
    class Inspection;
    Inspection inspect() noexcept;

    // Room for MIDI waiting in either direction; what does not fit is dropped.
    static constexpr int midiQueueCapacity = 1 << 15;

    // Bytes of engine MIDI handed to the host per block, beyond what the
    // host's buffer already held: as much as the plug-in wrappers reserve,
    // so that the host's buffer never grows on the audio thread. The rest
    // waits for the next block.
    static constexpr int hostMidiBytesPerBlock = 2048;

    // Header values beyond this are taken as a mistake: the engine would
    // allocate its buffers for them.
    static constexpr int maxKsmps = 65536;

    // "HOST_BPM", "TIME_IN_SECONDS", "IS_PLAYING", "IS_RECORDING",
    // "HOST_PPQ_POS", "TIME_IN_SAMPLES", "TIME_SIG_DENOM", "TIME_SIG_NUM".
    static constexpr int numTransportChannels = 8;

    // How long a load or prepareToPlay waits for the orchestra's header code
    // and its first control periods. An engine that takes longer goes on
    // starting on its own thread while the plug-in is silent, and plays as
    // soon as it is done; a reload, another compile or the processor's end
    // replaces it.
    static constexpr int orchestraStartLimitSeconds = 5;

    // A start still running this long is given up: its orchestra is taken
    // to be stuck, and the plug-in stays silent until a reload compiles.
    static constexpr int orchestraGiveUpSeconds = 120;

protected:
    // State the plug-in's processor shares with this base.
    int preCycleCount = 0;
    // Read by widget setters of an engine that is being built, without the
    // callback lock.
    std::atomic<int> guiUpdateMode { 1 };
    int guiRefreshRate = 128;

    // Objects the engine's global variables point at. The processor owns them
    // for its whole life, so a recompile never leaves a dangling pointer:
    // "vorristData" (the orchestra's JSON state as UTF-8 text),
    // "vorristWidgetsValueTree" (a tree sharing the widget tree),
    // "vorristWidgetData" (the identifier-update queue) and
    // OpcodeHost::globalName (the document folder and log the
    // plug-in's opcodes use).
    // Every engine of the processor shares them: while a reload builds a new
    // engine, its header code and first control periods run on the loading
    // thread without the callback lock, beside the running engine on the
    // audio thread. Opcodes reach them under the callback lock (which the
    // audio thread already holds) or a lock of the object's own, and act on
    // the engine they are called with, never on the running one.
    OrchestraStateData orchestraStateData;
    juce::ValueTree engineWidgetTree;
    WidgetIdentifiers identifierUpdates;

    // The queue an engine's widget setters find once a new engine is being
    // built to replace it: it takes no records.
    WidgetIdentifiers retiredIdentifierUpdates;

    // The tree such an engine's opcodes reach from then on: its own, so that
    // the new engine's tree is the loading thread's alone until the swap.
    juce::ValueTree retiredWidgetTree;
    OpcodeHost opcodeHost;

    // Writes a text into a string channel of the engine.
    static void setStringChannel (Csound& engine, const char* name, const juce::String& text);

    // Copies `bytes` of values into the points of an engine's table of as
    // many points, and its guard point; false when it has another size.
    static bool writeTableContents (Csound& engine, int tableNumber, const void* contents, size_t bytes) noexcept;

    // What VorristPluginProcessor::prepareToPlay adds to the base: with a
    // tree, a recompile also initialises the new engine's channels before
    // it is swapped in. True when the engine was rebuilt.
    bool prepareEngine (double sampleRate, int samplesPerBlock, const juce::ValueTree* widgetData);

    // Message-thread work of this instance (its timers) runs through here.
    // Once stopMessageThreadWork has returned, no such work runs or starts:
    // destructors call it once their timers are stopped, on whatever thread
    // the host releases the plug-in, and it waits for work that already
    // runs. Off the message thread it also waits for the message thread to
    // end what it is doing: the framework calls a timer's callback with its
    // timer lock released, so a callback of a timer just stopped may still
    // be under way there.
    template <typename Work>
    void runMessageThreadWork (Work&& work)
    {
        const juce::ScopedLock lock (messageThreadWorkLock);

        if (! messageThreadWorkStopped)
            work();
    }

    void stopMessageThreadWork();

    // An engine's start still running on its own thread calls into this
    // processor, virtual functions of the derived class among them, and
    // swaps its engine in once it is done: the destructor of the most
    // derived class replaces it first, before anything of that class goes.
    // Once it has returned the start reaches nothing of this processor.
    void replaceStartForDestruction();

    // Makes the writes that runUnderLock left for later, as far as the lock
    // lets it (message thread).
    void applyDeferredWrites();

    // What the message thread's tries of the callback lock found.
    LockTurns::Refusals lockRefusals;

    // Set once a host has given its sample rate (prepareToPlay).
    std::atomic<bool> hostRateKnown { false };

    // Whether a load before the host's first prepareToPlay only compiles:
    // the orchestra then starts once, at the host's rate, instead of at a
    // guessed rate and again at the host's. Set by the plug-in's entry
    // point.
    bool deferStartUntilPrepared = false;

    // Whether a load compiled an engine that waits for the host's rate.
    bool hasWaitingEngine() const;

public:
    // Defined in CsoundEngineSlot.h, for the processor's own source files.
    struct EngineSetup;
    struct EngineSlot;
    struct ChannelPlan;

protected:
    // The running engine: the engine instance and all that belongs to it
    // (the compile result, the document, rate and channels it was built for,
    // its buffers, control period and latency setting ...), each kept there
    // only. There is always one: before the first build, one without an
    // engine for the processor's document. A build swaps another in under
    // the callback lock and runningEngineLock; the audio thread and whoever
    // holds the callback lock or engineBuildLock read it as it is, other
    // threads through readRunningEngine.
    std::unique_ptr<EngineSlot> runningEngine;

    // Reads the running engine on a thread that holds neither the callback
    // lock nor engineBuildLock: the slot stays while `read` runs, which takes
    // copies and returns at once.
    template <typename Read>
    auto readRunningEngine (Read&& read) const
    {
        const juce::SpinLock::ScopedLockType lock (runningEngineLock);
        return read (*runningEngine);
    }

    // The running engine, and the same only when it compiled the document;
    // null otherwise. The caller holds the callback lock or engineBuildLock.
    Csound* getRunningCsound() const noexcept;
    Csound* getCompiledCsound() const noexcept;

    // The running engine's serial number, which no other engine of the
    // process has; the caller holds the callback lock or engineBuildLock.
    std::uint64_t getRunningEngineSerial() const noexcept;

    // Keeps the engine of that serial from being destroyed while it lives,
    // when that engine still runs (else it holds nothing and converts to
    // false): the records of its channels that the blocks found stay valid,
    // to be read under the channels' own locks without the callback lock.
    // A replaced engine is destroyed once no pin holds it; a pin is held
    // only while such texts are read. Any thread.
    class EnginePin
    {
    public:
        EnginePin() = default;
        explicit EnginePin (std::atomic<int>* heldCount) noexcept : count (heldCount) {}
        EnginePin (EnginePin&& other) noexcept : count (std::exchange (other.count, nullptr)) {}
        EnginePin& operator= (EnginePin&&) = delete;
        ~EnginePin();

        explicit operator bool() const noexcept { return count != nullptr; }

    private:
        std::atomic<int>* count = nullptr;
    };

    EnginePin pinRunningEngine (std::uint64_t engineSerial) const noexcept;

    // The running engine's serial number; any thread.
    std::uint64_t readRunningEngineSerial() const noexcept;

    // Whether the running engine compiled the document; any thread.
    bool compileSucceeded() const;

protected:
    // At the end of a block in which a GUI update fell due, before it is
    // requested: publishes what the message thread's GUI sync reads, on the
    // audio thread under the callback lock, without waiting or allocating.
    // The base publishes nothing.
    virtual void publishGuiState() noexcept {}

    // At the end of every other block: looks a share of the channels up
    // that the next publishGuiState reads, so that no block looks them all
    // up at once. The base has none.
    virtual void prepareGuiState() noexcept {}

    // At the end of every block, after publishGuiState: answers the one-off
    // copy a save or a preset store asked for, if any, on the audio thread
    // under the callback lock, without waiting or allocating. The base has
    // none to answer.
    virtual void answerValueRequest() noexcept {}

    // When the latest block ended (the framework's millisecond counter), and
    // on which thread.
    std::atomic<juce::uint32> lastBlockEnd { 0 };
    std::atomic<juce::Thread::ThreadID> lastBlockThread { nullptr };

    // How many milliseconds the latest block took, from its start to its
    // answer of a value request: a busy machine or a sanitizer's build makes
    // blocks take longer than they are long.
    std::atomic<juce::uint32> lastBlockMs { 0 };

public:
    // How long after the latest block of another thread the audio counts as
    // stopped: the message thread then reads and writes the engine itself,
    // under a try of the lock.
    static constexpr juce::uint32 audioQuietMs = 250;

protected:

    // Whether blocks run on a thread other than the caller's and ran within
    // audioQuietMs: what the caller writes then waits for that thread's
    // next block, and what it reads was published by it.
    bool blocksRunElsewhere() const noexcept;

    // Whether the caller is the thread that runs the blocks, and one ran
    // within audioQuietMs: what it writes waits for its own next block.
    bool blocksRunHere() const noexcept;

    // Makes the writes into the engine that wait for it, in the order they
    // were made (their tickets): the records of engineWrites, merged with
    // the subclass's pending writes (host parameters' values). The caller
    // holds the callback lock. The audio thread calls it at each block's
    // start; a reader of the engine on the message thread calls it first,
    // so that it reads the editor's own writes. Writes that name a channel
    // (each a lookup in the engine) are made up to `budget` at a time; the
    // rest, and everything after the first write left, wait for the next
    // call. Nothing made after a write of runUnderLock still waiting is made
    // before it. True when nothing made before the call is left.
    bool drainEngineWrites (int budget = namedWritesPerDrain) noexcept;

    // The budget of a block's drain; a message-thread drain has a larger
    // one (it holds the lock the blocks wait for, briefly all the same).
    static constexpr int namedWritesPerBlock = 256;
    static constexpr int namedWritesPerDrain = 4096;

    // A ticket in the order of the writes into the engine, for a write that
    // waits outside engineWrites (EngineWriteRing::takeTicket).
    std::uint64_t takeWriteTicket() noexcept { return engineWrites.takeTicket(); }

    // The ticket of a pending write whose low 32 bits are `low`, taken
    // before the call (tickets increase by one a write).
    std::uint64_t widenTicket (std::uint32_t low) const noexcept
    {
        const auto next = engineWrites.nextTicket();
        return next - static_cast<std::uint32_t> (static_cast<std::uint32_t> (next) - low);
    }

    // The subclass's writes that wait outside engineWrites, for
    // drainEngineWrites (under the callback lock): it takes them, sorted by
    // ticket; makes those before a ticket, spending the budget on writes
    // that name a channel (false when it ran out: the write stays); and
    // keeps those it did not make for the next drain (true when one of them
    // was made before the ticket given).
    virtual void takePendingWrites() noexcept {}
    virtual bool makePendingWritesBefore (std::uint64_t, int&) noexcept { return true; }
    virtual bool keepPendingWrites (std::uint64_t) noexcept { return false; }

    // Gives a channel plan the values the host parameters hold where they
    // are ahead of the widget trees; the base has none. Called at the end of
    // planning, on the thread that plans, without the callback lock.
    virtual void adjustChannelPlan (ChannelPlan&) {}

private:
    class RequestTimer;

    bool firstChannelInit = true;
    bool mainOutputIsMono = false;
    FolderListings folderListings;
    juce::AudioPlayHead::CurrentPositionInfo hostInfo;
    juce::MidiKeyboardState keyboardState;
    juce::OwnedArray<MatrixEventSequencer> matrixEventSequencers;
    juce::OwnedArray<SignalDisplay, juce::CriticalSection> signalArrays;
    juce::MidiBuffer midiOutputBuffer;
    MidiMessageQueue midiBuffer { midiQueueCapacity };
    juce::String csoundOutput;
    juce::NamedValueSet signalDisplayUpdates;
    std::unique_ptr<juce::FileLogger> fileLogger;

    // The editor's writes into the engine while blocks run on another
    // thread: that thread makes them at its next block's start.
    EngineWriteRing engineWrites;

    // Adds a write to engineWrites when blocks run elsewhere and no write
    // waits in deferredWrites (which would have to go first); false when
    // the caller writes another way.
    bool queueEngineWrite (EngineWriteRing::Kind kind, bool compiledOnly, const juce::String& name, double value,
                           const void* payload = nullptr, size_t payloadSize = 0);

    // Makes one record of engineWrites on the running engine.
    void makeEngineWrite (const EngineWriteRing::Write& write) noexcept;

    // A text for a string channel in storage of the running engine's own
    // allocator (EngineProcessorHandedTexts.cpp): made by the writer, off
    // every lock; the channel takes it by a swap under its own lock
    // (installHandedText, under the callback lock), so that neither a block
    // nor a holder of the lock copies the text.
    struct HandedText
    {
        std::uint64_t engineSerial;
        char* storage;
        size_t length;
    };

    std::optional<HandedText> prepareHandedText (const char* bytes, size_t length);
    bool installHandedText (const char* name, const HandedText& text) noexcept;

    // Storage a string channel gave up for a handed text: large storage is
    // freed on the message thread (releaseRetiredStorage), through a ring
    // that the drains of the engine's writes fill under the callback lock.
    struct RetiredStorage
    {
        std::uint64_t engineSerial;
        void* storage;
    };

    std::array<RetiredStorage, 64> retiredStorage {};
    std::atomic<size_t> retiredWritten { 0 };
    std::atomic<size_t> retiredRead { 0 };
    void retireStorage (EngineSlot& slot, void* storage, size_t size) noexcept;
    void releaseRetiredStorage();
    static void waitForStorageHolds (EngineSlot& slot) noexcept;

    // The message thread's writes that found the callback lock busy, with
    // their tickets, and how many of them were dropped since the log last
    // said so. oldestDeferredTicket is the first one's (the largest ticket
    // while none waits): no write made after it is made before it.
    struct DeferredWrite
    {
        std::uint64_t ticket;
        std::function<bool()> write;
    };

    juce::CriticalSection deferredWritesLock;
    std::deque<DeferredWrite> deferredWrites;
    std::atomic<std::uint64_t> oldestDeferredTicket { ~std::uint64_t (0) };
    int droppedDeferredWrites = 0;

    // Under deferredWritesLock, after deferredWrites changed.
    void noteOldestDeferred() noexcept
    {
        oldestDeferredTicket.store (deferredWrites.empty() ? ~std::uint64_t (0) : deferredWrites.front().ticket);
    }

    // Makes the writes made before `ticket`; under the callback lock.
    bool drainEngineWritesBefore (std::uint64_t ticket, int budget) noexcept;

    // Guards the runningEngine pointer besides the callback lock (it is
    // swapped under both), so that other threads read the running engine
    // without waiting for a block.
    mutable juce::SpinLock runningEngineLock;

    // The key of the document's encrypted sections: the build's own unless a
    // test gives another before compiling.
    juce::MemoryBlock encryptionKey { Encrypt::getBuiltInKey() };

    // Both expect the lock of `signalArrays` to be held. The count of a
    // variable exists from its graph's set-up on, so that counting a
    // drawing allocates nothing on the engine's thread.
    SignalDisplay* findSignalDisplayWithCaption (const juce::String& caption) const;
    void countSignalDisplayUpdate (const juce::String& variableName, bool drawn);

    // The result of a lookup that finds nothing; never written.
    const SignalDisplay emptySignalDisplay;

    template <typename Sample>
    void processSamples (juce::AudioBuffer<Sample>& buffer, juce::MidiBuffer& midiMessages);

    // Engine building (EngineProcessorBuild.cpp): compile off the callback
    // lock, optionally initialise, then swap in under it. Callers hold
    // engineBuildLock.
    bool buildAndInstall (const juce::File& document, const juce::File& documentFolder, int sampleRate,
                          const juce::ValueTree* widgetData);
    bool installEngine (std::unique_ptr<EngineSlot> slot, const juce::ValueTree* widgetData);

    // Compiling (EngineProcessorCompile.cpp).
    std::unique_ptr<EngineSlot> compileEngine (const juce::File& document, const juce::File& documentFolder, int sampleRate);
    void reportCompileErrors (EngineSlot& slot, const juce::String& documentText);
    void configureEngine (EngineSlot& slot, const juce::String& documentText, const juce::StringArray& lines);
    void chooseControlPeriod (EngineSlot& slot, const juce::String& documentText, int sampleRate);
    void sayRateNotice();
    void loadOpcodeDirectory (EngineSlot& slot, const juce::String& opcodeDir);

    // Starting (EngineProcessorStart.cpp).
    void startEngine (EngineSlot& slot);
    void startAndInitialise (EngineSlot& slot, const juce::ValueTree* widgetData, std::optional<ChannelPlan>& plan);

    // Starts the slot's engine and runs its first control periods (with
    // widget data) on a thread of its own, waiting at most
    // orchestraStartLimitSeconds. Returns the slot, or in place of an engine
    // that did not finish in time a slot without one: that start goes on,
    // and its own thread swaps the engine in once it is done
    // (installLateStart), unless it was replaced (replacePendingStart).
    std::unique_ptr<EngineSlot> startWithinLimit (std::unique_ptr<EngineSlot> slot, const juce::ValueTree* widgetData,
                                                  std::optional<ChannelPlan>& plan);

    // A start that outlived the host's call; under engineBuildLock.
    struct StartJob;
    std::shared_ptr<StartJob> pendingStart;

    // The watchdog of the pending start, which gives it up after
    // orchestraGiveUpSeconds; joined once the start is settled.
    std::thread startWatchdog;
    void joinStartWatchdog();

    // Gives up a start that still runs, or drops one that finished and
    // waits to be swapped in. Callers hold engineBuildLock.
    void replacePendingStart();

    // On the starting thread, once a start that outlived the host's call is
    // done: swaps its engine in, unless it was replaced meanwhile.
    static void installLateStart (const std::shared_ptr<StartJob>& job);

    // Set when a start that outlived the host's call changed the latency:
    // the message thread reports it.
    std::atomic<bool> latencyReportDue { false };

    // The swap of installEngine (EngineProcessorSwap.cpp): the slot's engine
    // becomes the running one.
    bool swapInEngine (std::unique_ptr<EngineSlot> slot, std::optional<ChannelPlan>& plan,
                       const juce::ValueTree* widgetData);

    // At the swap, the engine that takes over gets the running one's input
    // of the control period under way and its output not yet played, so
    // that it goes on from the same point of the same control period. Under
    // the callback lock.
    // Returns the sample index the new engine starts from.
    int carryOverSamples (EngineSlot& next);

    // The same when the control period changes: the new engine's first
    // period is computed at the swap from the host's latest input, and the
    // running engine's output still to come is faded out under its first
    // samples. Nothing when there is not input enough for that.
    std::optional<int> bridgeControlPeriods (EngineSlot& next);
    void retireEngine (std::unique_ptr<EngineSlot> slot) noexcept;

    // The engine's global variables (EngineProcessorGlobalVariables.cpp).
    void publishGlobalVariables (EngineSlot& slot);
    bool isTreeShared (const juce::ValueTree& tree) const;
    static EngineSlot* slotOf (CSOUND* csound);

    // The engine's messages (EngineProcessorMessages.cpp).
    static void messageCallback (CSOUND* csound, int attributes, const char* format, va_list args);
    void storeEngineMessage (EngineSlot* slot, int attributes, const char* text, int length) noexcept;

    // Fades out what a replaced engine had still to play (audio thread).
    template <typename Sample>
    void fadeOutReplaced (EngineSlot& slot, Sample* const* outputs, int numOut, int start, int count, MYFLT scale) noexcept;

    // Delays the host's output samples of a stretch by the engine's
    // outputDelay.
    template <typename Sample>
    static void delayOutput (EngineSlot& slot, Sample* const* outputs, int numOut, int start, int count) noexcept;

    // Channel initialisation: read under the callback lock (without it from
    // a tree that no other thread reaches), written into an engine,
    // committed under the lock.
    ChannelPlan planChannels (const juce::ValueTree& tree, const juce::File& documentFolder, int ksmps, bool treeIsShared);
    void writeChannels (EngineSlot& slot, ChannelPlan& plan);
    void commitChannels (const ChannelPlan& plan, const juce::ValueTree& tree);

    void cacheTransportChannels (EngineSlot& slot);
    void writeTransportChannels (EngineSlot& slot, const juce::AudioPlayHead::CurrentPositionInfo& info);
    void storeTransportValues (EngineSlot& slot, const MYFLT (&values)[numTransportChannels]);
    void storeTransportValuesByName (EngineSlot& slot, const MYFLT (&values)[numTransportChannels]);
    static void getTransportValues (const juce::AudioPlayHead::CurrentPositionInfo& info,
                                    MYFLT (&values)[numTransportChannels]);
    bool readPlayHead (juce::AudioPlayHead::CurrentPositionInfo& info);
    void publishBlockTransport (bool valid) noexcept;
    std::optional<juce::AudioPlayHead::CurrentPositionInfo> getLastBlockTransport() const;
    void compileEncryptedSections (EngineSlot& slot, const juce::String& documentText);
    int runControlPeriod (EngineSlot& slot);
    // One control period of the slot's engine; adds Notice bits for a stop
    // or for samples replaced. Non-zero when the performance stopped.
    int performControlPeriod (EngineSlot& slot, int& notices);
    bool replaceNonFiniteOutput (EngineSlot& slot) noexcept;
    void writeMidiFromEngine (EngineSlot& slot, const unsigned char* bytes, int count);
    void handMidiToHost (juce::MidiBuffer& midiMessages, int bytesTheHostHeld) noexcept;
    void reportLatency();
    void logNotices (int notices);
    void startRequestTimer();

    // A compiled engine that waits for the host's sample rate before it
    // starts (deferStartUntilPrepared); under engineBuildLock.
    std::unique_ptr<EngineSlot> waitingEngine;
    std::atomic<bool> engineWaiting { false };

    // Puts slot in waitingEngine's place; returns the one that waited.
    std::unique_ptr<EngineSlot> replaceWaitingEngine (std::unique_ptr<EngineSlot> slot);

    // What the document this instance loads was built for: the waiting
    // engine's, else the running one's. The caller holds runningEngineLock
    // or engineBuildLock.
    const EngineSetup& getLoadedSetup() const noexcept;

    // Serialises engine builds (reloads, recompiles in prepareToPlay). Never
    // taken on the audio thread, and always before the callback lock.
    juce::CriticalSection engineBuildLock;

    // The host transport the audio thread last read, for the channel
    // initialisation (which may not ask the play head itself).
    enum class TransportState
    {
        unread,
        valid,
        absent
    };

    MYFLT blockTransportValues[numTransportChannels] {};
    TransportState blockTransport = TransportState::unread;
    mutable juce::SpinLock lastTransportLock;
    MYFLT lastTransportValues[numTransportChannels] {};
    TransportState lastTransportState = TransportState::unread;

    // Requests of the audio thread, taken on the message thread.
    enum Notice
    {
        scoreEnded = 1 << 0,
        orchestraExited = 1 << 1,
        orchestraFailed = 1 << 2,
        controlPeriodFailed = 1 << 3,
        nonFiniteSamples = 1 << 4
    };

    std::atomic<bool> guiUpdateRequested { false };

    // A GUI update fell due in the block under way: it is requested at the
    // block's end, after publishGuiState (the block's thread, under the
    // lock).
    bool guiUpdateDue = false;
    std::atomic<int> pendingNotices { 0 };
    std::atomic<int> lastStopStatus { 0 };
    std::atomic<int> droppedMidiMessages { 0 };

    // Engine MIDI that waits for the next block when the host's buffer has
    // no more room; swapped with midiOutputBuffer.
    juce::MidiBuffer midiOutputSpare;

    CsoundMessageStore csoundMessages;
    // The engine's error lines outside a compile that failed (which reports
    // its own), for the log.
    CsoundMessageStore csoundErrors { 1 << 14 };
    int csoundOutputReaders = 0;
    std::unique_ptr<KeyboardNoteBridge> keyboardBridge;
    std::unique_ptr<RequestTimer> requestTimer;
    juce::CriticalSection messageThreadWorkLock;
    juce::CriticalSection logLock;
    bool messageThreadWorkStopped = false;
    // The notice that the engine runs at another rate than the header's: kept
    // until a host has given its rate (under engineBuildLock).
    juce::String pendingRateNotice;
    juce::String lastRateNotice;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EngineProcessor)
};
