/*
 * Turns Csound channels and widget-tree properties into opcode outputs. The value readers look a
 * channel up by name and write that name's outputs only once the read has succeeded; their array
 * forms go through forEachName, which sizes the outputs before anything is written. The forms with
 * a trigger, and WatchChannels, compare against values kept in the opcode's own record, by
 * position for name arrays. Remembered texts are engine memory, so their i-time pass registers
 * deinit before any text is stored. The identifier readers copy what they need while
 * WidgetTreeAccess exists and fill the outputs after it is gone.
 */
#include "WidgetReadOpcodes.h"

#include "FileUtilities.h"
#include "WidgetTreeAccess.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

using namespace OpcodeSupport;
using WidgetReadOpcodes::maxWatchedNames;

namespace
{
// The text of a string argument or element; "" when it holds none.
const char* textOf (const STRINGDAT& text)
{
    // A string argument may have no storage yet, so both fields are tested. The result is never
    // null, which lets callers dereference it or pass it to strcmp unchecked.
    return text.size > 0 && text.data != nullptr ? text.data : "";
}

const char* nameAt (ARRAYDAT& names, int index)
{
    return textOf (getStringElement (names, index));
}

// On false, value is left untouched. Callers pass an uninitialised variable and must test the
// result before using it.
bool readNumberChannel (csnd::Csound* csound, const char* name, MYFLT& value)
{
    const auto* const channel = findNumberChannel (csound, name, readNumber);

    if (channel == nullptr)
        return false;

    value = loadChannelValue (channel);
    return true;
}

// Any difference counts, and a NaN on either side always differs.
bool differs (MYFLT value, MYFLT remembered)
{
    // Written as a negated equality because a NaN compares unequal to everything, itself included:
    // a channel stuck at NaN counts as changed on every call. 0.0 and -0.0 count as equal.
    return ! (value == remembered);
}

// Tells "nothing remembered yet" from a remembered text, which textOf cannot do because it gives
// "" for both a missing and an empty text.
bool holdsText (const STRINGDAT& text)
{
    return text.size > 0 && text.data != nullptr;
}

// Clearing both fields puts the entry back to "none yet", so a second call frees nothing and the
// next reading counts as a first one again.
void forget (csnd::Csound* csound, STRINGDAT& text)
{
    if (text.data != nullptr)
        csound->free (text.data);

    text.data = nullptr;
    text.size = 0;
}

// Compares a channel's text with the remembered one, which the first
// reading only sets. True when it differed, and the new text is remembered.
bool rememberChange (csnd::Csound* csound, STRINGDAT& remembered, const std::string& current)
{
    // After a first reading both texts are the same, so the comparison below returns false and no
    // trigger fires. With readings "a", "a", "b" the results are false, false, true.
    if (! holdsText (remembered))
        setString (csound, remembered, current);

    if (std::strcmp (remembered.data, current.c_str()) == 0)
        return false;

    setString (csound, remembered, current);
    return true;
}

// Says once per record that names past the room for remembered values are
// not watched.
void reportUnwatched (csnd::Csound* csound, OPDS* opcode, bool& reported, int count)
{
    // The count is tested on every call because a name array can grow during a note. With a limit
    // of 1024, 1024 names say nothing and 1025 give the message.
    if (reported || count <= maxWatchedNames)
        return;

    reported = true;
    message (csound, getOpcodeName (opcode) + " watches the first " + juce::String (maxWatchedNames) + " of its "
                         + juce::String (count) + " channel names; the others are not watched");
}

// A threshold crossing by mode: 0 upwards, 1 downwards, 2 either way.
bool crosses (MYFLT from, MYFLT to, MYFLT threshold, int mode)
{
    // The threshold itself belongs to the starting side only. With threshold 0.5, going 0.4, 0.5,
    // 0.6 crosses upwards once, on the second step; 0.6 to 0.5 is no crossing, but 0.5 to 0.4 then
    // is one downwards. A NaN on either side makes both tests false.
    const auto upwards = from <= threshold && to > threshold;
    const auto downwards = from >= threshold && to < threshold;

    switch (mode)
    {
        case 0: return upwards;
        case 1: return downwards;
        case 2: return upwards || downwards;
        default: return false;
    }
}

//==============================================================================
// Sizes each output to the number of names, then calls visit (p, name) for
// each position in order; nothing more when an output cannot be resized.
template <typename Visit>
void forEachName (csnd::Csound* csound, ARRAYDAT& names, std::initializer_list<ARRAYDAT*> outputs, Visit&& visit)
{
    const auto count = getFirstSize (names);

    // All outputs are resized before the first visit, so a visitor may write position p of any of
    // them. If a later output fails, earlier ones already have the new size but no element is
    // written.
    for (auto* const output : outputs)
        if (! resizeArray (csound, *output, count))
            return;

    for (int p = 0; p < count; ++p)
        visit (p, nameAt (names, p));
}

//==============================================================================
// Identifier values: an array stands for its first element.
MYFLT toNumber (const juce::var& value)
{
    return static_cast<double> (WidgetTreeAccess::firstElement (value));
}

std::string toText (const juce::var& value)
{
    return WidgetTreeAccess::firstElement (value).toString().toStdString();
}

// Runs read (widget, identifier) under the tree's lock on the widget whose
// type is the channel text. False, reading nothing, when either text is empty.
template <typename Read>
bool readIdentifier (csnd::Csound* csound, const STRINGDAT& channel, const STRINGDAT& identifier, Read&& read)
{
    const auto* const type = textOf (channel);
    const auto* const name = textOf (identifier);

    // True means that read ran, not that the widget exists: a missing widget still reaches read
    // and gives void values.
    if (*type == 0 || *name == 0)
        return false;

    // The lock lasts as long as access does, so read must copy out what it needs and keep no
    // reference into the tree. Callers write engine outputs after this function returns.
    const WidgetTreeAccess access (csound);
    read (access.findWidget (type), name);
    return true;
}

// Whether text holds "colour" in any capitalisation.
bool namesColour (const char* text)
{
    const std::string_view whole (text);
    const std::string_view colour ("colour");

    // Only the characters of text are lowered, since the search word is lower case already. The
    // cast to unsigned char matters for UTF-8 bytes, because tolower is undefined for negative
    // values other than EOF.
    return std::search (whole.begin(), whole.end(), colour.begin(), colour.end(),
                        [] (char a, char b) { return std::tolower (static_cast<unsigned char> (a)) == b; })
           != whole.end();
}

// The numbers an identifier stands for in a number array; none for an
// identifier that has no such form.
struct Numbers
{
    // Five is the longest group, the one for `range`. add does not check the room, so a longer
    // group needs a larger array; only the first count values are set.
    MYFLT values[5];
    int count = 0;

