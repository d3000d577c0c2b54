/*
 * Keeps a JSON text per engine and lets the orchestra replace it, merge into it, and set or read
 * single top-level members. The text is found through an engine global on each call; setting or
 * reading a member parses the whole text, so the cost grows with the state's size and recurs in
 * every control cycle at control rate. Setters then write the whole text back in compact form. The
 * setter and reader templates share one routine each for init and control rate, with atInit
 * telling them apart, and leave everything that depends on the value's type to a Kind
 * specialisation.
 */
#include "StateOpcodes.h"

#include "JsonForms.h"
#include "FileUtilities.h"

#include <memory>

using namespace OpcodeSupport;
using JsonForms::Json;

namespace
{
// Reads up to the first zero byte, because it goes through c_str. It is used for messages only,
// never for what is stored.
juce::String fromBytes (const std::string& bytes)
{
    return juce::String::fromUTF8 (bytes.c_str());
}

// May give nullptr, and each caller tests for it. Only the setter goes on to create a state; the
// whole-text opcodes and the readers report its absence and return OK.
OrchestraStateData* findState (csnd::Csound* csound)
{
    return findGlobal<OrchestraStateData> (csound, StateOpcodes::stateGlobalName);
}

// A state text for an engine without one lives until the engine is reset
// or destroyed.
OrchestraStateData* createState (csnd::Csound* csound)
{
    return findOrCreateGlobal<OrchestraStateData> (csound, StateOpcodes::stateGlobalName);
}

const char* const invalidGlobal = "Internal JSON global var is not valid.";

juce::String invalidData (const std::string& text)
{
    return "Invalid JSON data:" + fromBytes (text) + "\n";
}

// An array output resized to a member's elements; nullptr, leaving the
// output as it is, when the member is no array.
ARRAYDAT* resizeForArray (csnd::Csound* csound, MYFLT* output, const Json& member)
{
    auto& array = getArray (output);

    // The kind is tested before the size is used, because the JSON library also gives a size for
    // values that are not arrays: 1 for a number or a string. Without the test a plain number
    // would resize the output to one element.
    if (! member.is_array() || ! resizeArray (csound, array, static_cast<int> (member.size())))
        return nullptr;

    return &array;
}

//==============================================================================
// What each kind of value does in a setter (read) and a reader (write: a
// member of another kind, or null for a missing one, leaves the output as it
// is, except the string reader's, which becomes empty).
template <typename Value>
struct Kind;

template <>
struct Kind<StateNumber>
{
    // The cast makes even a whole number a floating-point JSON value. The reader below takes only
    // that kind, so a 3 stored as an integer could not be read back.
    static Json read (MYFLT* slot) { return Json (static_cast<double> (*slot)); }

    // Used by readData alone: true means that an empty key is reported, false that the reader
    // returns at once without a word.
    static bool reportsEmptyKey() { return true; }

    static void write (csnd::Csound*, MYFLT* output, const Json& member)
    {
        // A member written as 3 in a JSON text is an integer and leaves the output alone, while
        // 3.0 is taken.
        if (member.is_number_float())
            *output = member.get<double>();
    }

    static void writeInvalid (csnd::Csound* csound, MYFLT* output, const std::string& text)
    {
        message (csound, invalidData (text));
        *output = -1.0;
    }
};

template <>
struct Kind<StateNumberArray>
{
    static Json read (MYFLT* slot) { return Json (getNumbers (getArray (slot))); }

    static bool reportsEmptyKey() { return true; }

    static void write (csnd::Csound* csound, MYFLT* output, const Json& member)
    {
        // Elements keep their positions, and integers count as numbers here, unlike in the
        // single-number reader: [1, "a", 2.5] gives 1, 0 and 2.5. An empty array resizes the
        // output to no elements and the loop does not run.
        if (auto* const array = resizeForArray (csound, output, member))
            for (size_t i = 0; i < member.size(); ++i)
                array->data[i] = member[i].is_number() ? member[i].get<double>() : 0.0;
    }

