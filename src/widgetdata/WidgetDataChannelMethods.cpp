#include "WidgetData.h"

#include "LineParsing.h"

#include <algorithm>

namespace ids = VorristIdentifierIds;

void WidgetData::setChannelArrays (juce::StringArray arguments, juce::ValueTree tree, const juce::String& identifier)
{
    using namespace LineParsing;

    if (identifier == ids::widgetarray.toString() || identifier == "channelArray")
    {
        const auto base = piece (arguments, 0);
        auto count = asInteger (piece (arguments, 1));

        if (count > maxWidgetArraySize)
        {
            logMessage ("Widget array \"" + base + "\" asks for " + juce::String (count) + " widgets; only the first "
                        + juce::String (maxWidgetArraySize) + " are made.");
            count = maxWidgetArraySize;
        }

        juce::StringArray channels, identChannels;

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
    channels.add (piece (arguments, 0).trim());

    for (int i = 1; i < arguments.size(); ++i)
        channels.add (arguments[i].trim());

    setProperty (tree, ids::channel, toArrayOrVoid (channels));

    if (channels.size() == 2)
    {
        setProperty (tree, ids::xchannel, channels[0]);
        setProperty (tree, ids::ychannel, channels[1]);
    }

    setProperty (tree, ids::name, channels[0]);
}

namespace LineParsing
{
namespace
{
bool isSubMenuTitle (const juce::var& entry)
{
    return entry.toString().contains ("subM");
}

bool holdsSubMenu (const juce::var& value)
{
    if (const auto* entries = value.getArray())
        return std::any_of (entries->begin(), entries->end(), isSubMenuTitle);

    return false;
}

// The list cut into groups, each starting at a title; entries in front of
// the first title form a group of their own.
std::vector<juce::Array<juce::var>> splitIntoGroups (const juce::Array<juce::var>& list)
{
    std::vector<juce::Array<juce::var>> groups;

    for (const auto& entry : list)
    {
        if (groups.empty() || isSubMenuTitle (entry))
            groups.emplace_back();

        groups.back().add (entry);
    }

    return groups;
}

// The list the groups of one call leave: the n-th group of the call with a
// title takes the place of the n-th group of the list with that title, and
// groups the list lacks are added at its end. A line read again so gives the
// same list, and a group sent alone adds to the groups a widget holds.
juce::Array<juce::var> mergeGroups (const juce::Array<juce::var>& list, const std::vector<juce::Array<juce::var>>& callGroups)
{
    auto groups = splitIntoGroups (list);
    std::vector<bool> replaced (groups.size(), false);
    juce::Array<juce::var> added;

    for (const auto& group : callGroups)
    {
        const auto title = group.getFirst().toString();
        bool placed = false;

        for (size_t i = 0; i < groups.size() && ! placed; ++i)
        {
            if (! replaced[i] && isSubMenuTitle (groups[i].getFirst()) && groups[i].getFirst().toString() == title)
            {
                groups[i] = group;
                replaced[i] = placed = true;
            }
        }

        if (! placed)
            added.addArray (group);
    }

    juce::Array<juce::var> merged;

    for (const auto& group : groups)
        merged.addArray (group);

    merged.addArray (added);
    return merged;
}
} // namespace

void handleChannels (const Item& item)
{
    WidgetData::setChannelArrays (item.arguments, item.tree, item.identifier);
}

void handleItemList (const Item& item)
{
    juce::StringArray entries;

    for (const auto& p : item.arguments)
        entries.add (p.trim());

    const auto type = WidgetData::getProperty (item.tree, ids::type).toString();

    // A two-state button shows the one text in both states.
    if (entries.size() == 1 && (type == VorristWidgetTypes::button || type == VorristWidgetTypes::filebutton))
        entries.add (entries[0]);

    WidgetData::setProperty (item.tree, ids::text, toArrayOrVoid (entries));
    WidgetData::setProperty (item.tree, ids::comborange, item.arguments.size());

    // A sub-menu group after this list starts from it.
    item.call.subMenuGroupSeen = false;
}

void handleSubMenuGroup (const Item& item)
{
    auto& call = item.call;

    // Plain items give way to the first group; groups a widget holds stay.
    if (! call.subMenuGroupSeen)
    {
        const auto present = WidgetData::getProperty (item.tree, ids::text);
        call.listBeforeGroups = holdsSubMenu (present) ? *present.getArray() : juce::Array<juce::var>();
        call.groups.clear();
        call.subMenuGroupSeen = true;
    }

    juce::Array<juce::var> group;
    group.add ("subM:" + piece (item.arguments, 0).trim());

    for (int i = 1; i < item.arguments.size(); ++i)
        group.add (item.arguments[i].trim());

    call.groups.push_back (group);

    const auto entries = mergeGroups (call.listBeforeGroups, call.groups);
    WidgetData::setProperty (item.tree, ids::text, juce::var (entries));
    WidgetData::setProperty (item.tree, ids::comborange, entries.size());
}

void handleTableList (const Item& item)
{
    juce::Array<juce::var> tables, configuration;

    for (const auto& p : item.arguments)
    {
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

    WidgetData::setProperty (item.tree, ids::tableconfig, toArrayOrVoid (configuration));
    WidgetData::setProperty (item.tree, ids::tablenumber, toArrayOrVoid (tables));
}
} // namespace LineParsing