    void add (MYFLT value) { values[count++] = value; }
};

Numbers readNumbers (const juce::ValueTree& widget, const char* identifier)
{
    Numbers numbers;

    const auto addEach = [&] (std::initializer_list<const char*> names)
    {
        // The order of the names is the order of the output array. A property that is missing adds
        // a 0 and not a gap, so the positions stay fixed.
        for (const auto* name : names)
            numbers.add (toNumber (WidgetTreeAccess::findProperty (widget, name)));
    };

    if (std::strcmp (identifier, "bounds") == 0)
    {
        addEach ({ "left", "top", "width", "height" });
    }
    else if (std::strcmp (identifier, "range") == 0)
    {
        addEach ({ "min", "max", "value", "sliderSkew", "increment" });
    }
    else if (namesColour (identifier))
    {
        // Trees keep colours as ARGB hexadecimal text.
        const auto& stored = WidgetTreeAccess::firstElement (WidgetTreeAccess::findProperty (widget, identifier));
        // The stored text "ff102030" gives alpha 255, red 16, green 32 and blue 48, written out as
        // 16, 32, 48, 255. Alpha comes first in the text but last in the output.
        const juce::Colour colour (static_cast<juce::uint32> (stored.toString().getHexValue32()));
        numbers.add (colour.getRed());
        numbers.add (colour.getGreen());
        numbers.add (colour.getBlue());
        numbers.add (colour.getAlpha());
    }

    return numbers;
}
} // namespace

//==============================================================================
void RememberedTexts::reserve (csnd::Csound* csound, int wanted)
{
    // Entries are never given up here: when a name array shrinks and grows again, the texts of the
    // later positions are still remembered.
    if (wanted <= count)
        return;

    const auto bytes = sizeof (STRINGDAT) * static_cast<size_t> (wanted);
    auto* const grown = static_cast<STRINGDAT*> (entries == nullptr ? csound->calloc (bytes) : csound->realloc (entries, bytes));
    // The added tail must be zeroed, since realloc leaves it undefined and forget would free
    // whatever pointer it found there. Growing from 2 to 5 clears entries 2 to 4 and keeps the
    // first two texts.
    std::memset (grown + count, 0, sizeof (STRINGDAT) * static_cast<size_t> (wanted - count));
    entries = grown;
    count = wanted;
}

void RememberedTexts::release (csnd::Csound* csound)
{
    // The texts go before the block that holds their pointers.
    for (int i = 0; i < count; ++i)
        forget (csound, entries[i]);

    if (entries != nullptr)
        csound->free (entries);

    // The record can be used again by a later note. With both fields cleared, reserve starts over
    // with a fresh block and another release does nothing.
    entries = nullptr;
    count = 0;
}

//==============================================================================
int GetVorristValue::read (bool)
{
    MYFLT value;

    if (readNumberChannel (csound, textOf (inargs.str_data (0)), value))
        outargs[0] = value;

    return OK;
}

