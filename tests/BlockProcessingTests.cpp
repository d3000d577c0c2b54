// Block processing: audio, MIDI and host transport through the engine.

#include "CsoundEngineSlot.h"
#include "EngineTestHelpers.h"

#include <cmath>
#include <thread>
#include <vector>

using namespace EngineTest;

namespace
{
// The form line for tests that don't set a latency of their own. It has no latency(), so the
// reported latency is the orchestra's ksmps of 32, as the latency table below shows.
const juce::String form = "form size(100, 100)";

// Keep the exact text "ksmps = 32": the reload test swaps the control period by replacing that
// string, and with other spacing the replacement would silently do nothing.
juce::String passThrough (double zeroDbfs)
{
    return "ksmps = 32\nnchnls = 2\n0dbfs = " + juce::String (zeroDbfs) + "\ninstr 1\na1, a2 ins\nouts a1, a2\nendin";
}

// Counts its notes into "count" and keeps the last note number in "note".
const juce::String noteCounter = "ksmps = 32\nnchnls = 2\nmassign 0, 2\ninstr 2\niCount chnget \"count\"\n"
                                 "chnset iCount + 1, \"count\"\nchnset notnum(), \"note\"\nendin";

// Processes one block of silence with the given MIDI; returns what comes out.
juce::MidiBuffer processMidi (juce::AudioProcessor& processor, juce::MidiBuffer midi, int blockSize)
{
    // processBlock works in place, so the buffer needs room for whichever side has more channels.
    // Sized for the outputs alone, it would be too small for a processor with a side input.
    const auto numChannels = juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    buffer.clear();
    processor.processBlock (buffer, midi);
    // The parameter is a copy, so the caller's buffer stays as it was and can be sent again. What
    // comes back is whatever processBlock left in the copy.
    return midi;
}

// Turns each event into its sample position and hex bytes. A note-on for key 60 at velocity 100 on
// channel 1, at sample 0, becomes "0: 90 3c 64".
juce::StringArray describe (const juce::MidiBuffer& midi)
{
    juce::StringArray events;

    for (const auto event : midi)
        events.add (juce::String (event.samplePosition) + ": "
                    + juce::String::toHexString (event.data, event.numBytes));

    return events;
}

// Joins the lines into one std::string, so that a failed comparison prints both event lists in
// readable form.
std::string text (const juce::StringArray& lines)
{
    return lines.joinIntoString (" | ").toStdString();
}

// A processor without buses, for the MIDI callbacks alone, and the slot of a
// running engine that the callbacks are given.
struct BareProcessor : EngineProcessor
{
    // The slot is a member, so it is built after the EngineProcessor base that it is given, and
    // destroyed before it.
    BareProcessor() : EngineProcessor (juce::File(), BusesProperties()) { slot.live = true; }

    EngineSlot slot { *this, {} };
};

// Stereo in, mono main out.
struct MonoOutputProcessor : VorristPluginProcessor
{
    explicit MonoOutputProcessor (const juce::File& document)
        : VorristPluginProcessor (document, BusesProperties()
                                                .withInput ("n'Input #1", juce::AudioChannelSet::stereo())
                                                .withOutput ("Output #1", juce::AudioChannelSet::mono()))
    {
    }
};

// Answers with one fixed position, where only the tempo and whether there is an answer can be
// changed. The values differ from one another, so a value that lands in the wrong channel fails
// the transport test. The recording flag is left at its default of false.
struct MockPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        // An empty Optional is a play head that is present but has no position to give, a
        // different case from having no play head at all.
        if (! answers)
            return {};

        PositionInfo info;
        info.setBpm (bpm);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 3, 4 });
        info.setIsPlaying (true);
        info.setTimeInSamples (88200);
        info.setTimeInSeconds (2.0);
        info.setPpqPosition (3.5);
        return info;
    }

    bool answers = true;
    double bpm = 90.0;
};
} // namespace

// The period at sample 0 runs before any input has been gathered. Samples 0 to 31 are read by the
// period at sample 32, so an impulse at 0 comes out at 32.
TEST (BlockProcessing, AnImpulseComesOutOneControlPeriodLaterAtItsLevel)
{
    ScratchFolder documents;

    // Both full-scale values must give the same host levels. They are powers of two, as are the
    // impulse levels of 1.0 and 0.5, so scaling in and out loses no bits and the checks can ask
    // for exact equality.
    for (const auto zeroDbfs : { 1.0, 32768.0 })
    {
        const auto document = documents.write ("PassThrough.csd", makeDocument (form, passThrough (zeroDbfs), "i1 0 z"));
        auto processor = load (document);
        ASSERT_EQ (processor->inspect().compileResult(), 0);

        const auto impulse = [] (int channel, int index) { return index == 0 ? (channel == 0 ? 1.0 : 0.5) : 0.0; };
        const auto inSingle = renderBlocks<float> (*processor, 3, 100, [&] (int c, int i) { return static_cast<float> (impulse (c, i)); });
        // The double run gets a processor of its own. After 300 samples the first one is in the
        // middle of a period (300 = 9 * 32 + 12), so an impulse sent to it next would not start on
        // a boundary.
        const auto inDouble = [&]
        {
            auto second = load (document);
            return renderBlocks<double> (*second, 3, 100, impulse);
        }();

        for (int i = 0; i < 300; ++i)
        {
            // The second channel carries half the level of the first, so swapped or mixed channels
            // would fail here as well.
            const auto expected = i == 32 ? 1.0 : 0.0;
            ASSERT_EQ (inSingle[0][static_cast<size_t> (i)], static_cast<float> (expected)) << "0dbfs " << zeroDbfs << ", sample " << i;
            ASSERT_EQ (inSingle[1][static_cast<size_t> (i)], static_cast<float> (expected / 2)) << "0dbfs " << zeroDbfs << ", sample " << i;
            ASSERT_EQ (inDouble[0][static_cast<size_t> (i)], expected) << "double, 0dbfs " << zeroDbfs << ", sample " << i;
        }
    }
}

