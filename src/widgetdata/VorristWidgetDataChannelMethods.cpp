/*
 * Turns the argument pieces of channel, item text and table items into properties of the widget's
 * tree. Handlers receive an Item and write through setProperty; the channel handler passes its
 * pieces on to setChannelArrays. Plain item lists and sub-menu groups write the same text and
 * comborange properties, so their order within a call matters. Groups also share a flag in the
 * call state, which tells the first group from later ones.
 */
#include "VorristWidgetData.h"

#include "VorristLineParsing.h"

namespace ids = VorristIdentifierIds;

void VorristWidgetData::setChannelArrays (juce::StringArray arguments, juce::ValueTree tree, const juce::String& identifier)
{
    using namespace VorristLineParsing;

    if (identifier == ids::widgetarray.toString() || identifier == "channelArray")
    {
        const auto base = piece (arguments, 0);
        auto count = asInteger (piece (arguments, 1));

        // Capped before the loop, so an oversized request can't build a huge list of names.
        if (count > maxWidgetArraySize)
        {
            logMessage ("Widget array \"" + base + "\" asks for " + juce::String (count) + " widgets; only the first "
                        + juce::String (maxWidgetArraySize) + " are made.");
            count = maxWidgetArraySize;
        }

        juce::StringArray channels, identChannels;

        // Numbering starts at 1: base "amp" with count 2 gives amp1 and amp2, and amp_ident1 and
        // amp_ident2. A count of zero or less adds no names.
        for (int j = 1; j <= count; ++j)
        {
            channels.add (base + juce::String (j));
            identChannels.add (base + "_ident" + juce::String (j));
        }

        setProperty (tree, ids::widgetarray, toArrayOrVoid (channels));
        setProperty (tree, ids::arraysize, count);
        setProperty (tree, ids::basechannel, base);
        setProperty (tree, ids::identchannelarray, toArrayOrVoid (identChannels));
        return;
    }

    juce::StringArray channels;
    // Added even when there are no arguments, so channels[0] below exists.
    channels.add (piece (arguments, 0).trim());

    for (int i = 1; i < arguments.size(); ++i)
        channels.add (arguments[i].trim());

    setProperty (tree, ids::channel, toArrayOrVoid (channels));

    // Only an exact pair sets the x and y channels; one or three channels leave both properties
    // untouched.
    if (channels.size() == 2)
    {
        setProperty (tree, ids::xchannel, channels[0]);
        setProperty (tree, ids::ychannel, channels[1]);
    }

    setProperty (tree, ids::name, channels[0]);
}

namespace VorristLineParsing
{
namespace
{
// True only for an array, so a caller may use getArray() unchecked after it.
bool holdsSubMenu (const juce::var& value)
{
    if (const auto* entries = value.getArray())
        for (const auto& entry : *entries)
            if (entry.toString().contains ("subM"))
                return true;

    return false;
}
} // namespace

void handleChannels (const Item& item)
{
    VorristWidgetData::setChannelArrays (item.arguments, item.tree, item.identifier);
}

void handleItemList (const Item& item)
{
    juce::StringArray entries;

    for (const auto& p : item.arguments)
        entries.add (p.trim());

    const auto type = VorristWidgetData::getProperty (item.tree, ids::type).toString();

    // A two-state button shows the one text in both states.
    if (entries.size() == 1 && (type == VorristWidgetTypes::button || type == VorristWidgetTypes::filebutton))
        entries.add (entries[0]);

    VorristWidgetData::setProperty (item.tree, ids::text, toArrayOrVoid (entries));
    // Counts the arguments as written, so a button's doubled text still gives 1.
    VorristWidgetData::setProperty (item.tree, ids::comborange, item.arguments.size());
}

void handleSubMenuGroup (const Item& item)
{
    // The first group of a call replaces the item list, later groups of the
    // same call add to it: parsing a line again gives the same list.
    juce::Array<juce::var> entries;

    if (item.call.subMenuGroupSeen)
    {
        const auto present = VorristWidgetData::getProperty (item.tree, ids::text);

        // A list without a "subM" entry is dropped, even after the call's first group.
        if (holdsSubMenu (present))
            entries.addArray (*present.getArray());
    }

    item.call.subMenuGroupSeen = true;

    // Groups "A, x" and "B, y" end as subM:A, x, subM:B, y with comborange 4, since headings count
    // too.
    entries.add ("subM:" + piece (item.arguments, 0).trim());

    for (int i = 1; i < item.arguments.size(); ++i)
        entries.add (item.arguments[i].trim());

    VorristWidgetData::setProperty (item.tree, ids::text, juce::var (entries));
    VorristWidgetData::setProperty (item.tree, ids::comborange, entries.size());
}

void handleTableList (const Item& item)
{
    juce::Array<juce::var> tables, configuration;

    for (const auto& p : item.arguments)
    {
        // "1:2" and "3" give the configuration [["1", "2"], 3] and the flat list "1", "2", 3:
        // grouped parts stay text, lone ones become numbers.
        if (p.containsChar (':'))
        {
            juce::StringArray parts;
            parts.addTokens (p, ":", "");

            juce::Array<juce::var> group;

            for (const auto& part : parts)
            {
                tables.add (part);
                group.add (part);
            }

            configuration.add (juce::var (group));
        }
        else
        {
            const auto number = asNumber (p);
            tables.add (number);
            configuration.add (number);
        }
    }

    VorristWidgetData::setProperty (item.tree, ids::tableconfig, toArrayOrVoid (configuration));
    VorristWidgetData::setProperty (item.tree, ids::tablenumber, toArrayOrVoid (tables));
}
} // namespace VorristLineParsing
