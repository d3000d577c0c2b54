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
// A channel not there yet (the orchestra may make it later) is looked up
// again on each publish until it is found; the lookups create none. Engines
// are told apart by a serial number that no other engine of the process
// has, as a new engine may take the address of one that was destroyed.
//
// A text longer than the room kept for it is published as too long: its
// reader reads it another way.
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

    // The channels to publish: control channels and string channels, by
    // name, and of the string channels those whose texts are messages.
    ChannelPublication (juce::StringArray numberChannels, juce::StringArray textChannels, std::vector<bool> messageChannels);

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

    //==========================================================================
    // The message thread's side.

    // The newest copy published since the last take, or null. The copy stays
    // the taker's until its next take.
    const Snapshot* take() noexcept;

    // Tells the publisher that the message of string channel `index` with
    // that version is taken. False when the queue is full.
    bool markTaken (size_t index, std::uint32_t version) noexcept;

    const juce::StringArray numberChannels;
    const juce::StringArray textChannels;

private:
    struct Taken
    {
        std::uint32_t index;
        std::uint32_t version;
    };

    void findChannels (CSOUND* engine, std::uint64_t engineSerial) noexcept;
    void readText (size_t index, Text& text) noexcept;

    std::array<Snapshot, 3> buffers;
    static constexpr int freshBit = 4;
    std::atomic<int> middle { 2 };
    int back = 0;  // the publisher's
    int front = 1; // the taker's

    const std::vector<bool> isMessage;

    // The publisher's: what was found of each channel in the engine of
    // serial foundIn (null, or nothing found, for a channel not found yet),
    // and whether every channel was.
    std::uint64_t foundIn = 0;
    bool allFound = false;
    std::vector<MYFLT*> numberValues;
    std::vector<EngineStringChannel::Found> textRecords;

    // The publisher's: the text last published for each string channel (for
    // a message channel, the message not yet taken).
    std::vector<Text> lastTexts;

    // A single-producer, single-consumer ring of messages taken.
    std::array<Taken, takenQueueSize> taken {};
    std::atomic<size_t> takenWritten { 0 };
    std::atomic<size_t> takenRead { 0 };
};