TEST (BlockProcessing, ControlPeriodsStartWhereTheRunningSampleIndexReachesKsmps)
{
    ScratchFolder documents;
    const auto document = documents.write (
        "Periods.csd",
        makeDocument (form, "ksmps = 32\nnchnls = 2\n0dbfs = 1\ninstr 1\nkCount init 0\nkCount += 1\naCount upsamp kCount\nouts aCount, aCount\nendin",
                      "i1 0 z"));

    auto processor = load (document);
    ASSERT_EQ (processor->inspect().compileResult(), 0);

    // Each control period writes its own count, so the output changes
    // exactly where a period ran.
    const auto output = renderBlocks<float> (*processor, 2, 100, [] (int, int) { return 0.0f; })[0];
    std::vector<int> firstBlock, secondBlock;

    // The first sample counts as a change because a period runs there. At i == 100 the comparison
    // reaches back into the first block, so a period wrongly restarted at the block edge would
    // show up as an extra 0 in secondBlock.
    for (int i = 0; i < 200; ++i)
        if (i == 0 || output[static_cast<size_t> (i)] != output[static_cast<size_t> (i - 1)])
            (i < 100 ? firstBlock : secondBlock).push_back (i % 100);

    EXPECT_EQ (firstBlock, (std::vector<int> { 0, 32, 64, 96 }));
    // The boundaries go on across the block edge: 128, 160 and 192 from the start are samples 28,
    // 60 and 92 of the second block.
    EXPECT_EQ (secondBlock, (std::vector<int> { 28, 60, 92 }));
    // The last period ran at 192, so 8 samples have been gathered towards the next one.
    EXPECT_EQ (processor->inspect().sampleIndex(), 200 - 192);
}

TEST (BlockProcessing, LatencyMinusOneRunsAControlPeriodEverySample)
{
    ScratchFolder documents;
    const auto document = documents.write ("Single.csd", makeDocument ("form size(100, 100) latency(-1)", passThrough (1.0), "i1 0 z"));

    auto processor = load (document);
    // The orchestra text asks for ksmps 32, but latency(-1) overrides it with 1.
    ASSERT_EQ (processor->inspect().csoundKsmps(), 1);

    processor->prepareToPlay (44100.0, 64);
    EXPECT_EQ (processor->getLatencySamples(), 0);

    // The index runs on across blocks, so the impulse occurs once in the 128 samples. With a
    // one-sample period it comes out at sample 11.
    const auto output = renderBlocks<float> (*processor, 2, 64, [] (int, int i) { return i == 10 ? 0.75f : 0.0f; })[0];

    for (int i = 0; i < 128; ++i)
        EXPECT_EQ (output[static_cast<size_t> (i)], i == 11 ? 0.75f : 0.0f) << "sample " << i;
}

TEST (BlockProcessing, ReportedLatencyFollowsTheFormLatency)
{
    struct Case
    {
        const char* form;
        int latency;
    };

    // Without latency(), or with 0, the reported figure is the ksmps of 32. With -1 it is 0, and a
    // positive setting is reported as it stands.
    const Case cases[] = {
        { "form size(100, 100)", 32 },
        { "form size(100, 100) latency(0)", 32 },
        { "form size(100, 100) latency(-1)", 0 },
        { "form size(100, 100) latency(256)", 256 },
    };

    ScratchFolder documents;

    for (const auto& c : cases)
    {
        auto processor = load (documents.write ("Latency.csd", makeDocument (c.form, passThrough (1.0), "i1 0 z")));
        // The block size of 512 appears in none of the expected latencies: they depend on the form
        // and the control period, not on the host's block.
        processor->prepareToPlay (44100.0, 512);
        EXPECT_EQ (processor->getLatencySamples(), c.latency) << c.form;
    }
}