int GetVorristValueArray::read (bool)
{
    auto& values = getArray (outargs (0));

    forEachName (csound, getArray (inargs (0)), { &values }, [&] (int p, const char* name)
    {
        MYFLT value;

        if (readNumberChannel (csound, name, value))
            values.data[p] = value;
    });

    return OK;
}

int GetVorristValueWithTrigger::read (bool)
{
    MYFLT value;

    if (! readNumberChannel (csound, textOf (inargs.str_data (0)), value))
        return OK;

    // Starting from a remembered 0, the readings 3, 3, 4 give the triggers 1, 0, 1.
    const auto changed = differs (value, remembered);

    if (changed)
        remembered = value;

    outargs[0] = remembered;
    outargs[1] = changed ? 1.0 : 0.0;
    return OK;
}

int GetVorristValueArrayWithTrigger::read (bool)
{
    auto& names = getArray (inargs (0));
    auto& values = getArray (outargs (0));
    auto& triggers = getArray (outargs (1));

    reportUnwatched (csound, this, overflowReported, getFirstSize (names));

    forEachName (csound, names, { &values, &triggers }, [&] (int p, const char* name)
    {
        MYFLT value;

        if (! readNumberChannel (csound, name, value))
            return;

        auto changed = false;

        // Guards the fixed-size array in the record. What is remembered belongs to the position
        // and not to the name, so putting another name at position p compares its number with the
        // previous channel's.
        if (p < maxWatchedNames)
        {
            changed = differs (value, remembered[p]);

            if (changed)
                remembered[p] = value;
        }

        values.data[p] = value;
        triggers.data[p] = changed ? 1.0 : 0.0;
    });

    return OK;
}

//==============================================================================
int GetVorristStringValue::read (bool)
{
    std::string text;

    if (readTextChannel (csound, textOf (inargs.str_data (0)), text))
        setString (csound, outargs.str_data (0), text);

    return OK;
}

int GetVorristStringValueArray::read (bool)
{
    auto& texts = getArray (outargs (0));

    forEachName (csound, getArray (inargs (0)), { &texts }, [&] (int p, const char* name)
    {
        std::string text;

        if (readTextChannel (csound, name, text))
            setString (csound, getStringElement (texts, p), text);
    });

    return OK;
}

int GetVorristStringValueWithTrigger::deinit()
{
    forget (csound, remembered);
    return OK;
}

int GetVorristStringValueWithTrigger::read (bool atInit)
{
    // Registers deinit so that the engine calls it when the note ends. This is done once, at
    // i-time, and ahead of the early return below, so a text first remembered in a later period is
    // freed as well.
    if (atInit)
        csound->plugin_deinit (this);

    std::string text;

    if (! readTextChannel (csound, textOf (inargs.str_data (0)), text))
        return OK;

    const auto changed = rememberChange (csound, remembered, text);
    setString (csound, outargs.str_data (0), remembered.data);
    outargs[1] = changed ? 1.0 : 0.0;
    return OK;
}

int GetVorristStringValueArrayWithTrigger::deinit()
{
    remembered.release (csound);
    return OK;
}

int GetVorristStringValueArrayWithTrigger::read (bool atInit)
{
    if (atInit)
    {
        // The i-time pass only makes room for the remembered texts.
        csound->plugin_deinit (this);
        remembered.reserve (csound, getFirstSize (getArray (inargs (0))));
        return OK;
    }

    auto& names = getArray (inargs (0));
    auto& texts = getArray (outargs (0));
    auto& triggers = getArray (outargs (1));

    // The name array may have grown since the i-time pass. This must come before the visits, which
    // index entries by position, and before any reference to an entry is taken, since growing can
    // move the block.
    remembered.reserve (csound, getFirstSize (names));

    forEachName (csound, names, { &texts, &triggers }, [&] (int p, const char* name)
    {
        std::string text;

        if (! readTextChannel (csound, name, text))
            return;

        const auto changed = rememberChange (csound, remembered.entries[p], text);
        setString (csound, getStringElement (texts, p), remembered.entries[p].data);
        triggers.data[p] = changed ? 1.0 : 0.0;
    });

    return OK;
}

//==============================================================================
template <bool ReportsIndex>
int WatchChannels<ReportsIndex>::deinit()
{
    rememberedTexts.release (this->csound);
    return OK;
}

