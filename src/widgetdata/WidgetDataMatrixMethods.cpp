/*
 * Turns parsed items of a widget line into tree properties, taking values from an item's split
 * arguments and labels from its raw argument text. The handlers keep no state of their own between
 * calls. handlePrefixList reads its property back before writing, so repeated items build up one
 * list; with the other handlers a repeated item replaces what the earlier one stored.
 */
#include "WidgetData.h"

#include "LineParsing.h"

namespace ids = VorristIdentifierIds;

namespace LineParsing
{
namespace
{
constexpr int minimumPrefixEntries = 64;
constexpr int maximumPrefixEntries = 1024;

// The text after the argument text's last comma, with backslashes standing
// for double quotes.
juce::String labelText (const juce::String& argumentText)
{
    // Without a comma the search gives -1, so the substring starts at 0 and the whole text becomes
    // the label.
    const auto comma = argumentText.lastIndexOfChar (',');
    return argumentText.substring (comma + 1).replaceCharacter ('\\', '"');
}
} // namespace

void handlePrefixList (const Item& item)
{
    const juce::Identifier property (item.identifier);
    const auto present = WidgetData::getProperty (item.tree, property);

    juce::StringArray entries;

    // An existing list is carried on only when it has at least 64 entries. A shorter one, or a
    // value that is no array, is replaced by 64 empty entries.
    if (const auto* elements = present.getArray(); elements != nullptr && elements->size() >= minimumPrefixEntries)
        for (const auto& element : *elements)
            entries.add (element.toString());
    else
        for (int i = 0; i < minimumPrefixEntries; ++i)
            entries.add (juce::String());

    const auto first = piece (item.arguments, 0);
    juce::StringArray indices;

    // A colon separates single indices and does not span a range: "2:5" labels entries 2 and 5 and
    // leaves 3 and 4 alone.
    if (first.containsChar (':'))
        indices.addTokens (first, ":", "");
    else
        indices.add (first);

    const auto label = labelText (item.argumentText);

    for (const auto& text : indices)
    {
        const auto index = asInteger (text);

        if (index < 0)
            continue;

        // This bounds the growth below. Index 1023 is the last one accepted, and index 100 on a
        // list of 64 extends it to 101 entries.
        if (index >= maximumPrefixEntries)
        {
            logMessage (item.identifier + " index " + juce::String (index) + " is beyond the last of "
                        + juce::String (maximumPrefixEntries) + " entries and is ignored.");
            continue;
        }

        // The label belongs to its own row or column, however far out.
        while (entries.size() <= index)
            entries.add (juce::String());

        entries.set (index, label);
    }

    WidgetData::setProperty (item.tree, property, toArrayOrVoid (entries));
}

void handleMatrixSize (const Item& item)
{
    WidgetData::setNumProp (item.tree, ids::matrixrows, static_cast<float> (asInteger (piece (item.arguments, 0))));
    WidgetData::setNumProp (item.tree, ids::matrixcols, static_cast<float> (asInteger (piece (item.arguments, 1))));
}

void handleCellData (const Item& item)
{
    juce::Array<juce::var> cell;
    cell.add (asInteger (piece (item.arguments, 0)));
    cell.add (asInteger (piece (item.arguments, 1)));
    cell.add (labelText (item.argumentText));

    WidgetData::setProperty (item.tree, ids::celldata, juce::var (cell));
}

void handleStringList (const Item& item)
{
    juce::Array<juce::var> strings;

    for (const auto& p : item.arguments)
        strings.add (p.trim());

    // Without arguments the property still becomes an array, with one empty string in it.
    if (strings.isEmpty())
        strings.add (juce::String());

    WidgetData::setProperty (item.tree, juce::Identifier (item.identifier), juce::var (strings));
}

void handleIntegerList (const Item& item)
{
    juce::Array<juce::var> keys;

    for (const auto& p : item.arguments)
        keys.add (asInteger (p));

    if (keys.isEmpty())
        keys.add (0);

    WidgetData::setProperty (item.tree, ids::keypressed, juce::var (keys));
}

void handleFlag (const Item& item)
{
    // The arguments are not read; the item's presence alone stores 1.
    WidgetData::setProperty (item.tree, juce::Identifier (item.identifier), 1);
}

void handleScalePair (const Item& item)
{
    WidgetData::setProperty (item.tree, ids::scalex, asNumber (piece (item.arguments, 0)));
    WidgetData::setProperty (item.tree, ids::scaley, asNumber (piece (item.arguments, 1)));
}
} // namespace LineParsing
