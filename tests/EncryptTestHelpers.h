#pragma once

#include <juce_core/juce_core.h>
#include <cstring>
#include <juce_cryptography/juce_cryptography.h>

namespace vorrist_test
{
// A key made from a text's UTF-8 bytes.
inline juce::MemoryBlock makeKey (const char* text)
{
    return { text, std::strlen (text) };
}

// The section text a document carries for `code` enciphered under `key`.
inline juce::String encipher (const juce::String& code, const juce::MemoryBlock& key)
{
    juce::MemoryBlock block (code.toRawUTF8(), code.getNumBytesAsUTF8());
    juce::BlowFish (key.getData(), static_cast<int> (key.getSize())).encrypt (block);
    return block.toBase64Encoding();
}

// The keys and the plain code the encryption tests encipher.
inline const juce::MemoryBlock testKey = makeKey ("Kq7#vT2m!xR9pL4z");
inline const juce::MemoryBlock otherKey = makeKey ("a1b2c3d4e5f6g7h8");
inline const juce::String toneInstrument = "instr 2\n  aOut oscili 0.25, 440\n  outs aOut, aOut\nendin\n";
inline const juce::String toneScore = "i 2 0 3600\n";
} // namespace vorrist_test
