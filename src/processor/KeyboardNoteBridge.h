#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// Carries notes between the on-screen keyboard's state and the audio thread
// without a lock the two share: notes played on the keyboard go to the
// audio thread, host notes come back to light the keyboard's keys. Each
// direction is a bounded queue; what does not fit is dropped.
class KeyboardNoteBridge : private juce::MidiKeyboardState::Listener
{
public:
    explicit KeyboardNoteBridge (juce::MidiKeyboardState& keyboardState);
    ~KeyboardNoteBridge() override;

    // Audio thread: hands every note played on the keyboard since the last
    // call to sink (const juce::uint8* data, int size).
    template <typename Sink>
    void takeScreenNotes (Sink&& sink) noexcept
    {
        screenNotes.popAll (sink);
    }

    // Audio thread: a host MIDI event; notes are shown on the keyboard.
    void showHostNote (const juce::uint8* data, int size) noexcept;

    // Message thread: the host notes since the last call, into the
    // keyboard's state (which its widget draws).
    void applyHostNotes();

private:
    // Messages of at most three bytes between one writer and one reader.
    class NoteQueue
    {
    public:
        bool push (const juce::uint8* data, int size) noexcept;

        template <typename Sink>
        void popAll (Sink&& sink) noexcept
        {
            // Most calls find nothing: they leave the read position alone.
            if (fifo.getNumReady() == 0)
                return;

            fifo.read (fifo.getNumReady()).forEach ([this, &sink] (int index)
                                                    { sink (items[(size_t) index].bytes, items[(size_t) index].size); });
        }

    private:
        struct Item
        {
            juce::uint8 bytes[3] {};
            int size = 0;
        };

        static constexpr int capacity = 1024;
        juce::AbstractFifo fifo { capacity };
        std::array<Item, capacity> items {};
    };

    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void addScreenNote (const juce::MidiMessage& message) noexcept;

    juce::MidiKeyboardState& state;
    NoteQueue screenNotes;
    NoteQueue hostNotes;
    std::atomic<bool> applyingHostNotes { false };

    JUCE_DECLARE_NON_COPYABLE (KeyboardNoteBridge)
};
