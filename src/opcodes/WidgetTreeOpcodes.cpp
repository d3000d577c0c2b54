/*
 * Adds widgets to the shared tree and lists their channel names, both at init time. Both opcodes
 * parse their text before they lock the tree, lock it just for reads and changes, and send
 * messages or write outputs after the lock is free. Creation locks twice: once to number the line,
 * once to check for a duplicate and append. The channel index, an engine global brought up to date
 * before each check, answers whether a name is taken and how many widgets the orchestra has made.
 */
#include "WidgetTreeOpcodes.h"

#include "WidgetChannelIndex.h"
#include "WidgetData.h"
#include "WidgetValueSlots.h"
#include "WidgetTreeAccess.h"

#include <optional>
#include <utility>

using namespace OpcodeSupport;

namespace
{
namespace ids = VorristIdentifierIds;

// A value as text: an array's first element, the empty text for an empty one.
juce::String textOf (const juce::var& value)
{
    return WidgetTreeAccess::firstElement (value).toString();
}

// The widget's channel names: each element of an array, or the value itself
// (the empty text when it has none).
void addChannelNames (const juce::ValueTree& widget, std::vector<std::string>& names)
{
    const auto& channels = widget.getProperty (ids::channel);

    // An array without elements adds no name, while a missing property adds one empty name.
    if (const auto* const array = channels.getArray())
    {
        for (const auto& channel : *array)
            names.push_back (channel.toString().toStdString());
    }
    else
    {
        names.push_back (channels.toString().toStdString());
    }
}

// A filter's identifiers with the values the parser gives them.
struct Filter
{
    std::vector<std::pair<juce::Identifier, juce::String>> items;
    bool matchesNothing = false;

    explicit Filter (const juce::String& text)
    {
        // The filter goes through the widget-line parser, so its values are compared in the form
        // the parser gives them, not as typed.
        juce::ValueTree parsed ("TempWidget");
        WidgetData::setCustomWidgetState (parsed, text);

        for (const auto& name : WidgetData::getSetofIdentifiersAndParameters (text).names)
        {
            if (name.isEmpty())
            {
                // The items gathered so far stay in place; matches looks at this flag before them.
                matchesNothing = true;
                return;
            }

            items.emplace_back (name, textOf (parsed.getProperty (name)));
        }
    }

    bool matches (const juce::ValueTree& widget) const
    {
        if (matchesNothing)
            return false;

        // Every item must agree, so a filter without items matches each widget. A property the
        // widget lacks reads as empty text and equals an empty filter value.
        for (const auto& [name, text] : items)
            if (textOf (widget.getProperty (name)) != text)
                return false;

        return true;
    }
};

// Widget-line warnings go to the engine's messages and the instance's log.
WidgetData::ScopedLogSink::Receiver reportTo (csnd::Csound* csound)
{
    return [csound] (const juce::String& text) { message (csound, text); };
}
} // namespace

//==============================================================================
int CreateVorristWidget::init()
{
    return guarded (csound, this, true, [this] { return createWidget(); });
}

int CreateVorristWidget::createWidget()
{
    const auto first = getText (args.str_data (0));
    const auto second = getText (args.str_data (1));

    if (first.isEmpty() || second.isEmpty())
        return NOTOK;

    int count = 0;

    {
        WidgetTreeAccess access (csound);
        // With three widgets in the tree the new line is parsed as number 4; an invalid tree has
        // no children and gives 1.
        count = access.getTree().getNumChildren();
    }

    // Parsed outside the lock: only the tree's own reads and changes need it.
    juce::ValueTree parsed ("TempWidget");

    {
        const WidgetData::ScopedLogSink sink (reportTo (csound));
        WidgetData::setWidgetState (parsed, (first + " " + second).trimCharactersAtStart (" \t"), count + 1);
    }

    const auto channel = WidgetData::getStringProp (parsed, ids::channel);
    // A tree's type is fixed when it is made, so the parsed properties are copied into a new tree
    // typed by the channel. An identifier must not be empty, hence the fallback.
    juce::ValueTree widget (channel.isNotEmpty() ? juce::Identifier (channel) : juce::Identifier ("TempWidget"));
    widget.copyPropertiesFrom (parsed, nullptr);
    widget.setProperty (madeByOrchestra, true, nullptr);

    auto atBound = false;
    auto reportBound = false;

    {
        // The duplicate check and the append share one lock, so no other holder of it can add the
        // same channel in between.
        WidgetTreeAccess access (csound);
        auto& tree = access.getTree();

        if (tree.isValid())
        {
            if (auto* const index = findOrCreateGlobal<WidgetChannelIndex> (csound, WidgetChannelIndex::globalName))
            {
                const auto* const host = findHost (csound);
                index->follow (tree, host != nullptr ? host->widgetTreeVersion : 0, madeByOrchestra);

                // Returns before the channel write below, so a repeated call leaves the existing
                // widget's channel value alone.
                if (index->isTaken (channel))
                    return OK;

                atBound = index->getMadeCount() >= maxMadeWidgets;
                // The exchange runs just at the bound, so the flag is set by the first refused
                // call and later ones stay silent. With 4095 widgets counted this one still goes
                // in; with 4096 it does not.
                reportBound = atBound && ! std::exchange (index->boundReported, true);
            }
            else if (channel.isNotEmpty())
            {
                // Without the index the tree itself is searched for the name.
                for (const auto& existing : tree)
                    if (WidgetData::getStringProp (existing, ids::channel) == channel)
                        return OK;
            }

            if (! atBound)
                tree.appendChild (widget, nullptr);
        }
    }

    if (atBound)
    {
        if (reportBound)
            message (csound, "vorristCreate: the orchestra has made " + juce::String (maxMadeWidgets)
                                 + " widgets, as many as it may; it makes no more until it starts again");

        return OK;
    }

    if (WidgetValueSlots::isControlType (WidgetData::getStringProp (widget, ids::type)))
        if (auto* const value = findNumberChannel (csound, channel.toRawUTF8(), readNumber))
            storeChannelValue (value, WidgetData::getNumProp (widget, ids::value));

    return OK;
}

//==============================================================================
int VorristGetWidgetChannels::init()
{
    return guarded (csound, this, true, [this] { return getChannels(); });
}

int VorristGetWidgetChannels::getChannels()
{
    std::optional<Filter> filter;

    if (in_count() > 0)
    {
        // The sink lives for the parse alone, so the filter's warnings are passed on before the
        // tree is locked.
        const WidgetData::ScopedLogSink sink (reportTo (csound));
        filter.emplace (getText (inargs.str_data (0)));
    }

    std::vector<std::string> names;

    {
        WidgetTreeAccess access (csound);

        for (const auto& widget : access.getTree())
            if (! filter.has_value() || filter->matches (widget))
                addChannelNames (widget, names);
    }

    // The names are copies, so the output array can be filled after the lock is released.
    setStringArray (csound, getArray (outargs (0)), names);
    return OK;
}
