#include "Encrypt.h"

#include "BoundedFile.h"

#include <juce_cryptography/juce_cryptography.h>

#include "VorristEncryptionKey.h"

namespace
{
constexpr auto orcStartMarker = "/* Encrypted orc";
constexpr auto orcEndMarker = "End of encrypted orc */";
constexpr auto scoStartMarker = "/* Encrypted sco";
constexpr auto scoEndMarker = "End of encrypted sco */";

// Where a section stands in the document, if it does.
struct SectionText
{
    bool found = false;     // the opening marker is there
    bool complete = false;  // ... and so is the closing one after it
    juce::String text;      // what lies between the markers
};

SectionText findSection (const juce::String& document, const char* startMarker, const char* endMarker)
{
    SectionText section;
    const auto start = document.indexOf (startMarker);

    if (start < 0)
        return section;

    section.found = true;
    const auto textStart = start + juce::String (startMarker).length();
    const auto end = document.indexOf (textStart, endMarker);

    if (end >= 0)
    {
        section.complete = true;
        section.text = document.substring (textStart, end);
    }

    return section;
}

// The Base64 form is "<byte count>.<6-bit groups>". The count is checked
// against the groups that follow before anything is allocated for it, so
// that a damaged count cannot ask for more memory than the text can fill.
bool readBase64 (const juce::String& text, juce::MemoryBlock& block)
{
    const auto dot = text.indexOfChar ('.');

    if (dot < 0)
        return false;

    // Line breaks may fall inside the count as well as inside the groups.
    const auto count = text.substring (0, dot).removeCharacters (" \t\r\n");

    if (count.isEmpty() || ! count.containsOnly ("0123456789") || count.length() > 10)
        return false;

    const auto numBytes = count.getLargeIntValue();
    const auto maxBytes = (static_cast<juce::int64> (text.length() - dot - 1) * 6) / 8;

    if (numBytes > maxBytes)
        return false;

    return block.fromBase64Encoding (count + text.substring (dot));
}

bool isPlainText (const juce::MemoryBlock& block)
{
    const auto* bytes = static_cast<const char*> (block.getData());

    for (size_t i = 0; i < block.getSize(); ++i)
        if (bytes[i] == 0)
            return false;

    return juce::CharPointer_UTF8::isValidString (bytes, static_cast<int> (block.getSize()));
}
} // namespace

juce::MemoryBlock Encrypt::getBuiltInKey()
{
    return { vorrist_generated::encryptionKeyBytes, vorrist_generated::encryptionKeySize };
}

juce::String Encrypt::decode (const juce::File& document, const juce::String& section)
{
    juce::String error;
    auto text = decode (document, section, getBuiltInKey(), error);

    if (error.isNotEmpty())
        juce::Logger::writeToLog (error);

    return text;
}

juce::String Encrypt::decode (const juce::File& document, const juce::String& section,
                              const juce::MemoryBlock& key, juce::String& error)
{
    // A missing document holds no section; one that cannot be read is a fault.
    if (! document.exists())
    {
        error.clear();
        return {};
    }

    const auto text = BoundedFile::readText (document, BoundedFile::textCap, error);

    if (! text.has_value())
        return {};

    return decodeText (*text, section, key, error, document.getFileName());
}

juce::String Encrypt::decodeText (const juce::String& documentText, const juce::String& section,
                                  const juce::MemoryBlock& key, juce::String& error,
                                  const juce::String& documentName)
{
    error.clear();

    // Without an enciphered orchestra there is nothing to read, score or not.
    if (! documentText.contains (orcStartMarker))
        return {};

    const auto isOrc = section == "orc";
    const auto found = isOrc ? findSection (documentText, orcStartMarker, orcEndMarker)
                             : findSection (documentText, scoStartMarker, scoEndMarker);

    if (! found.found)
        return {};

    const auto sectionName = juce::String ("The encrypted ") + (isOrc ? "orc" : "sco") + " section"
                             + (documentName.isNotEmpty() ? " of " + documentName : juce::String());

    if (! found.complete)
    {
        error = sectionName + " has no closing \"" + (isOrc ? orcEndMarker : scoEndMarker)
                + "\" and is not compiled";
        return {};
    }

    // Markers with nothing between them: an empty section.
    if (found.text.trim().isEmpty())
        return {};

    if (key.isEmpty())
    {
        error = sectionName + " cannot be read: this build has no key for encrypted sections "
                              "(configure it with VORRIST_ENCRYPTION_KEY)";
        return {};
    }

    juce::MemoryBlock block;

    if (! readBase64 (found.text, block))
    {
        error = sectionName + " is not in the expected Base64 form and is not compiled";
        return {};
    }

    const juce::BlowFish blowFish (key.getData(), static_cast<int> (key.getSize()));
    const auto plainSize = blowFish.decrypt (block.getData(), block.getSize());

    if (plainSize >= 0)
        block.setSize (static_cast<size_t> (plainSize));

    if (plainSize < 0 || ! isPlainText (block))
    {
        block.fillWith (0);
        error = sectionName + " could not be deciphered (wrong key or damaged text) and is not compiled";
        return {};
    }

    auto plain = block.toString();
    block.fillWith (0);
    return plain;
}
