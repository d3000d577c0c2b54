#pragma once

#include <juce_core/juce_core.h>

// The merged copy of a document that Csound compiles when the document's form
// imports files. It lives in a folder of the system's temporary folder that
// only the current user can enter; one processor keeps one file and reuses it
// for every load, and the file is deleted with this object.
class TemporaryDocument
{
public:
    TemporaryDocument() = default;
    ~TemporaryDocument();

    // Writes text as the merged copy of document, every line break as "\r\n",
    // whole or not at all. The file's name ends with the document's name
    // followed by "_temp.csd". Returns the file, or an invalid File with a
    // reason in error.
    juce::File write (const juce::File& document, const juce::String& text, juce::String& error);

    // The file that write uses (an invalid File before the first write).
    juce::File getFile() const { return file; }

    // The user's private folder below the system's temporary folder, created
    // when missing. Refused (invalid File, reason in error) when it is not a
    // real folder owned by the user or cannot be made private.
    static juce::File getPrivateFolder (juce::String& error);

private:
    juce::File file;

    JUCE_DECLARE_NON_COPYABLE (TemporaryDocument)
};