// A reload while the orchestra plays keeps the output's timing when the
// control period gets shorter and makes it later when it gets longer: the
// host is told of every such change, whatever the form's latency setting
// (a fixed one counts from the first engine's control period).
TEST (BlockProcessing, AReloadThatMovesTheOutputTellsTheHostTheNewLatency)
{
    const auto document = [] (const juce::String& formLine, int ksmps)
    {
        return makeDocument (formLine, passThrough (1.0).replace ("ksmps = 32", "ksmps = " + juce::String (ksmps)), "i1 0 z");
    };

    struct Case
    {
        const char* form;
        int first, longer, shorterAgain;
    };

    // Going from 32 to 48 moves the output 16 samples later, so 32 becomes 48 and 256 becomes 272.
    // Going back to 32 leaves the output where it is, so the figure does not drop again.
    const Case cases[] = {
        { "form size(100, 100)", 32, 48, 48 },
        { "form size(100, 100) latency(0)", 32, 48, 48 },
        { "form size(100, 100) latency(256)", 256, 272, 272 },
    };

    ScratchFolder documents;

    for (const auto& c : cases)
    {
        const auto file = documents.write ("Moves.csd", document (c.form, 32));
        auto processor = load (file);
        processor->prepareToPlay (44100.0, 100);
        // The reload has to meet an orchestra that is already playing, so some blocks run first.
        // The blocks at the end of the inner loop do the same for the second reload.
        runSilentBlocks (*processor, 4, 100);
        EXPECT_EQ (processor->getLatencySamples(), c.first) << c.form;

        for (const auto& [ksmps, told] : { std::pair { 48, c.longer }, std::pair { 32, c.shorterAgain } })
        {
            // The file is rewritten before createCsound() is called on it. The ksmps check below
            // confirms that the new text was compiled, so the latency check cannot pass on the old
            // engine.
            ASSERT_TRUE (file.replaceWithText (document (c.form, ksmps)));
            processor->createCsound (file, false);
            ASSERT_EQ (processor->inspect().csoundKsmps(), ksmps);
            // The new latency is read after this call, which carries out what the audio side has
            // left for the message thread. The keyboard test uses it in the same way.
            processor->serviceAudioThreadRequests();
            EXPECT_EQ (processor->getLatencySamples(), told) << c.form << ", ksmps " << ksmps;
            runSilentBlocks (*processor, 4, 100);
        }
    }
}

TEST (BlockProcessing, TheHostHearsOfANewLatencyOutsideTheCallbackLock)
{
    // Records whether another thread could take the callback lock while the
    // host was being told of a latency change.
    struct HostListener : juce::AudioProcessorListener
    {
        explicit HostListener (juce::AudioProcessor& p) : processor (p) {}

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            // prepareToPlay may report other kinds of change too, and those must not add entries
            // to lockFree.
            if (! details.latencyChanged)
                return;

            // The lock is re-entrant, so only another thread can tell.
            std::thread other ([this]
            {
                auto& lock = processor.getCallbackLock();
                lockFree.push_back (lock.tryEnter());

                if (lockFree.back())
                    lock.exit();
            });
            // Joining here keeps the notification in progress while the other thread tries the
            // lock, which is the moment under test. It also means that lockFree is not touched by
            // two threads at once.
            other.join();
        }

        juce::AudioProcessor& processor;
        std::vector<bool> lockFree;
    };

    ScratchFolder documents;
    auto processor = load (documents.write ("Told.csd", makeDocument ("form size(100, 100) latency(256)", passThrough (1.0), "i1 0 z")));

    HostListener host (*processor);
    processor->addListener (&host);
    // The rate differs from the 44100 used when loading, so this prepare takes the path that
    // compiles a new engine.
    processor->prepareToPlay (48000.0, 512);
    // The listener is declared after the processor and so is destroyed first. Removing it keeps
    // the processor from holding a dangling pointer.
    processor->removeListener (&host);

    EXPECT_EQ (processor->getLatencySamples(), 256);
    // One entry, and it is true: the host was told once, with the lock free at that time.
    EXPECT_EQ (host.lockFree, std::vector<bool> { true });
}

TEST (BlockProcessing, PrepareToPlayRecompilesOnlyForANewRateOrChannelCount)
{
    ScratchFolder documents;
    const auto document = documents.write ("Prepare.csd", makeDocument (form, passThrough (1.0), "i1 0 z"));

    auto processor = load (document);
    // The engine's address serves as its identity: as long as the pointer is the same, nothing was
    // recompiled.
    const auto* engine = processor->inspect().engine();

    processor->prepareToPlay (44100.0, 256);
    EXPECT_EQ (processor->inspect().engine(), engine) << "same rate and channels";

    processor->prepareToPlay (48000.0, 256);
    EXPECT_NE (processor->inspect().engine(), engine);
    EXPECT_EQ (processor->inspect().engine()->GetSr(), 48000.0);
    EXPECT_EQ (processor->inspect().compileResult(), 0);

    // A mono main output runs the engine with one channel each way, and the
    // next prepare finds nothing changed.
    const auto monoDocument = documents.write (
        "Mono.csd", makeDocument (form, "nchnls = 1\n0dbfs = 1\ninstr 1\na1 inch 1\nout a1\nendin", "i1 0 z"));
    // The loading steps are written out for this processor type. The widget section is read first
    // because initAllCsoundChannels is given the widget tree, and the compile comes before the
    // channels are set.
    auto mono = std::make_unique<MonoOutputProcessor> (monoDocument);
    readWidgetSection (*mono, monoDocument);
    mono->prepareToPlay (44100.0, 256);
    mono->setupAndCompileCsound (monoDocument, documents.folder, 44100);
    mono->initAllCsoundChannels (mono->getWidgetTree());

    ASSERT_EQ (mono->inspect().compileResult(), 0);
    EXPECT_EQ (mono->inspect().engineInputChannels(), 1);
    EXPECT_EQ (mono->inspect().engineOutputChannels(), 1);

    const auto* monoEngine = mono->inspect().engine();
    mono->prepareToPlay (44100.0, 256);
    // A new block size alone is no reason to recompile, so 256 and then 512 must both keep the
    // engine.
    mono->prepareToPlay (44100.0, 512);
    EXPECT_EQ (mono->inspect().engine(), monoEngine);

    // The second channel has its own level, so a mixdown would show: a sum would give 0.75 and an
    // average 0.375. The orchestra names no ksmps, and the delay is 32 samples all the same.
    const auto output = renderBlocks<float> (*mono, 1, 100, [] (int channel, int i) { return i == 0 ? (channel == 0 ? 0.5f : 0.25f) : 0.0f; })[0];
    EXPECT_EQ (output[32], 0.5f) << "only the first input channel reaches the engine";
}

