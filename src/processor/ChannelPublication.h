#pragma once

#include <juce_core/juce_core.h>

#include "EngineStringChannel.h"

#include <csound.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

// What the GUI sync reads of a running engine, published without a lock.
// Whoever runs the engine's control periods (the audio thread, under the
// callback lock) copies the listed control channels' values and string
// channels' texts into one of three buffers and hands it over with one
// atomic exchange; the message thread takes the newest with another. Neither
// ever waits for the other, and the publisher allocates nothing.
//
// Channels are looked up by name once per engine: the publisher keeps what
// it found (a control channel's value, a string channel's record and lock,
// which stay as long as the engine does) and reads through it afterwards.
// With a bound on lookups, a publication looks its channels up a share at a
// time (lookUpSome, called once a block) and publishes those not looked up
// yet as not found. A channel not there yet (the orchestra may make it
// later) is looked up again on later publishes until it is found, a share
// of those at a time; the lookups create none. Engines are told apart by a
// serial number that no other engine of the process has, as a new engine
// may take the address of one that was destroyed.
//
// A text longer than the room kept for it is published as too long, with
// the channel's record: its reader reads it whole through the record, under
// the channel's own lock, while the engine is pinned (EngineProcessor). The
// publisher never waits for such a reader: it only tries a channel's lock,
// and publishes what it published last for a channel whose lock is taken
// (too long, when it has nothing yet).
//
// Some string channels carry messages (ident channels): each text the
// orchestra writes there is taken once. The publisher empties such a
// channel when it reads a text from it and keeps publishing that text, with
// a version of its own, until the message thread says it has taken it
// (through a bounded queue that the publisher drains) or a newer text
// replaces it.
class ChannelPublication
{
public:
    static constexpr size_t textRoom = 256;
    static constexpr size_t takenQueueSize = 4096;

    // The most channels a bounded publication looks up in one call.
    static constexpr size_t lookupsPerTurn = 128;

    // The channels to publish: control channels and string channels, by
    // name, and of the string channels those whose texts are messages.
    // `boundedLookups` spreads the lookups over calls (lookupsPerTurn each);
    // without it a publish looks every channel up.
    ChannelPublication (juce::StringArray numberChannels, juce::StringArray textChannels, std::vector<bool> messageChannels,
                        bool boundedLookups = false);

    ChannelPublication (const ChannelPublication&) = delete;
    ChannelPublication& operator= (const ChannelPublication&) = delete;

    struct Text
    {
        // The text's bytes (not terminated); length -1 when the channel is no
        // string channel, and tooLong when it did not fit.
        std::array<char, textRoom> bytes {};
        int length = -1;
        bool tooLong = false;
        std::uint32_t version = 0;

        // The channel's record in the engine the snapshot was read from.
        EngineStringChannel::Found channel;

        juce::String toString() const { return juce::String::fromUTF8 (bytes.data(), juce::jmax (0, length)); }
        bool isEmpty() const noexcept { return length <= 0 && ! tooLong; }
    };

    struct Snapshot
    {
        std::vector<double> numbers;
        std::vector<bool> numberFound;
        std::vector<Text> texts;

        // Set by the publisher for its own use (the number of widgets it saw).
        int widgetCount = 0;

        // The serial number of the engine read.
        std::uint64_t engineSerial = 0;
    };

    //==========================================================================
    // The publisher's side (the thread running the control periods, or one
    // holding the callback lock in its place).

    // Drops the messages taken, then reads every listed channel of the
    // engine and publishes the copy. engineSerial is the engine's own
    // serial number: another one than the last publish's means another
    // engine, whose channels are looked up again.
    void publish (CSOUND* engine, std::uint64_t engineSerial, int widgetCount) noexcept;

    // Drops the messages taken, without publishing.
    void dropTakenMessages() noexcept;

    // Looks the next share of channels up that no publish has looked up in
    // this engine yet; false once every channel has been looked up there.
    bool lookUpSome (CSOUND* engine, std::uint64_t engineSerial) noexcept;

    //==========================================================================
    // The message thread's side.

    // The newest copy published since the last take, or null. The copy stays
    // the taker's until its next take.
    const Snapshot* take() noexcept;

    // Tells the publisher that the message of string channel `index` with
    // that version is taken. False when the queue is full.
    bool markTaken (size_t index, std::uint32_t version) noexcept;

    // A message the publisher took from a channel and still keeps: the text
    // channel's index, the message's version and text, and the serial of the
    // engine it came from.
    struct KeptMessage
    {
        size_t index;
        std::uint32_t version;
        juce::String text;
        std::uint64_t engineSerial;
    };

    // The messages kept, for a publication that is being replaced and no
    // publisher uses any more: what it took from the engine may not have
    // reached the taker. Messages too long for the room are not among them:
    // they stay in their channels.
    std::vector<KeptMessage> getKeptMessages() const;

    const juce::StringArray numberChannels;
    const juce::StringArray textChannels;

private:
    struct Taken
    {
        std::uint32_t index;
        std::uint32_t version;
    };

    void findChannels (CSOUND* engine, std::uint64_t engineSerial) noexcept;
    void startEngine (std::uint64_t engineSerial) noexcept;
    bool lookUp (CSOUND* engine, size_t channel) noexcept; // true when found
    void readText (size_t index, Text& text) noexcept;
    static void copyLast (const Text& last, Text& text) noexcept;

    std::array<Snapshot, 3> buffers;
    static constexpr int freshBit = 4;
    std::atomic<int> middle { 2 };
    int back = 0;  // the publisher's
    int front = 1; // the taker's

    const std::vector<bool> isMessage;

    // The publisher's: what was found of each channel in the engine of
    // serial foundIn (null, or nothing found, for a channel not found yet),
    // whether every channel was, how far the first lookups got (channels
    // numbered numbers first, then texts) and where the next round of
    // lookups of those not found starts.
    const bool bounded;
    std::uint64_t foundIn = 0;
    bool allFound = false;
    size_t lookedUp = 0;
    size_t retryFrom = 0;
    std::vector<MYFLT*> numberValues;
    std::vector<EngineStringChannel::Found> textRecords;

    // The publisher's: the text last published for each string channel (for
    // a message channel, the message not yet taken, and the engine it came
    // from).
    std::vector<Text> lastTexts;
    std::vector<std::uint64_t> messageEngines;

    // A single-producer, single-consumer ring of messages taken.
    std::array<Taken, takenQueueSize> taken {};
    std::atomic<size_t> takenWritten { 0 };
    std::atomic<size_t> takenRead { 0 };
};
