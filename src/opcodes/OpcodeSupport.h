#pragma once

// What the plug-in's opcodes share: their record types, string and array
// outputs, channel access, engine globals, reports and file names.
//
// Csound allocates an opcode's record as zeroed raw memory and never runs a
// constructor or destructor on it: record fields are plain data or
// csnd::AuxMem. A record that the engine reuses for a later note keeps what
// the previous note left in it.

#include <juce_core/juce_core.h>

#include "OpcodeHost.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

// csound.h first: csdl.h, which plugin.h includes, hides the host API that
// the channel helpers use.
#include <csound.h>
#include <plugin.h>

// Opcode-entry flags of interlocks.h that clash with names of the standard
// library and the framework; the plug-in registers its opcodes with flags 0.
#undef ZR
#undef ZW
#undef ZB
#undef WI
#undef TR
#undef TW
#undef TB
#undef _CR
#undef _CW
#undef _CB
#undef SK
#undef WR
#undef IR
#undef IW
#undef IB
#undef _QQ

namespace OpcodeSupport
{
// Csound writes one argument pointer per actual argument into the record
// before the opcode runs, unchecked against the record's size, and accepts
// calls of up to VARGMAX - 1 inputs. An opcode whose inputs end in a
// variadic type (M, N, W) therefore holds VARGMAX input slots and reads only
// the first in_count() of them.
constexpr std::size_t variadicInputSlots = VARGMAX;

// The argument slots a type string needs: one per type, an array type
// ("k[]") counting once; variadicInputSlots when the string is variadic.
constexpr std::size_t countSlots (const char* types)
{
    std::size_t slots = 0;

    for (; *types != 0; ++types)
    {
        if (*types == 'M' || *types == 'N' || *types == 'W')
            return variadicInputSlots;

        if (*types != '[' && *types != ']')
            ++slots;
    }

    return slots;
}

// The framework's record with Outputs output and Inputs input slots. Without
// outputs it is csnd::InPlug, whose inputs are `args`; otherwise csnd::Plugin
// with `outargs` and `inargs`.
template <std::size_t Outputs, std::size_t Inputs>
using Record = std::conditional_t<Outputs == 0, csnd::InPlug<Inputs>, csnd::Plugin<Outputs, Inputs>>;

// The slots an opcode class has, for checking a class against its row.
template <typename Opcode, typename = void>
struct SlotCounts
{
    static constexpr std::size_t outputs = 0;
    static constexpr std::size_t inputs = sizeof (std::declval<Opcode&>().args) / sizeof (MYFLT*);
};

template <typename Opcode>
struct SlotCounts<Opcode, std::void_t<decltype (std::declval<Opcode&>().outargs)>>
{
    static constexpr std::size_t outputs = sizeof (std::declval<Opcode&>().outargs) / sizeof (MYFLT*);
    static constexpr std::size_t inputs = sizeof (std::declval<Opcode&>().inargs) / sizeof (MYFLT*);
};

//==============================================================================
// Strings. Csound's text is UTF-8.

// The bytes of a string argument; empty when its buffer holds no string.
std::string getBytes (const STRINGDAT& argument);

// The same as text.
juce::String getText (const STRINGDAT& argument);

// Replaces an output string with an engine-allocated copy of text (size:
// its length plus one) and releases the previous text. The copy is made
// first, so the output may also be the input the text came from.
void setString (csnd::Csound* csound, STRINGDAT& output, const std::string& text);

//==============================================================================
// Arrays.

// The array record an array argument's slot points to.
inline ARRAYDAT& getArray (MYFLT* slot)
{
    return *reinterpret_cast<ARRAYDAT*> (slot);
}

// Makes an output array one-dimensional with count elements. Its storage
// only grows, through the engine's allocator, new room zeroed (a string
// element that holds no text yet gets the empty text); elements the caller
// does not write keep what they held. False when the array's element type is
// unknown.
bool resizeArray (csnd::Csound* csound, ARRAYDAT& output, int count);

// Resizes a string array output to the texts and fills it in order.
bool setStringArray (csnd::Csound* csound, ARRAYDAT& output, const std::vector<std::string>& texts);

// Element index of a string array; the array must hold that many.
inline STRINGDAT& getStringElement (ARRAYDAT& array, int index)
{
    return *reinterpret_cast<STRINGDAT*> (reinterpret_cast<char*> (array.data)
                                          + static_cast<size_t> (index) * static_cast<size_t> (array.arrayMemberSize));
}

// The number of elements along an input array's first dimension; 0 for an
// array without dimensions or data.
int getFirstSize (const ARRAYDAT& input);

// The elements along an input array's first dimension.
std::vector<double> getNumbers (const ARRAYDAT& input);
std::vector<std::string> getStrings (const ARRAYDAT& input);

//==============================================================================
// Channels. A lookup creates a missing channel of the asked type and fails
// when the name belongs to a channel of the other type.

enum ChannelAccess : int
{
    readNumber = CSOUND_CONTROL_CHANNEL | CSOUND_OUTPUT_CHANNEL, // 33
    readText = CSOUND_STRING_CHANNEL | CSOUND_OUTPUT_CHANNEL,    // 35
    writeNumber = CSOUND_CONTROL_CHANNEL | CSOUND_INPUT_CHANNEL, // 17
    writeText = CSOUND_STRING_CHANNEL | CSOUND_INPUT_CHANNEL     // 19
};

// The value of a control channel, read or written through the pointer;
// nullptr when the lookup fails. access is readNumber or writeNumber.
MYFLT* findNumberChannel (csnd::Csound* csound, const char* name, ChannelAccess access);

// A control channel's value through the pointer a lookup gave, read or
// written whole: the message thread uses the same channels atomically.
inline MYFLT loadChannelValue (const MYFLT* channel) noexcept
{
    MYFLT value;
    __atomic_load (channel, &value, __ATOMIC_RELAXED);
    return value;
}

inline void storeChannelValue (MYFLT* channel, MYFLT value) noexcept
{
    __atomic_store (channel, &value, __ATOMIC_RELAXED);
}

// A string channel's text, read under the channel's own lock (the message
// thread writes the same channels). False when the lookup fails.
bool readTextChannel (csnd::Csound* csound, const char* name, std::string& text);

// Replaces a string channel's text under its lock. access is the lookup's
// type: writeText, or readText where an output channel is wanted when the
// lookup creates it. False when the lookup fails.
bool writeTextChannel (csnd::Csound* csound, const char* name, const char* text, ChannelAccess access = writeText);

inline bool writeTextChannel (csnd::Csound* csound, const char* name, const std::string& text, ChannelAccess access = writeText)
{
    return writeTextChannel (csound, name, text.c_str(), access);
}

//==============================================================================
// Engine globals: each holds one pointer to an object the processor owns.
// Look them up by name whenever the opcode runs.

template <typename Object>
Object* findGlobal (csnd::Csound* csound, const char* name)
{
    auto* const slot = static_cast<Object**> (csound->query_global_variable (name));
    return slot != nullptr ? *slot : nullptr;
}

// The object a global points at; in an engine without one (no processor
// published it), the global is made when missing and given a new Object that
// lives until the engine is reset or destroyed. nullptr when the engine
// refuses the global.
template <typename Object>
Object* findOrCreateGlobal (csnd::Csound* csound, const char* name)
{
    if (auto* const existing = findGlobal<Object> (csound, name))
        return existing;

    if (csound->query_global_variable (name) == nullptr
        && csound->create_global_variable (name, sizeof (Object*)) != CSOUND_SUCCESS)
        return nullptr;

    auto** const slot = static_cast<Object**> (csound->query_global_variable (name));
    auto object = std::make_unique<Object>();

    const auto release = [] (CSOUND*, void* created)
    {
        delete static_cast<Object*> (created);
        return 0;
    };

    auto* const engine = csound->get_csound();

    if (slot == nullptr || engine->RegisterResetCallback (engine, object.get(), release) != CSOUND_SUCCESS)
        return nullptr;

    *slot = object.release();
    return *slot;
}

// What the processor hands the opcodes; nullptr in an engine without one.
inline OpcodeHost* findHost (csnd::Csound* csound)
{
    return findGlobal<OpcodeHost> (csound, OpcodeHost::globalName);
}

//==============================================================================
// Reports reach Csound's messages (printed as "%s\n") and the instance's
// log; nothing else.

void message (csnd::Csound* csound, const juce::String& text);

// An init error: the instance does not go on to perform. Returns NOTOK.
int initError (csnd::Csound* csound, const juce::String& text);

// A performance error: the engine stops the instance. Returns NOTOK.
int perfError (csnd::Csound* csound, OPDS* opcode, const juce::String& text);

// An init error (atInit) or a performance error. Returns NOTOK.
int reportError (csnd::Csound* csound, OPDS* opcode, bool atInit, const juce::String& text);

// The name the orchestra called the opcode by.
juce::String getOpcodeName (const OPDS* opcode);

// Reports an exception that left an opcode routine: an init error (atInit)
// or a performance error. what may be nullptr. Returns NOTOK.
int reportException (csnd::Csound* csound, OPDS* opcode, bool atInit, const char* what) noexcept;

// Runs an opcode routine; an exception it throws is reported as
// reportException does and the routine's result is NOTOK.
template <typename Routine>
int guarded (csnd::Csound* csound, OPDS* opcode, bool atInit, Routine&& routine) noexcept
{
    try
    {
        return routine();
    }
    catch (const std::exception& e)
    {
        return reportException (csound, opcode, atInit, e.what());
    }
    catch (...)
    {
        return reportException (csound, opcode, atInit, nullptr);
    }
}

//==============================================================================
// Files.

// The file a name given to an opcode stands for: an absolute name ("/...",
// "~", "~/..." or "~user/...") as it is, any other name inside the
// instance's document folder, never the process's working folder. False
// when the name is relative and the instance has no document folder.
bool resolveFile (csnd::Csound* csound, const std::string& name, std::filesystem::path& file);

// Reads a whole file's bytes. False when it cannot be opened or read, or is
// no regular file or larger than BoundedFile::textCap (never waiting on a FIFO).
bool readFile (const std::filesystem::path& file, std::string& bytes);
} // namespace OpcodeSupport