// The orchestra folds inputs 3 and 4 into the outputs, so samples in the wrong slot become
// audible. With the host's 2 channels as stride, the left sample of frame 1 would go to slot 2,
// which is input 3 of frame 0, and be added to the left output.
TEST (BlockProcessing, FramesUseTheEngineChannelCountAsStride)
{
    ScratchFolder documents;
    const auto document = documents.write (
        "Side.csd", makeDocument (form, "nchnls = 2\nnchnls_i = 4\n0dbfs = 1\ninstr 1\na1 inch 1\na2 inch 2\na3 inch 3\na4 inch 4\n"
                                        "outs a1 + a3, a2 + a4\nendin",
                                  "i1 0 z"));

    auto processor = load (document);
    ASSERT_EQ (processor->inspect().engineInputChannels(), 4);

    // The host drops the side input: two host channels feed a four-channel
    // frame, whose other two channels hold silence.
    auto layout = processor->getBusesLayout();
    // Input bus 1 is the side input. Disabling it after the compile leaves the engine at four
    // input channels while the host delivers two.
    layout.inputBuses.getReference (1) = juce::AudioChannelSet::disabled();
    ASSERT_TRUE (processor->setBusesLayout (layout));
    ASSERT_EQ (processor->getTotalNumInputChannels(), 2);

    // A ramp gives each sample a value of its own, with opposite signs on the two channels, so a
    // shift by a single frame or a swap fails. Dividing by 1024 is exact in float.
    const auto input = [] (int channel, int i) { return static_cast<float> (channel == 0 ? i + 1 : -(i + 1)) / 1024.0f; };
    const auto output = renderBlocks<float> (*processor, 2, 100, input);

    // The first 32 samples come from the period that ran before any input had arrived, so the
    // comparison starts after them.
    for (int i = 32; i < 200; ++i)
    {
        ASSERT_EQ (output[0][static_cast<size_t> (i)], input (0, i - 32)) << "sample " << i;
        ASSERT_EQ (output[1][static_cast<size_t> (i)], input (1, i - 32)) << "sample " << i;
    }
}

TEST (BlockProcessing, HostNotesReachTheOrchestraAtTheNextControlPeriod)
{
    struct Case
    {
        int position;
        // A period takes the notes that lie before its boundary. A note at 95 is taken at 96,
        // inside the first block, while one at 96 waits for 128, which is sample 28 of the second
        // block.
        double afterFirstBlock;
    };

    // Boundaries of a 100-sample first block at ksmps 32: 0, 32, 64, 96.
    const Case cases[] = { { 5, 1.0 }, { 95, 1.0 }, { 96, 0.0 }, { 99, 0.0 } };

    ScratchFolder documents;
    // "f0 z" keeps the score running without playing a note, and "-M0" opens the MIDI input.
    // Without "-M0" host notes are not queued at all.
    const auto document = documents.write ("Notes.csd", makeDocument (form, noteCounter, "f0 z", "-M0"));

    for (const auto& c : cases)
    {
        // A new processor for each case starts "count" from zero and puts the first boundary back
        // at sample 0.
        auto processor = load (document);
        ASSERT_EQ (processor->inspect().compileResult(), 0);

        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 64, 0.5f), c.position);
        processMidi (*processor, midi, 100);
        EXPECT_EQ (getControl (*processor, "count"), c.afterFirstBlock) << "note at " << c.position;

        processMidi (*processor, {}, 100);
        EXPECT_EQ (getControl (*processor, "count"), 1.0) << "note at " << c.position;
        EXPECT_EQ (getControl (*processor, "note"), 64.0);
    }

    // Events outside the block never reach the engine.
    auto processor = load (document);
    juce::MidiBuffer outside;
    // A 100-sample block has positions 0 to 99, so 100 is the first one past the end. If such
    // events were moved to the nearest valid position, they would be counted.
    outside.addEvent (juce::MidiMessage::noteOn (1, 64, 0.5f), 100);
    outside.addEvent (juce::MidiMessage::noteOn (1, 65, 0.5f), -1);
    processMidi (*processor, outside, 100);
    // The second block shows that the events were dropped and not merely held back.
    processMidi (*processor, {}, 100);
    EXPECT_EQ (getControl (*processor, "count"), 0.0);
}

