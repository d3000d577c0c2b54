#include "WidgetCodeEmitters.h"

#include "LineParsing.h"

#include <algorithm>
#include <optional>
#include <vector>

// The line writer edits the line a tree was parsed from, item by item, with
// the emitters' texts, and checks every edit by reading the edited line back
// with the widget-line parser: a line whose tree is unchanged reads back to
// the same tree, and a rewritten item never disturbs properties it does not
// write.

namespace ids = VorristIdentifierIds;
using namespace WidgetCodeEmitters;

namespace
{
// One piece of a widget line: an item with the separators in front of it, or
// text that holds no item (kept as it stands).
struct Segment
{
    juce::String prefix;
    juce::String text;
    juce::String name;
    juce::String arguments;
    juce::String slot; // what the item writes; empty for items the writer leaves alone
    bool isItem = false;
    bool deleted = false;
};

bool isSeparator (juce::juce_wchar c)
{
    return c == ',' || juce::CharacterFunctions::isWhitespace (c);
}

// Cuts the text after the type word into items as the parser does: up to the
// last ")", pieces end at every ")" outside double quotes. What follows the
// last ")" is the tail. unclosedQuote tells whether a double quote runs on to
// the end of the line.
std::vector<Segment> splitIntoItems (const juce::String& body, juce::String& tail, bool& unclosedQuote)
{
    unclosedQuote = false;

    std::vector<Segment> segments;
    const auto lastClose = body.lastIndexOfChar (')');

    if (lastClose < 0)
    {
        tail = body;
        return segments;
    }

    tail = body.substring (lastClose + 1);
    const auto head = body.substring (0, lastClose + 1);

    int leadLength = 0;

    while (leadLength < head.length() && (head[leadLength] == ')' || head[leadLength] == ',' || head[leadLength] == ' '
                                          || head[leadLength] == '\t'))
        ++leadLength;

    if (leadLength > 0)
    {
        Segment lead;
        lead.text = head.substring (0, leadLength);
        segments.push_back (lead);
    }

    const auto rest = head.substring (leadLength).toStdString();

    for (const auto& span : LineParsing::findPieces (rest, unclosedQuote))
    {
        const auto closed = span.end < rest.size();
        const auto piece = juce::String::fromUTF8 (rest.data() + span.begin, static_cast<int> (span.end - span.begin));

        if (piece.isEmpty() && ! closed)
            continue;

        Segment segment;
        int start = 0;

        while (start < piece.length() && isSeparator (piece[start]))
            ++start;

        const auto itemText = piece.substring (start);
        const auto open = itemText.indexOfChar ('(');
        const auto name = open > 0 ? itemText.substring (0, open).removeCharacters (" \t") : juce::String();

        if (name.isNotEmpty())
        {
            segment.isItem = true;
            segment.prefix = piece.substring (0, start);
            segment.text = itemText + (closed ? ")" : "");
            segment.name = name;
            segment.arguments = itemText.substring (open + 1);
        }
        else
        {
            segment.text = piece + (closed ? ")" : "");
        }

        segments.push_back (segment);
    }

    return segments;
}

// The slot an item writes: items that write the same properties share one,
// named after the spelling the writer uses for them. Empty for items the
// writer does not know, items named with "_" and macro references.
juce::String slotOf (const Context& c, const juce::String& name, const juce::String& arguments)
{
    using LineParsing::asInteger;

    if (name.isEmpty() || name.startsWithChar ('_') || name.containsChar ('$'))
        return {};

    if (name == "colour" || name == "colour:1")
        return c.twoState ? "colour:1" : "colour";

    if (name == "colour:0")
        return c.twoState ? "colour:0" : "colour";

    if (name == "fontColour" || name == "fontColour:0")
        return c.twoState ? "fontColour:0" : "fontColour";

    const auto listSlot = [&name] (const juce::String& stem, bool acceptsPlural) -> juce::String
    {
        if (name == stem || (acceptsPlural && name == stem + "s"))
            return stem + ":0";

        const auto index = asInteger (name.fromFirstOccurrenceOf (":", false, false));

        if (index < 0)
            return {};

        return stem + ":" + juce::String (juce::jmin (index, WidgetData::maxColourListIndex));
    };

    if (name == "tableColour" || name == "tableColours" || name.startsWith ("tableColour:"))
        return listSlot ("tableColour", true);

    if (name == "meterColour" || name.startsWith ("meterColour:"))
        return listSlot ("meterColour", false);

    if (name == "items" || name.startsWith ("text:") || name.startsWith ("items:"))
        return "text";

    if (name == "pos" || name == "size")
        return "bounds";

    if (name == "channels")
        return "channel";

    if (name == "tableNumbers")
        return "tableNumber";

    if (name == "channelArray" || name == "channelarray")
        return "widgetArray";

    if (name == "filmstripFrames")
        return "filmstrip";

    if (name == "imgFile")
    {
        const auto property = imagePropertyOf (c, arguments.upToFirstOccurrenceOf (",", false, false));
        return property.isEmpty() ? juce::String() : "imgFile:" + property;
    }

    if (name == "rangeX" || name == "rangeY")
        return name;

    if (name == "type")
        return {};

    return familyOf (name) != Family::none ? name : juce::String();
}

// The generated item of every slot, in appending order, with the warnings
// its text gave (logged only when the item is written).
struct GeneratedItems
{
    struct Entry
    {
        juce::String slot;
        juce::String text;
        juce::StringArray warnings;
    };

