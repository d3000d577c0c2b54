/*
 * Implements the helpers that opcodes use to move strings, arrays, channel values, messages and
 * files between C++ and the engine. Output storage goes through the engine's own allocator,
 * because the engine keeps the buffers after the opcode returns. Array outputs build on each
 * other: a string array is first resized, which leaves each element with null or engine-allocated
 * text, and then filled element by element. Reports go to the engine first and then to the
 * instance's log, found through the host global at the time of the call. Relative file names
 * resolve through that same host.
 */
#include "OpcodeSupport.h"

#include "BoundedFile.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace OpcodeSupport
{
std::string getBytes (const STRINGDAT& argument)
{
    // The size is tested before the pointer is read as text. The result ends at the first zero
    // byte, whatever the size says.
    if (argument.size <= 0 || argument.data == nullptr)
        return {};

    return argument.data;
}

juce::String getText (const STRINGDAT& argument)
{
    if (argument.size <= 0 || argument.data == nullptr)
        return {};

    return juce::String::fromUTF8 (argument.data);
}

void setString (csnd::Csound* csound, STRINGDAT& output, const std::string& text)
{
    auto* const copy = csound->strdup (const_cast<char*> (text.c_str()));

    if (output.data != nullptr)
        csound->free (output.data);

    output.data = copy;
    // Measured on the copy, not on text: a text with a zero byte inside is cut there, so "ab"
    // followed by a zero and "c" gives size 3.
    output.size = static_cast<int> (std::strlen (copy) + 1);
}

//==============================================================================
bool resizeArray (csnd::Csound* csound, ARRAYDAT& output, int count)
{
    count = juce::jmax (0, count);

    // An array not yet set up has no member size. It is then taken from a variable made from the
    // array's type, since all offsets below are multiples of it.
    if (output.arrayMemberSize <= 0)
    {
        if (output.arrayType == nullptr)
            return false;

        const auto* const member = output.arrayType->createVariable (csound, nullptr);

        if (member == nullptr || member->memBlockSize <= 0)
            return false;

        output.arrayMemberSize = member->memBlockSize;
    }

    // One size entry is enough, as the result has one dimension.
    if (output.dimensions <= 0 || output.sizes == nullptr)
    {
        output.sizes = static_cast<int32_t*> (csound->calloc (sizeof (int32_t)));
        output.dimensions = 1;
    }

    // In bytes, as allocated is: 3 elements of 16 bytes need 48.
    const auto needed = static_cast<size_t> (output.arrayMemberSize) * static_cast<size_t> (count);

    if (output.data == nullptr)
    {
        // At least one number is allocated even for a count of 0, so an empty array still has a
        // data pointer.
        output.data = static_cast<MYFLT*> (csound->calloc (juce::jmax (needed, sizeof (MYFLT))));
        output.allocated = juce::jmax (needed, sizeof (MYFLT));
    }
    else if (needed > output.allocated)
    {
        output.data = static_cast<MYFLT*> (csound->realloc (output.data, needed));
        // realloc leaves the added bytes undefined. Growing from 32 to 48 bytes clears bytes 32 to
        // 47, so new string elements have null data, which the loop below tests and setString must
        // not try to free.
        std::memset (reinterpret_cast<char*> (output.data) + output.allocated, 0, needed - output.allocated);
        output.allocated = needed;
    }

    // An array that had more dimensions becomes a plain list; further size entries stay but no
    // longer count.
    output.dimensions = 1;
    output.sizes[0] = count;

    // Orchestra code reads every string element's text.
    if (output.arrayType != nullptr && output.arrayType->varTypeName != nullptr
        && std::strcmp (output.arrayType->varTypeName, "S") == 0)
        for (int i = 0; i < count; ++i)
            if (getStringElement (output, i).data == nullptr)
                setString (csound, getStringElement (output, i), {});

    return true;
}

bool setStringArray (csnd::Csound* csound, ARRAYDAT& output, const std::vector<std::string>& texts)
{
    if (! resizeArray (csound, output, static_cast<int> (texts.size())))
        return false;

    for (size_t i = 0; i < texts.size(); ++i)
        setString (csound, getStringElement (output, static_cast<int> (i)), texts[i]);

    return true;
}

int getFirstSize (const ARRAYDAT& input)
{
    if (input.dimensions <= 0 || input.sizes == nullptr || input.data == nullptr || input.arrayMemberSize <= 0)
        return 0;

    // A negative size counts as 0 before the cast, which would otherwise turn it into a huge
    // number. With a size of 10, 64 bytes allocated and 16-byte members, the result is 4.
    const auto count = static_cast<size_t> (juce::jmax (0, input.sizes[0]));

    // Never past what the array holds, where the engine recorded that.
    if (input.allocated > 0)
        return static_cast<int> (juce::jmin (count, input.allocated / static_cast<size_t> (input.arrayMemberSize)));

    // With no recorded allocation, the stated size is all there is to go by.
    return static_cast<int> (count);
}

std::vector<double> getNumbers (const ARRAYDAT& input)
{
    std::vector<double> numbers;
    const auto count = getFirstSize (input);

    // Steps by the member size, not by the size of a number, so a wider element gives its first
    // number.
    for (int i = 0; i < count; ++i)
        numbers.push_back (*reinterpret_cast<const MYFLT*> (reinterpret_cast<const char*> (input.data)
                                                            + static_cast<size_t> (i) * static_cast<size_t> (input.arrayMemberSize)));

    return numbers;
}

std::vector<std::string> getStrings (const ARRAYDAT& input)
{
    std::vector<std::string> strings;
    const auto count = getFirstSize (input);

    // The cast only satisfies getStringElement's signature; the elements are read and copied, not
    // changed.
    for (int i = 0; i < count; ++i)
        strings.push_back (getBytes (getStringElement (const_cast<ARRAYDAT&> (input), i)));

    return strings;
}

//==============================================================================
MYFLT* findNumberChannel (csnd::Csound* csound, const char* name, ChannelAccess access)
{
    jassert (access == readNumber || access == writeNumber);
    MYFLT* value = nullptr;

    if (csoundGetChannelPtr (csound->get_csound(), &value, name, access) != CSOUND_SUCCESS)
        return nullptr;

    return value;
}

bool readTextChannel (csnd::Csound* csound, const char* name, std::string& text)
{
    auto* const engine = csound->get_csound();
    MYFLT* channel = nullptr;

    if (csoundGetChannelPtr (engine, &channel, name, readText) != CSOUND_SUCCESS || channel == nullptr)
        return false;

    // Fetched after the lookup above, which may have just created the channel.
    auto* const lock = csoundGetChannelLock (engine, name);
    const auto& value = *reinterpret_cast<const STRINGDAT*> (channel);

    if (lock != nullptr)
        csoundSpinLock (lock);

    // The copy may allocate and throw. The spin lock has no guard object, so it is released by
    // hand on this path too; otherwise the next thread to want it would spin forever.
    try
    {
        text = value.data != nullptr ? value.data : "";
    }
    catch (...)
    {
        if (lock != nullptr)
            csoundSpinUnLock (lock);

        throw;
    }

    if (lock != nullptr)
        csoundSpinUnLock (lock);

    return true;
}

bool writeTextChannel (csnd::Csound* csound, const char* name, const char* text, ChannelAccess access)
{
    jassert (access == readText || access == writeText);
    auto* const engine = csound->get_csound();
    MYFLT* channel = nullptr;

    // Checked first because the setter below returns no result: a name held by a channel of the
    // other type is caught here.
    if (csoundGetChannelPtr (engine, &channel, name, access) != CSOUND_SUCCESS)
        return false;

    // The setter takes the channel's lock itself, so it is not held here.
    csoundSetStringChannel (engine, name, const_cast<char*> (text));
    return true;
}

//==============================================================================
namespace
{
void writeToLog (csnd::Csound* csound, const juce::String& text)
{
    // An empty log function must not be called, as that throws. Trailing line breaks are trimmed
    // because the log takes one line at a time.
    if (auto* const host = findHost (csound); host != nullptr && host->log)
        host->log (text.trimEnd());
}
} // namespace

void message (csnd::Csound* csound, const juce::String& text)
{
    csound->message (text.toStdString());
    writeToLog (csound, text);
}

int initError (csnd::Csound* csound, const juce::String& text)
{
    csound->init_error (text.toStdString());
    writeToLog (csound, text);
    return NOTOK;
}

int perfError (csnd::Csound* csound, OPDS* opcode, const juce::String& text)
{
    csound->perf_error (text.toStdString(), opcode);
    writeToLog (csound, text);
    return NOTOK;
}

int reportError (csnd::Csound* csound, OPDS* opcode, bool atInit, const juce::String& text)
{
    return atInit ? initError (csound, text) : perfError (csound, opcode, text);
}

juce::String getOpcodeName (const OPDS* opcode)
{
    if (opcode == nullptr || opcode->optext == nullptr || opcode->optext->t.opcod == nullptr)
        return "opcode";

    return juce::String::fromUTF8 (opcode->optext->t.opcod);
}

int reportException (csnd::Csound* csound, OPDS* opcode, bool atInit, const char* what) noexcept
{
    // Building the text can itself throw, and an exception leaving a noexcept function ends the
    // whole process.
    try
    {
        const auto text = getOpcodeName (opcode) + " failed: "
                          + (what != nullptr ? juce::String::fromUTF8 (what) : juce::String ("unknown error"));
        return reportError (csound, opcode, atInit, text);
    }
    catch (...)
    {
        // Nothing can be reported without memory; the instance still stops.
        return NOTOK;
    }
}

//==============================================================================
bool resolveFile (csnd::Csound* csound, const std::string& name, std::filesystem::path& file)
{
    const auto text = juce::String::fromUTF8 (name.c_str());

    if (juce::File::isAbsolutePath (text))
    {
        // JUCE expands a leading "~" to the home folder here.
        file = juce::File (text).getFullPathName().toStdString();
        return true;
    }

    const auto* const host = findHost (csound);

    // Only relative names get this far, so absolute ones work without a host or a document.
    if (host == nullptr || host->documentFolder == juce::File())
        return false;

    // "." and ".." parts are resolved: "../kit/a.txt" with the folder /music/song gives
    // /music/kit/a.txt.
    file = host->documentFolder.getChildFile (text).getFullPathName().toStdString();
    return true;
}

bool readFile (const std::filesystem::path& file, std::string& bytes)
{
    juce::String reason;
    const auto read = BoundedFile::readBytes (juce::File (juce::String::fromUTF8 (file.c_str())), BoundedFile::textCap, reason);

    if (! read.has_value())
        return false;

    // The length is passed along, so zero bytes in the file are kept.
    bytes.assign (static_cast<const char*> (read->getData()), read->getSize());
    return true;
}
} // namespace OpcodeSupport
