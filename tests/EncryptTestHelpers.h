#pragma once

#include <juce_core/juce_core.h>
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
} // namespace vorrist_test