    static void writeInvalid (csnd::Csound* csound, MYFLT* output, const std::string&)
    {
        auto& array = getArray (output);

        if (resizeArray (csound, array, 1))
            array.data[0] = -1.0;
    }
};

template <>
struct Kind<StateString>
{
    // A string argument's slot points at a STRINGDAT although it is typed MYFLT*, hence the cast
    // here and in write.
    static Json read (MYFLT* slot) { return Json (getBytes (*reinterpret_cast<STRINGDAT*> (slot))); }

    static bool reportsEmptyKey() { return false; }

    static void write (csnd::Csound* csound, MYFLT* output, const Json& member)
    {
        setString (csound, *reinterpret_cast<STRINGDAT*> (output), member.is_string() ? JsonForms::compact (member) : "");
    }

    static void writeInvalid (csnd::Csound* csound, MYFLT* output, const std::string&)
    {
        // A null value is no string, so write takes its other branch and empties the output. The
        // bad text is not reported.
        write (csound, output, Json());
    }
};

template <>
struct Kind<StateStringArray>
{
    static Json read (MYFLT* slot) { return Json (getStrings (getArray (slot))); }

    static bool reportsEmptyKey() { return true; }

    static void write (csnd::Csound* csound, MYFLT* output, const Json& member)
    {
        auto* const array = resizeForArray (csound, output, member);
        // Counts the strings stored, not the elements visited. For ["a", 1, "b"] the output is
        // resized to three, elements 0 and 1 receive the two texts, and element 2 is not written
        // here.
        int filled = 0;

        if (array != nullptr)
            for (const auto& element : member)
                if (element.is_string())
                    setString (csound, getStringElement (*array, filled++), JsonForms::compact (element));
    }

    static void writeInvalid (csnd::Csound* csound, MYFLT* output, const std::string& text)
    {
        message (csound, invalidData (text));
        setStringArray (csound, getArray (output), { std::string() });
    }
};

} // namespace

//==============================================================================
int WriteStateData::init()
{
    return guarded (csound, this, true, [this]
    {
        const auto text = getBytes (args.str_data (1));

        if (text.empty())
            initError (csound, "JSON string is empty:\n");

        const auto mode = FileUtilities::truncateToInt (args[0]);
        // Unlike the setter, this opcode makes no state of its own: in an engine without one the
        // text is dropped with a message.
        auto* const state = findState (csound);

        if (state == nullptr)
        {
            message (csound, invalidGlobal);
            return OK;
        }

        // Refused before it is read: writing it out would recurse once per level.
        if (JsonForms::nestsTooDeeply (text))
        {
            initError (csound, juce::String ("vorristWriteStateData: the JSON data nests more than ")
                                   + juce::String (JsonForms::maxDepth) + " levels deep; the internal state is unchanged\n");
            return OK;
        }

        auto incoming = JsonForms::parse (text);

        // A failed parse comes back as a discarded value, which has to be caught before anything
        // uses it. Returning here keeps the old state.
        if (incoming.is_discarded())
        {
            initError (csound, invalidData (text));
            return OK;
        }

        // This path does not ask for an object, so a text such as [1, 2] may become the state;
        // vorristSetStateValue then refuses to store into it until it is replaced. What is stored
        // is the parsed value written out again, not the text as given.
        if (mode != 1)
        {
            state->set (JsonForms::compact (incoming));
            return OK;
        }

        auto merged = JsonForms::parse (state->get());

        // Has to come before the object test below, which would otherwise refuse a merge into a
        // null state.
        if (merged.is_discarded() || merged.is_null())
            merged = Json::object();

        if (! merged.is_object() || ! incoming.is_object())
        {
            initError (csound, juce::String ("vorristWriteStateData: only a JSON object merges into the internal state, and only "
                                             "when the state is one; the state is unchanged\n"));
            return OK;
        }

        // The merge goes one level deep. With {"a":{"x":1},"b":2} as the state, merging
        // {"a":{"y":3}} gives {"a":{"y":3},"b":2}: x is gone and b stays. Values can be moved out
        // because incoming is not used again.
        for (auto& member : incoming.items())
            merged[member.key()] = std::move (member.value());

        // Set once, after all members are merged, so no half-merged text is ever stored.
        state->set (JsonForms::compact (merged));
        return OK;
    });
}