TEST (BlockProcessing, FiveHundredNotesInOneBlockAllReachTheOrchestra)
{
    ScratchFolder documents;
    const auto document = documents.write ("Many.csd", makeDocument (form, noteCounter, "f0 z", "-M0"));

    auto processor = load (document);
    juce::MidiBuffer midi;

    // Channel and key together are different for each note: k = 499 becomes channel 4, key 115.
    // With k % 100 as position, five notes share each sample of the block.
    for (int k = 0; k < 500; ++k)
        midi.addEvent (juce::MidiMessage::noteOn (1 + k / 128, k % 128, 0.5f), k % 100);

    const auto output = processMidi (*processor, midi, 100);
    EXPECT_TRUE (output.isEmpty()) << "host MIDI is not echoed";

    // Notes at 96 to 99 have missed the last boundary of the first block. These 400 samples add
    // twelve periods, from 128 to 480, in which the engine can read whatever is still queued.
    for (int block = 0; block < 4; ++block)
        processMidi (*processor, {}, 100);

    EXPECT_EQ (getControl (*processor, "count"), 500.0);
    EXPECT_TRUE (processor->inspect().midiBuffer().isEmpty());
}

TEST (BlockProcessing, HostMidiWaitsOnlyForAnOrchestraThatReadsMidiAndOnlyUpToABound)
{
    ScratchFolder documents;
    const auto deaf = documents.write ("Deaf.csd", makeDocument (form, noteCounter, "f0 z"));
    const auto listening = documents.write ("Listening.csd", makeDocument (form, noteCounter, "f0 z", "-M0"));

    juce::MidiBuffer flood;

    // The positions run from 1 to 9 in a ten-sample block, so the flood comes after the period at
    // sample 0 and nothing reads it before the queue is inspected.
    for (int k = 0; k < 8000; ++k)
        flood.addEvent (juce::MidiMessage::noteOn (1, k % 128, 0.5f), 1 + k % 9);

    auto processor = load (deaf);
    processMidi (*processor, flood, 10);
    EXPECT_TRUE (processor->inspect().midiBuffer().isEmpty()) << "no MIDI input was opened";

    // The events follow the period at sample 0 and wait for the next one.
    processor = load (listening);
    processMidi (*processor, flood, 10);
    // The lower bound shows that the events really are queued for an orchestra with MIDI input,
    // and the upper one that 8000 of them cannot make the queue grow without limit.
    EXPECT_GT (processor->inspect().midiBuffer().getNumMessages(), 0);
    EXPECT_LE (processor->inspect().midiBuffer().getNumMessages(), EngineProcessor::midiQueueCapacity / 5);
}

// Calls the read callback directly, with no engine running. A read fills the buffer with whole
// messages and stops before one that does not fit, leaving it for the next read.
TEST (BlockProcessing, TheEngineReadsWholeMessagesOfTheirTrueLengthAndNothingIsLost)
{
    BareProcessor processor;
    const std::vector<std::vector<juce::uint8>> messages = {
        { 0xf8 }, { 0x90, 60, 100 }, { 0xc0, 5 }, { 0xd0, 40 }, { 0xf0, 1, 2, 3, 4, 5, 6, 0xf7 }, { 0xb0, 7, 127 },
    };

    for (const auto& message : messages)
        ASSERT_TRUE (processor.inspect().midiBuffer().push (message.data(), static_cast<int> (message.size())));

    const auto read = [&processor] (int maxBytes)
    {
        // The buffer has spare bytes set to 0xee behind the part that may be written, so an
        // overrun changes a known value and not foreign memory.
        std::vector<unsigned char> bytes (static_cast<size_t> (maxBytes) + 4, 0xee);
        const auto count = EngineProcessor::readMidiData (nullptr, &processor.slot, bytes.data(), maxBytes);
        EXPECT_EQ (bytes[static_cast<size_t> (maxBytes)], 0xee) << "nothing written past maxBytes";
        bytes.resize (static_cast<size_t> (juce::jmax (0, count)));
        return juce::String::toHexString (bytes.data(), static_cast<int> (bytes.size()));
    };

    // The clock byte and the note take 4 of the 5 bytes. The two-byte program change would need 6,
    // so it stays queued as a whole.
    EXPECT_EQ (read (5), "f8 90 3c 64") << "the clock byte alone, then what fits";
    EXPECT_EQ (read (4), "c0 05 d0 28");
    // The system exclusive message has 8 bytes and can never fit a read of 5. If it were kept, it
    // would block the controller message behind it for good.
    EXPECT_EQ (read (5), "b0 07 7f") << "a message longer than any read is dropped, not waited for";
    EXPECT_EQ (read (5), "");
    // Without a slot the callback reports no bytes and leaves the buffer pointer, here null,
    // alone.
    EXPECT_EQ (EngineProcessor::readMidiData (nullptr, nullptr, nullptr, 5), 0);
}