    std::vector<Entry> ordered;

    const Entry* find (const juce::String& slot) const
    {
        for (const auto& entry : ordered)
            if (entry.slot == slot)
                return &entry;

        return nullptr;
    }
};

GeneratedItems generateItems (const Context& c)
{
    GeneratedItems generated;

    for (const auto& spelling : appendingOrder())
    {
        if (familyOf (spelling) == Family::none)
            continue;

        juce::StringArray warnings;
        c.warnings = &warnings;
        const auto text = codeFor (c, spelling);
        c.warnings = nullptr;

        juce::String tail;
        bool unclosedQuote = false;

        for (const auto& segment : splitIntoItems (text, tail, unclosedQuote))
        {
            if (! segment.isItem)
                continue;

            const auto slot = slotOf (c, segment.name, segment.arguments);

            if (slot.isNotEmpty() && generated.find (slot) == nullptr)
                generated.ordered.push_back ({ slot, segment.text, warnings });
        }
    }

    return generated;
}

// The items in order; a deleted item's separators pass to the item after it.
juce::String joinSegments (const std::vector<Segment>& segments, const juce::StringArray& appended)
{
    juce::String text;
    std::optional<juce::String> pendingPrefix;

    for (const auto& segment : segments)
    {
        if (segment.deleted)
        {
            if (! pendingPrefix.has_value())
                pendingPrefix = segment.prefix;

            continue;
        }

        if (pendingPrefix.has_value() && segment.isItem)
            text += *pendingPrefix + segment.text;
        else
            text += segment.prefix + segment.text;

        pendingPrefix.reset();
    }

    for (const auto& itemText : appended)
        text += " " + itemText;

    return text;
}

// The word the parser reads as the type: up to the first blank.
juce::String leadingWord (const juce::String& line)
{
    int end = 0;

    while (end < line.length() && line[end] != ' ' && line[end] != '\t')
        ++end;

    return line.substring (0, end);
}

void logWarnings (const GeneratedItems::Entry& entry)
{
    for (const auto& warning : entry.warnings)
        WidgetData::ScopedLogSink::deliver (warning);
}

// The properties an item writes, read into a tree that holds only the type.
Differences propertiesWrittenBy (const juce::String& itemText, const Context& c)
{
    juce::ValueTree probe ("tempTree");
    probe.setProperty (ids::type, c.type, nullptr);
    WidgetData::setCustomWidgetState (probe, itemText);

    Differences written;

    for (int i = 0; i < probe.getNumProperties(); ++i)
        if (probe.getPropertyName (i) != ids::type)
            written.insert (probe.getPropertyName (i).toString());

    return written;
}

// An item that a later one of its slot overrides may still give properties
// of its own: a channel pair gives xChannel and yChannel, which a single
// channel after it keeps. Its text as the tree says them, or the item as
// written when it gives none.
juce::String overriddenItemText (const Context& c, const Segment& segment)
{
    if (segment.slot != "channel" || c.value (ids::xchannel).isVoid() || c.value (ids::ychannel).isVoid()
        || propertiesWrittenBy (segment.text, c).count (ids::xchannel.toString()) == 0)
        return segment.text;

    return item ("channel", { quoted (c, c.value (ids::xchannel).toString(), QuoteRule::plain, "channel"),
                              quoted (c, c.value (ids::ychannel).toString(), QuoteRule::plain, "channel") });
}
} // namespace