int ReadStateData::init()
{
    return guarded (csound, this, true, [this]
    {
        const auto* const state = findState (csound);

        if (state == nullptr)
        {
            message (csound, "There was a problem reading internal state data\n");
            return OK;
        }

        // Only a notice: the call goes on and sets the output to the empty string.
        if (state->isEmpty())
            message (csound, "No data, temporary or persistent, has been written to internal state...\n");

        // The text is passed on without being parsed, so this opcode also shows a state that the
        // readers would reject as invalid.
        setString (csound, outargs.str_data (0), state->get());
        return OK;
    });
}

//==============================================================================
template <typename Value>
int SetStateData<Value>::writeJsonDataToGlobalVar (bool atInit)
{
    return guarded (csound, this, atInit, [this, atInit]
    {
        // The reader converts its key in the same way. The two must stay alike, or a key whose
        // bytes the conversion changes would be stored under one name and looked up under another.
        const auto key = JsonForms::validUtf8 (getBytes (args.str_data (0)));

        if (key.empty() && std::is_same_v<Value, StateNumber>)
            reportError (csound, this, atInit, atInit ? "JSON key is empty:\n" : "JSON key is empty\n");

        auto* state = findState (csound);

        if (state == nullptr)
        {
            state = createState (csound);

            if (state == nullptr)
                return reportError (csound, this, atInit, "vorristSetStateValue could not create the internal state\n");

            message (csound, "Creating new internal state object...\n");
        }

        // An empty text is no JSON document, so it is taken as an empty object instead of being
        // parsed.
        auto stored = state->isEmpty() ? Json::object() : JsonForms::parse (state->get());

        if (stored.is_null())
            stored = Json::object();

        // A discarded value is no object either, so this one test covers both cases and the
        // message tells them apart. Indexing an array or a number by key below would make the JSON
        // library throw.
        if (! stored.is_object())
        {
            reportError (csound, this, atInit,
                         "vorristSetStateValue could not store '" + fromBytes (key) + "': the internal state is "
                             + (stored.is_discarded() ? "not valid JSON" : "not a JSON object") + "; it is unchanged\n");
            return OK;
        }

        // Adds the member or replaces it whatever kind it had, so a key that held a string may
        // hold a number afterwards.
        stored[key] = Kind<Value>::read (args (1));
        state->set (JsonForms::compact (stored));
        return OK;
    });
}

template <typename Value>
int GetStateValue<Value>::readData (bool atInit)
{
    return guarded (csound, this, atInit, [this, atInit]
    {
        const auto key = JsonForms::validUtf8 (getBytes (inargs.str_data (0)));

        if (key.empty())
        {
            // Only the string reader leaves here, and its output keeps its earlier value instead
            // of becoming empty.
            if (! Kind<Value>::reportsEmptyKey())
                return OK;

            reportError (csound, this, atInit, "Key is empty\n");
        }

        const auto* const state = findState (csound);

        if (state == nullptr)
        {
            message (csound, invalidGlobal);
            return OK;
        }

        const auto stored = JsonForms::parse (state->get());

        if (stored.is_discarded())
        {
            Kind<Value>::writeInvalid (csound, outargs (0), state->get());
            return OK;
        }

        // A missing member reads as null, which no reader takes.
        const auto member = stored.is_object() ? stored.find (key) : stored.end();
        // A state that is valid JSON but no object yields end() on both sides of the comparison,
        // so it is treated like a missing member.
        Kind<Value>::write (csound, outargs (0), member != stored.end() ? *member : Json());

        return OK;
    });
}

// The templates' routines are defined in this source file only, so each value type used by the
// opcode table needs its line here and in the group below, or the program does not link. A new
// type also needs its tag and a Kind specialisation.
template struct SetStateData<StateNumber>;
template struct SetStateData<StateNumberArray>;
template struct SetStateData<StateString>;
template struct SetStateData<StateStringArray>;

template struct GetStateValue<StateNumber>;
template struct GetStateValue<StateNumberArray>;
template struct GetStateValue<StateString>;
template struct GetStateValue<StateStringArray>;
