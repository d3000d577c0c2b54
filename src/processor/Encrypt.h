#pragma once

#include <juce_core/juce_core.h>

// Reads the enciphered orchestra and score sections of a document. Each
// section stands in a Csound comment between "/* Encrypted orc" (or "sco")
// and "End of encrypted orc */" (or "sco"), as the Base64 form of
// MemoryBlock::toBase64Encoding of the code enciphered with BlowFish.
class Encrypt
{
public:
    // The plain text of the section "orc" (any other text asks for the
    // score) under the key this build was configured with; empty when the
    // document has no such section or it cannot be read. Problems go to the
    // framework's logger.
    static juce::String decode (const juce::File& document, const juce::String& section);

    // The same with the given key. When the section is present but cannot be
    // read (no key, damaged text, wrong key) the result is empty and `error`
    // says why; otherwise `error` is cleared. The error never quotes the
    // section's text, enciphered or not.
    static juce::String decode (const juce::File& document, const juce::String& section,
                                const juce::MemoryBlock& key, juce::String& error);

    // The same for a document already read into memory; `documentName` only
    // names it in the error.
    static juce::String decodeText (const juce::String& documentText, const juce::String& section,
                                    const juce::MemoryBlock& key, juce::String& error,
                                    const juce::String& documentName = {});

    // The key given to the build as VORRIST_ENCRYPTION_KEY; empty when none was.
    static juce::MemoryBlock getBuiltInKey();

private:
    Encrypt() = delete;
};
