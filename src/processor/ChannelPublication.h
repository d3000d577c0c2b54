#pragma once

#include <juce_core/juce_core.h>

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
// A text longer than the room kept for it is published as too long: its
// reader reads it another way. Each text has a version that changes whenever
// the published text does, or when the publisher empties its channel.
//
// The message thread asks for string channels to be emptied (an ident text
// taken) through a bounded queue that the publisher drains: the engine's
// channels are written by its own thread.
class ChannelPublication
{
public:
    static constexpr size_t textRoom = 256;
    static constexpr size_t clearQueueSize = 4096;

    // The channels to publish: control channels and string channels, by name.
    ChannelPublication (juce::StringArray numberChannels, juce::StringArray textChannels);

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

    // Empties the string channels asked for, unless their texts changed since
    // the version the request names; then reads every listed channel and
    // publishes the copy.
    void publish (CSOUND* engine, int widgetCount) noexcept;

    // Empties the string channels asked for, without publishing.
    void applyClears (CSOUND* engine) noexcept;

    //==========================================================================
    // The message thread's side.

    // The newest copy published since the last take, or null. The copy stays
    // the taker's until its next take.
    const Snapshot* take() noexcept;

    // Asks the publisher to empty string channel `index` unless its text has
    // changed since `version`. False when the queue is full.
    bool requestClear (size_t index, std::uint32_t version) noexcept;

    const juce::StringArray numberChannels;
    const juce::StringArray textChannels;

private:
    struct Clear
    {
        std::uint32_t index;
        std::uint32_t version;
    };

    void readText (CSOUND* engine, size_t index, Text& text) noexcept;

    std::array<Snapshot, 3> buffers;
    static constexpr int freshBit = 4;
    std::atomic<int> middle { 2 };
    int back = 0;  // the publisher's
    int front = 1; // the taker's

    // The publisher's: the text last published for each string channel.
    std::vector<Text> lastTexts;

    // A single-producer, single-consumer ring of requests.
    std::array<Clear, clearQueueSize> clears {};
    std::atomic<size_t> clearsWritten { 0 };
    std::atomic<size_t> clearsRead { 0 };
};
