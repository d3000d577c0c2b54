/*
 * Joins the keyboard state to two queues by listening to the state's note callbacks. A note played
 * on screen reaches handleNoteOn or handleNoteOff, becomes a MIDI message and waits in
 * screenNotes. Host events pass showHostNote's filter into hostNotes, and applyHostNotes replays
 * them into the same state, which fires the same callbacks again. The applyingHostNotes flag tells
 * the two cases apart.
 */
#include "KeyboardNoteBridge.h"

bool KeyboardNoteBridge::NoteQueue::push (const juce::uint8* data, int size) noexcept
{
    // An Item holds three bytes, so a longer message would overrun it. The fifo keeps one slot
    // empty, so its 1024 slots take 1023 messages.
    if (data == nullptr || size < 1 || size > 3 || fifo.getFreeSpace() < 1)
        return false;

    fifo.write (1).forEach ([this, data, size] (int index)
                            {
                                auto& item = items[(size_t) index];
                                std::copy (data, data + size, item.bytes);
                                item.size = size;
                            });
    return true;
}

KeyboardNoteBridge::KeyboardNoteBridge (juce::MidiKeyboardState& keyboardState) : state (keyboardState)
{
    state.addListener (this);
}

KeyboardNoteBridge::~KeyboardNoteBridge()
{
    state.removeListener (this);
}

void KeyboardNoteBridge::showHostNote (const juce::uint8* data, int size) noexcept
{
    if (data == nullptr || size < 3)
        return;

    // Masking drops the channel: 0x93, a note-on for channel 4, gives 0x90.
    const auto kind = data[0] & 0xf0;
    const auto allNotesOff = kind == 0xb0 && data[1] == 123;

    if (kind == 0x80 || kind == 0x90 || allNotesOff)
        hostNotes.push (data, 3);
}

void KeyboardNoteBridge::applyHostNotes()
{
    // The keyboard's state calls its listeners here too; those notes came
    // from the host and must not go back to the orchestra.
    applyingHostNotes = true;
    hostNotes.popAll ([this] (const juce::uint8* data, int size)
                      { state.processNextMidiEvent (juce::MidiMessage (data, size)); });
    applyingHostNotes = false;
}

void KeyboardNoteBridge::handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity)
{
    if (! applyingHostNotes)
        addScreenNote (juce::MidiMessage::noteOn (midiChannel, midiNoteNumber, velocity));
}

void KeyboardNoteBridge::handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity)
{
    if (! applyingHostNotes)
        addScreenNote (juce::MidiMessage::noteOff (midiChannel, midiNoteNumber, velocity));
}

void KeyboardNoteBridge::addScreenNote (const juce::MidiMessage& message) noexcept
{
    screenNotes.push (message.getRawData(), message.getRawDataSize());
}