template <bool ReportsIndex>
int WatchChannels<ReportsIndex>::read (bool atInit)
{
    auto& names = getArray (this->inargs (0));
    const auto count = getFirstSize (names);
    // Caps both the loop and the room for texts, so p stays inside rememberedNumbers and
    // rememberedTexts.
    const auto watched = juce::jmin (count, maxWatchedNames);

    if (atInit)
    {
        // The i-time pass only makes room for the remembered texts.
        this->csound->plugin_deinit (this);
        rememberedTexts.reserve (this->csound, watched);
        return OK;
    }

    const auto inputs = this->in_count();
    // Optional arguments are read only when in_count says they were given; without a threshold,
    // any difference in a number counts.
    const auto hasThreshold = inputs >= 2;
    const auto threshold = hasThreshold ? this->inargs[1] : 0.0;
    const auto mode = inputs >= 3 ? FileUtilities::truncateToInt (this->inargs[2]) : 2;

    reportUnwatched (this->csound, this, overflowReported, count);
    rememberedTexts.reserve (this->csound, watched);

    auto reported = -1;

    // The loop does not stop at the first change, so every watched position is brought up to date.
    // If positions 1 and 3 change in the same period, 3 is reported and the change at 1 is not
    // reported later.
    for (int p = 0; p < watched; ++p)
    {
        const auto* const name = nameAt (names, p);

        if (const auto* const channel = findNumberChannel (this->csound, name, readNumber))
        {
            const auto value = loadChannelValue (channel);
            auto& last = rememberedNumbers[p];

            // Remembered numbers start at 0 in a new instance, so a channel already at 0.8 is
            // reported in the first period, also with a threshold of 0.5 and mode 0.
            if (hasThreshold ? crosses (last, value, threshold, mode) : differs (value, last))
                reported = p;

            // Stored even when nothing was reported: a crossing is judged between neighbouring
            // periods, not from the last reported value.
            last = value;
            continue;
        }

        std::string text;

        // A text channel ignores threshold and mode. The comparison runs only after a successful
        // read, so a failed one does not replace the remembered text.
        if (readTextChannel (this->csound, name, text) && rememberChange (this->csound, rememberedTexts.entries[p], text))
            reported = p;
    }

    if (reported >= 0)
    {
        if constexpr (ReportsIndex)
            this->outargs[0] = reported;
        else
            setString (this->csound, this->outargs.str_data (0), nameAt (names, reported));
    }

    // Written in every control period, so the trigger lasts one period, while the first output
    // keeps the last report.
    this->outargs[1] = reported >= 0 ? 1.0 : 0.0;
    return OK;
}

// The member templates are defined in this source file, so both forms are instantiated here for
// other sources to link against.
template struct WatchChannels<false>;
template struct WatchChannels<true>;

//==============================================================================
int GetVorristIdentifierSingle::read (bool)
{
    MYFLT value;

    // value is set inside the callback and used only when readIdentifier returns true, that is,
    // when the callback has run.
    if (readIdentifier (csound, inargs.str_data (0), inargs.str_data (1), [&] (const juce::ValueTree& widget, const char* name)
                        { value = toNumber (WidgetTreeAccess::findProperty (widget, name)); }))
        outargs[0] = value;

    return OK;
}

int GetVorristStringIdentifierSingle::read (bool)
{
    std::string text;

    if (readIdentifier (csound, inargs.str_data (0), inargs.str_data (1), [&] (const juce::ValueTree& widget, const char* name)
                        { text = toText (WidgetTreeAccess::findProperty (widget, name)); }))
        setString (csound, outargs.str_data (0), text);

    return OK;
}

int GetVorristIdentifierArray::read (bool)
{
    Numbers numbers;

    // The result can be ignored: if the callback does not run, count stays 0 and the test below
    // leaves the output alone.
    readIdentifier (csound, inargs.str_data (0), inargs.str_data (1), [&] (const juce::ValueTree& widget, const char* name)
                    { numbers = readNumbers (widget, name); });

    auto& output = getArray (outargs (0));

    // The count is tested before resizing, so an identifier without a number form does not shrink
    // the output to nothing.
    if (numbers.count == 0 || ! resizeArray (csound, output, numbers.count))
        return OK;

    std::copy (numbers.values, numbers.values + numbers.count, output.data);
    return OK;
}

int GetVorristStringIdentifierArray::read (bool)
{
    const auto* const channel = textOf (inargs.str_data (0));
    const auto* const identifier = textOf (inargs.str_data (1));

    if (std::strcmp (identifier, "text") != 0 && std::strcmp (identifier, "items") != 0)
        return OK;

    std::vector<std::string> texts;

    {
        // The inner block ends access, and with it the tree's lock, before the engine's string
        // array is filled from the copies.
        WidgetTreeAccess access (csound);
        const auto widget = access.findWidget (channel);

        // A line's items are kept in `text`.
        if (const auto* const elements = WidgetTreeAccess::findProperty (widget, "text").getArray())
            for (const auto& element : *elements)
                texts.push_back (element.toString().toStdString());
    }

    // Also reached with no texts, when the widget is missing or its `text` is not an array; the
    // output is then set from an empty list.
    setStringArray (csound, getArray (outargs (0)), texts);
    return OK;
}