//==============================================================================
juce::String WidgetData::getVorristCodeFromIdentifiers (juce::ValueTree widgetTree, juce::String currentLine)
{
    const LineParsing::QuietLog quiet;
    const auto lineNumber = lineNumberOf (widgetTree);
    const auto treeType = getStringProp (widgetTree, ids::type);

    // Leading white space is kept for the output; the parser never sees it.
    int indentLength = 0;

    while (indentLength < currentLine.length() && (currentLine[indentLength] == ' ' || currentLine[indentLength] == '\t'))
        ++indentLength;

    const auto indent = currentLine.substring (0, indentLength);
    auto line = currentLine.substring (indentLength);

    // The comment is cut where the parser cuts it: a ";" inside a quoted
    // argument belongs to the item.
    juce::String comment;

    if (const auto commentStart = LineParsing::findCommentStart (line); commentStart >= 0)
    {
        comment = line.substring (commentStart);
        line = line.substring (0, commentStart);
    }

    // A comment line, or a line that does not begin with a type word (items
    // alone, a word the parser makes no widget of), is not the writer's to
    // edit: it comes back as it is.
    const auto lineWord = leadingWord (line);

    if ((line.trim().isEmpty() && comment.isNotEmpty()) || (lineWord.isNotEmpty() && ! LineParsing::isTypeWord (lineWord)))
        return currentLine;

    // The line keeps its own type word (an fftdisplay line makes a
    // signaldisplay tree, a type(...) item changes the type), unless the tree
    // no longer has the type the line reads as.
    auto typeWord = lineWord.isEmpty() ? treeType : lineWord;

    if (lineWord.isNotEmpty() && LineParsing::isTypeWord (treeType)
        && getStringProp (parseLine (line, lineNumber), ids::type) != treeType)
        typeWord = treeType;

    const auto context = makeContext (widgetTree, {}, typeWord);
    const auto body = line.substring (lineWord.length());

    juce::String tail;
    bool unclosedQuote = false;
    auto segments = splitIntoItems (body, tail, unclosedQuote);

    std::vector<juce::String> slotOrder;

    for (auto& segment : segments)
    {
        if (! segment.isItem)
            continue;

        segment.slot = slotOf (context, segment.name, segment.arguments);

        if (segment.slot.isNotEmpty() && std::find (slotOrder.begin(), slotOrder.end(), segment.slot) == slotOrder.end())
            slotOrder.push_back (segment.slot);
    }

    const auto generated = generateItems (context);
    juce::StringArray appended;

    const auto compose = [&] (const std::vector<Segment>& items, const juce::StringArray& extra)
    {
        return typeWord + joinSegments (items, extra) + tail + comment;
    };

    const auto differencesOf = [&] (const std::vector<Segment>& items, const juce::StringArray& extra)
    {
        return differences (parseLine (compose (items, extra), lineNumber), widgetTree);
    };

    // The line is edited only where that helps: an item drops out, or its
    // repeats go, only when the edited line reads back with no new difference
    // from the tree. An item is rewritten, or appended, only when a property
    // it writes differs, and then no property outside it may come to differ:
    // within its own properties the item is the closest text there is (a
    // value the parser stores in single precision, a text without quotes).
    auto current = differencesOf (segments, appended);

    // The differences the proposal leaves, when it adds none outside `own`.
    const auto tryEdit = [&] (const std::vector<Segment>& proposal, const juce::StringArray& extra,
                              const Differences* own) -> std::optional<Differences>
    {
        auto next = differencesOf (proposal, extra);

        for (const auto& name : next)
            if (current.count (name) == 0 && (own == nullptr || own->count (name) == 0))
                return std::nullopt;

        return next;
    };

    const auto keepsTheRest = [&] (const std::vector<Segment>& proposal, const juce::StringArray& extra, const Differences* own)
    {
        auto next = tryEdit (proposal, extra, own);

        if (! next.has_value())
            return false;

        segments = proposal;
        appended = extra;
        current = std::move (*next);
        return true;
    };

    // Properties an edit wrote in the closest text there is for them.
    Differences approximated;

    const auto noteWritten = [&approximated] (const Differences& own)
    {
        approximated.insert (own.begin(), own.end());
    };

    const auto needsAny = [&current] (const Differences& own)
    {
        return std::any_of (own.begin(), own.end(), [&current] (const juce::String& name) { return current.count (name) > 0; });
    };

    for (int pass = 0; pass < 4; ++pass)
    {
        bool changed = false;

        for (const auto& slot : slotOrder)
        {
            std::vector<size_t> live;

            for (size_t i = 0; i < segments.size(); ++i)
                if (segments[i].slot == slot && ! segments[i].deleted)
                    live.push_back (i);

            if (live.empty())
                continue;

            const auto* found = generated.find (slot);

            if (found == nullptr)
            {
                // Back at its default: the item drops out.
                auto proposal = segments;

                for (auto i : live)
                    proposal[i].deleted = true;

                changed = keepsTheRest (proposal, appended, nullptr) || changed;
                continue;
            }

            const auto& newText = found->text;

            if (live.size() == 1 && segments[live.front()].text == newText)
                continue;

            bool repeatedName = false;

            for (size_t a = 0; a < live.size() && ! repeatedName; ++a)
                for (size_t b = a + 1; b < live.size() && ! repeatedName; ++b)
                    repeatedName = segments[live[a]].name == segments[live[b]].name;

            struct Proposal
            {
                std::vector<Segment> segments;
                Differences own;
            };

            std::vector<Proposal> proposals;

            // The repeats collapse into the first item.
            {
                Proposal p { segments, propertiesWrittenBy (newText, context) };
                p.segments[live.front()].text = newText;

                for (size_t k = 1; k < live.size(); ++k)
                    p.segments[live[k]].deleted = true;

                proposals.push_back (std::move (p));
            }

            // The last item is the one that reads back: it is rewritten, and
            // the ones before it stay for what they give besides, as written
            // or as the tree says it.
            if (live.size() > 1)
            {
                Proposal asWritten { segments, proposals.front().own };
                asWritten.segments[live.back()].text = newText;
                auto asTheTreeSays = asWritten;

                for (size_t k = 0; k + 1 < live.size(); ++k)
                {
                    auto& earlier = asTheTreeSays.segments[live[k]];
                    earlier.text = overriddenItemText (context, earlier);

                    for (const auto& name : propertiesWrittenBy (earlier.text, context))
                        asTheTreeSays.own.insert (name);
                }

                proposals.push_back (std::move (asWritten));
                proposals.push_back (std::move (asTheTreeSays));
            }

            // Of the edits that add no difference, the one that leaves the
            // fewest; a repeat that changes nothing only collapses.
            std::optional<size_t> best;
            Differences bestNext;

            for (size_t k = 0; k < proposals.size(); ++k)
            {
                const auto& p = proposals[k];
                std::optional<Differences> next;

                if (needsAny (p.own))
                    next = tryEdit (p.segments, appended, &p.own);
                else if (k == 0 && repeatedName)
                    next = tryEdit (p.segments, appended, nullptr);

                if (next.has_value() && (! best.has_value() || next->size() < bestNext.size()))
                {
                    best = k;
                    bestNext = std::move (*next);
                }
            }

            if (best.has_value())
            {
                segments = proposals[*best].segments;
                current = std::move (bestNext);
                noteWritten (proposals[*best].own);
                logWarnings (*found);
                changed = true;
            }
        }

        if (! changed)
            break;
    }

    // Append what the line lacks; the bounds are always there. Behind an
    // unclosed double quote an item would be read as part of the text.
    for (const auto& entry : generated.ordered)
    {
        if (unclosedQuote)
            break;

        const auto present = std::any_of (segments.begin(), segments.end(),
                                          [&entry] (const Segment& s) { return s.slot == entry.slot && ! s.deleted; });

        if (present)
            continue;

        auto extra = appended;
        extra.add (entry.text);

        if (entry.slot == "bounds")
        {
            keepsTheRest (segments, extra, nullptr);
            continue;
        }

        const auto own = propertiesWrittenBy (entry.text, context);

        if (needsAny (own) && keepsTheRest (segments, extra, &own))
        {
            logWarnings (entry);
            noteWritten (own);
        }
    }

    // What no edit could give as the tree holds it stays as the line says.
    // A property the tree holds no value in is one no line can give.
    juce::StringArray kept;

    for (const auto& name : current)
        if (approximated.count (name) == 0 && ! widgetTree.getProperty (juce::Identifier (name)).isVoid())
            kept.add (name);

    if (! kept.isEmpty() && line.trim().isNotEmpty())
    {
        ScopedLogSink::deliver ("Widget code writer: no edit of this line gives the widget's " + kept.joinIntoString (", ")
                                + "; what the line says of them is kept: " + currentLine.trim());
    }

    return indent + compose (segments, appended);
}