TEST (BlockProcessing, EachMessageTheEngineWritesBecomesOneHostEvent)
{
    BareProcessor processor;
    const juce::uint8 bytes[] = {
        0x90, 60, 100, 0x80, 60, 0, 0xf8, 0xc0, 5, 0xf0, 1, 2, 0xf7, 0x90, 61, 100, 62, 90, 0xe0,
    };

    // All 19 bytes are reported as taken, including the lone 0xe0 at the end that produces no
    // event.
    EXPECT_EQ (EngineProcessor::writeMidiData (nullptr, &processor.slot, bytes, static_cast<int> (sizeof (bytes))),
               static_cast<int> (sizeof (bytes)));

    // The bytes 62, 90 have no status of their own and take over 0x90 from the note before, giving
    // "90 3e 5a". Each event is placed at sample 0.
    EXPECT_EQ (text (describe (processor.inspect().midiOutputBuffer())),
               text ({ "0: 90 3c 64", "0: 80 3c 00", "0: f8", "0: c0 05", "0: f0 01 02 f7", "0: 90 3d 64", "0: 90 3e 5a" }))
        << "running status repeats the last status; an incomplete message is dropped";

    EXPECT_EQ (EngineProcessor::writeMidiData (nullptr, nullptr, bytes, 3), 0);
}

TEST (BlockProcessing, OnScreenKeyboardNotesReachTheOrchestraAndHostNotesLightItsKeys)
{
    ScratchFolder documents;
    const auto document = documents.write ("Keys.csd", makeDocument (form, noteCounter, "f0 z", "-M0"));
    auto processor = load (document);
    ASSERT_EQ (processor->inspect().compileResult(), 0);

    // A key played on the message thread: the next block hands it over.
    processor->getKeyboardState().noteOn (1, 67, 0.5f);
    processMidi (*processor, {}, 64);
    processMidi (*processor, {}, 64);
    EXPECT_EQ (getControl (*processor, "count"), 1.0);
    EXPECT_EQ (getControl (*processor, "note"), 67.0);

    // A host note lights its key once the message thread takes it, and does
    // not come back to the orchestra as a keyboard note.
    juce::MidiBuffer host;
    host.addEvent (juce::MidiMessage::noteOn (1, 72, 0.5f), 0);
    processMidi (*processor, host, 64);
    // The audio side does not change the keyboard state itself. The key stays dark until
    // serviceAudioThreadRequests() runs.
    EXPECT_FALSE (processor->getKeyboardState().isNoteOn (1, 72));
    processor->serviceAudioThreadRequests();
    EXPECT_TRUE (processor->getKeyboardState().isNoteOn (1, 72));

    processMidi (*processor, {}, 64);
    processMidi (*processor, {}, 64);
    // One note from the keyboard and one from the host make 2. If lighting the key had sent the
    // host note round again, this would be 3.
    EXPECT_EQ (getControl (*processor, "count"), 2.0);
    EXPECT_EQ (getControl (*processor, "note"), 72.0);
}

TEST (BlockProcessing, OrchestraMidiFitsTheHostsBufferAndTheRestFollowsInOrder)
{
    // Five hundred notes at once: more than the 2048 bytes a host wrapper
    // reserves for a block.
    ScratchFolder documents;
    // The score starts the instrument at 0.01 seconds, sample 441, and its loop sends all the
    // notes in the init pass, so they arrive together. "-Q0" opens the MIDI output.
    const auto document = documents.write (
        "Burst.csd",
        makeDocument (form, "ksmps = 32\nnchnls = 2\ninstr 1\niNote = 0\nwhile iNote < 500 do\n"
                            "noteon 1 + int(iNote / 128), iNote % 128, 100\niNote += 1\nod\nendin",
                      "i1 0.01 0.01\nf0 z", "-Q0"));

    auto processor = load (document);
    ASSERT_EQ (processor->inspect().compileResult(), 0);

    std::vector<int> received;
    int largestBlock = 0;

    // In a juce::MidiBuffer a three-byte note also carries its position and length, 9 bytes in
    // all. Five hundred of them take 4500 bytes, so at 2048 per block at least three blocks are
    // needed.
    for (int block = 0; block < 8; ++block)
    {
        juce::MidiBuffer host;
        host.ensureSize (2048);
        const auto output = processMidi (*processor, host, 512);
        // The size of the storage is measured, not the number of MIDI bytes, because the storage
        // is what must fit the space a host has reserved.
        largestBlock = juce::jmax (largestBlock, output.data.size());

        for (const auto event : output)
            received.push_back ((event.data[0] & 0x0f) * 128 + event.data[1]);
    }

    EXPECT_LE (largestBlock, EngineProcessor::hostMidiBytesPerBlock);
    ASSERT_EQ (received.size(), 500u);

    for (int k = 0; k < 500; ++k)
        ASSERT_EQ (received[static_cast<size_t> (k)], k) << "in the order the orchestra sent them";
}

TEST (BlockProcessing, OrchestraNotesReachTheHostAndHostNotesDoNot)
{
    ScratchFolder documents;
    const auto document = documents.write (
        "Sender.csd", makeDocument (form, "ksmps = 32\nnchnls = 2\ninstr 1\nnoteon 1, 60, 100\nnoteon 2, 62, 90\nendin",
                                    "i1 0.01 0.01\nf0 z", "-Q0"));

    auto processor = load (document);
    ASSERT_EQ (processor->inspect().compileResult(), 0);

    juce::StringArray received;

    for (int block = 0; block < 4; ++block)
    {
        juce::MidiBuffer host;
        // A channel and key that the orchestra does not use, so an echoed host note would stand
        // out as "10: 92 46" followed by its velocity.
        host.addEvent (juce::MidiMessage::noteOn (3, 70, 0.5f), 10);
        received.addArray (describe (processMidi (*processor, host, 512)));
    }

    EXPECT_EQ (text (received), text ({ "0: 90 3c 64", "0: 91 3e 5a" }));
}

TEST (BlockProcessing, TheHostTransportReachesItsChannelsAfterEachControlPeriod)
{
    ScratchFolder documents;
    const auto document = documents.write ("Transport.csd", makeDocument (form, passThrough (1.0), "i1 0 z"));

    auto processor = load (document);
    EXPECT_EQ (getControl (*processor, "HOST_BPM"), 120.0) << "the framework's defaults before the first block";

    // The play head is destroyed before the processor, so the test must end with the processor's
    // pointer set back to null, as the last setPlayHead call does.
    MockPlayHead playHead;
    processor->setPlayHead (&playHead);
    runSilentBlocks (*processor, 1, 64);

    EXPECT_EQ (getControl (*processor, "HOST_BPM"), 90.0);
    EXPECT_EQ (getControl (*processor, "TIME_SIG_NUM"), 3.0);
    EXPECT_EQ (getControl (*processor, "TIME_SIG_DENOM"), 4.0);
    EXPECT_EQ (getControl (*processor, "IS_PLAYING"), 1.0);
    EXPECT_EQ (getControl (*processor, "IS_RECORDING"), 0.0);
    EXPECT_EQ (getControl (*processor, "TIME_IN_SAMPLES"), 88200.0);
    EXPECT_EQ (getControl (*processor, "TIME_IN_SECONDS"), 2.0);
    EXPECT_EQ (getControl (*processor, "HOST_PPQ_POS"), 3.5);

    // A play head that does not answer, or none at all, changes nothing.
    playHead.bpm = 140.0;
    playHead.answers = false;
    runSilentBlocks (*processor, 1, 64);
    processor->setPlayHead (nullptr);
    runSilentBlocks (*processor, 1, 64);
    EXPECT_EQ (getControl (*processor, "HOST_BPM"), 90.0);

    // The channel initialisation takes what the last block read, without
    // asking the play head outside a block; a block without one leaves the
    // channels alone there too.
    playHead.answers = true;
    processor->setPlayHead (&playHead);
    runSilentBlocks (*processor, 1, 64);
    // The last block read 140. If the initialisation asked the play head itself, it would find
    // 100.
    playHead.bpm = 100.0;
    processor->initAllCsoundChannels (processor->getWidgetTree());
    EXPECT_EQ (getControl (*processor, "HOST_BPM"), 140.0);
    EXPECT_EQ (processor->inspect().hostInfo().bpm, 140.0);

    processor->setPlayHead (nullptr);
    runSilentBlocks (*processor, 1, 64);
    // Writing 77 past the processor makes an unwanted update visible: a stored tempo of 140 sent
    // out again would overwrite it.
    processor->inspect().engine()->SetControlChannel ("HOST_BPM", 77.0);
    processor->initAllCsoundChannels (processor->getWidgetTree());
    EXPECT_EQ (getControl (*processor, "HOST_BPM"), 77.0);
}

TEST (BlockProcessing, AFailedCompileGivesSilenceAndNoMidi)
{
    ScratchFolder documents;
    // Both MIDI directions are requested, so the empty buffer at the end is not simply the result
    // of MIDI being switched off.
    const auto document = documents.write ("Broken.csd", makeDocument (form, "instr 1\nnot csound\nendin", "f0 z", "-M0 -Q0"));

    LogCapture quiet;
    auto processor = load (document);
    ASSERT_NE (processor->inspect().compileResult(), 0);

    const auto numChannels = juce::jmax (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (numChannels, 64);

    // The buffer starts with a signal in it, since a silent one would pass even if processBlock
    // did nothing.
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < 64; ++i)
            buffer.setSample (channel, i, std::sin (0.1f * static_cast<float> (i)));

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 3);
    processor->processBlock (buffer, midi);

    // The silence is required of the output channels. Input channels beyond them are not checked.
    for (int channel = 0; channel < processor->getTotalNumOutputChannels(); ++channel)
        EXPECT_EQ (buffer.getMagnitude (channel, 0, 64), 0.0f);

    EXPECT_TRUE (midi.isEmpty());
}

TEST (BlockProcessing, TheEndOfTheScoreStopsPerformingUntilTheNextSuccessfulCompile)
{
    ScratchFolder documents;
    const auto document = documents.write (
        "Short.csd", makeDocument (form, "nchnls = 2\n0dbfs = 1\ninstr 1\nouts a(0.5), a(0.5)\nendin", "i1 0 0.05"));

    auto processor = load (document);
    ASSERT_EQ (processor->inspect().compileResult(), 0);

    // The note lasts 0.05 seconds, about 2205 samples, and ten blocks make 5120. The last 2048
    // samples start at 3072, well past the end of the score.
    const auto output = renderBlocks<float> (*processor, 10, 512, [] (int, int) { return 0.0f; })[0];
    EXPECT_EQ (output[100], 0.5f);
    EXPECT_TRUE (processor->inspect().performanceFailed());

    for (size_t i = output.size() - 2048; i < output.size(); ++i)
        ASSERT_EQ (output[i], 0.0f) << "sample " << i;

    // A successful compile clears the failure flag and starts the score again, so the note is
    // heard once more in the next block.
    ASSERT_TRUE (processor->setupAndCompileCsound (document, documents.folder, 44100));
    processor->initAllCsoundChannels (processor->getWidgetTree());
    EXPECT_FALSE (processor->inspect().performanceFailed());
    EXPECT_EQ ((renderBlocks<float> (*processor, 1, 512, [] (int, int) { return 0.0f; })[0][100]), 0.5f);
}

TEST (BlockProcessing, GuiUpdatesAreRequestedEveryRefreshPlusTwoPeriodsExceptInQueueMode)
{
    ScratchFolder documents;
    const auto document = documents.write ("Gui.csd", makeDocument (form, passThrough (1.0), "i1 0 z"));

    auto processor = load (document);
    // Taking a request also clears it. This removes one that loading may have left, so the count
    // below starts from a known state.
    processor->takeGuiUpdateRequest();

    // One control period per 32-sample block. The audio thread only raises
    // a flag: it posts no message.
    runSilentBlocks (*processor, 129, 32);
    EXPECT_FALSE (processor->takeGuiUpdateRequest());
    // The 130th period raises the flag, which is 128 plus the two extra. The taking in between
    // found nothing and did not restart the count.
    runSilentBlocks (*processor, 1, 32);
    EXPECT_FALSE (processor->isUpdatePending());
    EXPECT_TRUE (processor->takeGuiUpdateRequest());

    // The second round has the same length, so the count starts again from zero after each
    // request.
    runSilentBlocks (*processor, 129, 32);
    EXPECT_FALSE (processor->takeGuiUpdateRequest());
    runSilentBlocks (*processor, 1, 32);
    EXPECT_TRUE (processor->takeGuiUpdateRequest());

    processor->inspect().guiUpdateMode() = 0;
    // Three hundred periods would hold two requests in the other mode, so their absence is not a
    // matter of stopping too early.
    runSilentBlocks (*processor, 300, 32);
    EXPECT_FALSE (processor->takeGuiUpdateRequest());
}

TEST (BlockProcessing, ABypassedBlockIsLeftAsItCameAndRunsNoControlPeriod)
{
    ScratchFolder documents;
    auto processor = load (documents.write ("Bypass.csd", makeDocument (form, passThrough (1.0), "i1 0 z")));

    juce::AudioBuffer<float> buffer (2, 64);

    for (int i = 0; i < 64; ++i)
        buffer.setSample (0, i, 0.25f), buffer.setSample (1, i, -0.25f);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 3);
    // Kept to compare after the call: the 64 samples would make two periods if they were
    // processed, and an unchanged index shows that the bypassed block did not advance the engine's
    // timing.
    const auto index = processor->inspect().sampleIndex();

    processor->processBlockBypassed (buffer, midi);

    EXPECT_EQ (buffer.getSample (0, 63), 0.25f);
    EXPECT_EQ (buffer.getSample (1, 0), -0.25f);
    EXPECT_EQ (midi.getNumEvents(), 1);
    EXPECT_EQ (processor->inspect().sampleIndex(), index);
}

TEST (BlockProcessing, TheExampleDucksItsMainInputBySideInputLevel)
{
    const auto run = [] (float sideLevel)
    {
        auto processor = load (juce::File (VORRIST_EXAMPLE_DOCUMENT));
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // lambda that returns a pair.
        EXPECT_EQ (processor->inspect().compileResult(), 0);
        processor->prepareToPlay (44100.0, 512);

        const auto main = [] (int index) { return 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 440.0f * static_cast<float> (index) / 44100.0f); };
        const auto output = renderBlocks<float> (*processor, 86, 512, [&] (int channel, int index)
        {
            // Channels 0 and 1 are the main input, and the channels after them carry a 100 Hz tone
            // at the side level.
            return channel < 2 ? main (index) : sideLevel * std::sin (2.0f * juce::MathConstants<float>::pi * 100.0f * static_cast<float> (index) / 44100.0f);
        });

        std::pair<float, float> peakAndError {};

        // The 86 blocks hold 44032 samples, close to one second. Measuring the second half leaves
        // out the time in which the ducking settles.
        for (size_t i = output[0].size() / 2; i < output[0].size(); ++i)
        {
            peakAndError.first = juce::jmax (peakAndError.first, std::abs (output[0][i]));
            // The right channel is compared with the main input 32 samples earlier, one control
            // period. Without that shift the delay alone would look like a large error.
            peakAndError.second = juce::jmax (peakAndError.second, std::abs (output[1][i] - main (static_cast<int> (i) - 32)));
        }

        return peakAndError;
    };

    const auto quiet = run (0.0f);
    EXPECT_NEAR (quiet.first, 0.5f, 0.01f);
    EXPECT_LT (quiet.second, 1.0e-4f) << "a silent side input passes the main input through, ksmps late";

    const auto loud = run (0.5f);
    // The main input peaks at 0.5, so the upper limit shows that the side input turns it down, and
    // the lower one that it is not muted.
    EXPECT_LT (loud.first, 0.3f);
    EXPECT_GT (loud.first, 0.05f);
}
