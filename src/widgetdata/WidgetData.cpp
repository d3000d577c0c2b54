/*
 * Turns a widget line into property writes on a ValueTree. setCustomWidgetState evens out tabs,
 * cuts the comment and the leading type word, and has getSetofIdentifiersAndParameters split the
 * rest into three parallel arrays, with findPieces doing the cutting on UTF-8 bytes. Each item is
 * looked up by exact spelling in a table built on first use, and its handler runs before the next
 * item is looked at, so handlers see what earlier items of the line stored. Names the table lacks
 * go to applyDefaultRule.
 */
#include "WidgetData.h"

#include "LineParsing.h"

#include <string>
#include <unordered_map>

// The widget-line parser: it cuts a line into its items and hands each to the
// handler of its identifier (the handlers of each concern are in the
// WidgetData...Methods.cpp files).

namespace LineParsing
{
// Plain values.
void handleTextFamily (const Item& item)
{
    // The identifier's spelling becomes the property name unchanged, so a spelling added to this
    // family's list in getDispatchTable also creates a property with exactly those letters.
    WidgetData::setProperty (item.tree, juce::Identifier (item.identifier), asText (item.arguments));
}

void handleNumberFamily (const Item& item)
{
    // Read again for each item: what the tree holds at this point of the line decides, and a later
    // change does not reach back to values already stored.
    const auto channelType = WidgetData::getProperty (item.tree, VorristIdentifierIds::channeltype).toString();
    const juce::Identifier name (item.identifier);

    // With "string" the whole argument text is kept, for whichever identifier of this family is
    // written and not just for value. Otherwise only the first argument counts: value(3, 4) stores
    // 3.
    if (channelType == "string")
        WidgetData::setProperty (item.tree, name, asText (item.arguments));
    else
        WidgetData::setProperty (item.tree, name, asNumber (piece (item.arguments, 0)));
}

void handleIntegerFamily (const Item& item)
{
    WidgetData::setProperty (item.tree, juce::Identifier (item.identifier), asInteger (piece (item.arguments, 0)));
}
} // namespace LineParsing

namespace
{
using namespace LineParsing;

struct IdentifierTextHash
{
    size_t operator() (const juce::String& text) const noexcept
    {
        return static_cast<size_t> (HashStringToInt (text.toRawUTF8(), 0));
    }
};

// Keyed by the identifier's text: a hash collision between two texts can
// never run the other text's handler.
using DispatchTable = std::unordered_map<juce::String, Handler, IdentifierTextHash>;

const DispatchTable& getDispatchTable()
{
    // Built once, on the first call; C++ guards the initialisation of a local static against
    // concurrent callers, and the table is const afterwards, so lookups need no lock.
    static const DispatchTable table = []
    {
        // One entry per family of identifiers sharing a handler.
        DispatchTable t;

        const auto add = [&t] (std::initializer_list<const char*> identifiers, Handler handler)
        {
            for (const auto* identifier : identifiers)
            {
                // emplace leaves an existing entry alone, so an identifier listed twice would keep
                // its first handler; the assertion reports that in debug builds.
                [[maybe_unused]] const auto added = t.emplace (juce::String (identifier), handler).second;
                jassert (added);
            }
        };

        add ({ "align", "author", "caption", "channelType", "child", "currentDir", "displayType", "file", "fileType",
               "guiMode", "identChannel", "imgPath", "kind", "logger", "manufacturer", "mode", "moveBehind", "name",
               "namespace", "opcode6Dir64", "opcodeDir", "orientation", "parent", "plant", "popupText", "radioGroup",
               "show", "style", "type", "typeface" },
             handleTextFamily);

        add ({ "active", "alpha", "automatable", "automation", "blackNoteLength", "blackNoteWidth", "corners",
               "defaultValue", "doubleClickTogglesEdit", "drawMode", "ffttableNumber", "fill", "guiRefresh", "imgdebug",
               "increment", "initValue", "isparent", "keyWidth", "keyWidthScale", "keypressBaseOctave", "latched",
               "latency", "lineThickness", "markerEnd", "markerStart", "markerThickness", "middleC", "mouseInteraction",
               "mouseOverKeyOutlineThickness", "numberOfClicks", "openGL", "outlineThickness", "pivotX", "pivotY",
               "preCycles", "presetIgnore", "presetNameAsText", "protectedItems", "readOnly", "scale", "scrollbars",
               "showScrubber", "sidechain", "sliderSkew", "sort", "surrogatelinenumber", "textBox", "titleBarGradient",
               "toFront", "trackerCentre", "trackerEnd", "trackerInsideRadius", "trackerOutsideRadius", "trackerStart",
               "trackerThickness", "updateRate", "value", "valueTextBox", "valueX", "valueY", "velocity", "visible",
               "wrap", "zoom" },
             handleNumberFamily);

        add ({ "bpm", "cellHeight", "cellWidth", "fontSize", "gapMarkers", "numberOfSteps", "popup", "resize",
               "showstepnumbers" },
             handleIntegerFamily);

        add ({ "bounds" }, handleBounds);
        add ({ "pos" }, handlePosition);
        add ({ "size" }, handleSize);
        add ({ "crop" }, handleCrop);
        add ({ "rotate" }, handleRotation);
        add ({ "shape" }, handleShape);
        add ({ "sliderBounds", "valueTextBoxBounds" }, handleBoxBounds);
        add ({ "fontStyle" }, handleFontStyle);
        add ({ "range", "rangeX", "rangeY" }, handleRange);
        add ({ "ampRange" }, handleAmpRange);
        add ({ "scrubberPosition" }, handleScrubberPosition);
        add ({ "sampleRange" }, handleSampleRange);
        add ({ "min" }, handleMinimum);
        add ({ "max" }, handleMaximum);

        add ({ "channel", "channels", "widgetArray", "channelArray" }, handleChannels);
        add ({ "text", "items" }, handleItemList);
        // Keys ending in a colon stand for numbered names: setCustomWidgetState cuts text:2 to
        // "text:" for the lookup and passes the full name along in the item.
        add ({ "text:", "items:" }, handleSubMenuGroup);
        add ({ "tableNumber", "tableNumbers" }, handleTableList);

        add ({ "colour", "colour:", "fontColour", "fontColour:" }, handleColourBlock);
        add ({ "activeCellColour", "arrowBackgroundColour", "arrowColour", "backgroundColour", "ballColour",
               "blackNoteColour", "caretColour", "fillColour", "fontColour:0", "highlightColour", "highlightedItemColour",
               "highlightedTextColour", "keyDownColour", "keySeparatorColour", "markerColour", "menuColour",
               "mouseDownKeyOutlineColour", "mouseOverKeyColour", "outlineColour", "overlayColour",
               "tableBackgroundColour", "tableGridColour", "textBoxColour", "textBoxOutlineColour", "textColour",
               "titleBarColour", "trackerBackgroundColour", "trackerColour", "whiteNoteColour" },
             handleNamedColour);
        add ({ "tableColour", "tableColour:", "tableColours" }, handleTableColours);
        add ({ "meterColour", "meterColour:" }, handleMeterColours);

        add ({ "valuePrefix", "valuePostfix" }, handleValuePrefix);
        add ({ "popupPrefix", "popupPostfix" }, handlePopupPrefix);
        add ({ "userFolder", "factoryFolder" }, handleFolderList);
        add ({ "populate" }, handlePopulate);
        add ({ "filmstrip" }, handleFilmStrip);
        add ({ "imgFile" }, handleImageFile);
        add ({ "import" }, handleImport);
        add ({ "bundle" }, handleBundle);
        add ({ "svgElement" }, handleSvgElement);

        add ({ "colPrefix", "rowPrefix" }, handlePrefixList);
        add ({ "matrixSize" }, handleMatrixSize);
        add ({ "cellData" }, handleCellData);
        add ({ "points", "signalVariable" }, handleStringList);
        add ({ "keyPressed" }, handleIntegerList);
        add ({ "refreshFiles" }, handleFlag);
        add ({ "rescale" }, handleScalePair);

        return t;
    }();

    return table;
}

// Removes the line's leading word when it is a whole type word: the tree's
// own type, or any type word (an fftdisplay line is stored as signaldisplay).
juce::String removeLeadingTypeWord (const juce::String& text, const juce::String& typeWord)
{
    // Only a space ends the word. In "bounds(1, 2, 3, 4)" the leading word is "bounds(1,", which
    // is no type word, so a line of items alone keeps its first item.
    const auto blank = text.indexOfChar (' ');
    const auto leadingWord = blank < 0 ? text : text.substring (0, blank);

    if (leadingWord.isNotEmpty() && (leadingWord == typeWord || isTypeWord (leadingWord)))
        return blank < 0 ? juce::String() : text.substring (blank).trim();

    return text.trim();
}

void applyDefaultRule (const Item& item)
{
    // An underscore anywhere in the name marks a property to keep: my_data(1, 2) is stored as an
    // array under my_data. Other unknown names are dropped without a message.
    if (item.identifier.containsChar ('_'))
        WidgetData::setProperty (item.tree, juce::Identifier (item.identifier), toArray (item.arguments));
}

//==============================================================================
// Splitting into items.

bool isBlank (char c)
{
    // Plain comparisons rather than isspace, whose result is undefined for the negative char
    // values that UTF-8 text can hold.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// An svgElement item whose argument opens with a double quote holds markup
// with quoted attributes of its own: it runs to the first double quote that
// is followed by ")". Returns the position of that ")", or npos when the item
// at `start` is not such an item or has no such end.
size_t findQuotedSvgItemEnd (const std::string& text, size_t start)
{
    auto i = start;

    while (i < text.size() && (isBlank (text[i]) || text[i] == ','))
        ++i;

    // Gathered without blanks, so that "svg Element" matches here just as it does once the item
    // splitter has removed the spaces from its name.
    std::string name;

    for (; i < text.size() && text[i] != '('; ++i)
    {
        // A quote or ")" before any "(" means no item opens here; the ordinary scan in findPieces
        // then handles the text.
        if (text[i] == '"' || text[i] == ')')
            return std::string::npos;

        if (! isBlank (text[i]))
            name += text[i];
    }

    if (i >= text.size() || name != "svgElement")
        return std::string::npos;

    for (++i; i < text.size() && isBlank (text[i]); ++i) {}

    if (i >= text.size() || text[i] != '"')
        return std::string::npos;

    // In svgElement("<g id="a"/>") the quotes around a are followed by a and by "/", so the search
    // passes them and stops at the last one, which stands before ")".
    for (auto quote = text.find ('"', i + 1); quote != std::string::npos; quote = text.find ('"', quote + 1))
    {
        auto close = quote + 1;

        while (close < text.size() && isBlank (text[close]))
            ++close;

        if (close < text.size() && text[close] == ')')
            return close;
    }

    return std::string::npos;
}

juce::String withoutEnclosingQuotes (const juce::String& text)
{
    const auto trimmed = text.trim();

    // The length test keeps a lone quote from counting as both ends. Only the outer pair goes:
    // "a", "b" becomes a", "b.
    if (trimmed.length() >= 2 && trimmed.startsWithChar ('"') && trimmed.endsWithChar ('"'))
        return trimmed.substring (1, trimmed.length() - 1);

    return trimmed;
}

} // namespace

bool LineParsing::isTypeWord (const juce::String& word)
{
    return VorristWidgetTypes::all.contains (word) || word == VorristWidgetTypes::stepper
        || VorristWidgetTypes::hostData.contains (word);
}

int LineParsing::findCommentStart (const juce::String& line)
{
    // Semicolons can belong to the arguments of these items, so nothing is cut from such a line
    // and any trailing comment stays in the text.
    if (line.contains ("svgElement") || line.contains ("populate"))
        return -1;

    bool quoted = false;
    // Counts characters, not bytes, because the caller passes the result to String::substring.
    int index = 0;

    for (auto p = line.getCharPointer(); ! p.isEmpty(); ++p, ++index)
    {
        if (*p == '"')
            quoted = ! quoted;
        else if (*p == ';' && ! quoted)
            return index;
    }

    return -1;
}

// Pieces end at every ")" outside double quotes; an unclosed quote runs to the
// end of the text. Empty pieces count.
std::vector<LineParsing::PieceSpan> LineParsing::findPieces (const std::string& text, bool& unclosedQuote)
{
    std::vector<PieceSpan> pieces;
    unclosedQuote = false;

    // Each piece starts just after the ")" that ended the last one. "a(1)b(2)" gives the spans 0
    // to 3, 4 to 7 and an empty 8 to 8; the end is exclusive, so the ")" is not part of the piece.
    for (size_t start = 0;;)
    {
        // Tried first, because the quotes inside markup would upset the open-and-closed count of
        // the ordinary scan.
        auto end = findQuotedSvgItemEnd (text, start);

        if (end == std::string::npos)
        {
            bool quoted = false;

            for (end = start; end < text.size(); ++end)
            {
                if (! quoted && text[end] == ')')
                    break;

                if (text[end] == '"')
                    quoted = ! quoted;
            }

            unclosedQuote = unclosedQuote || quoted;
        }

        pieces.push_back ({ start, end });

        if (end >= text.size())
            break;

        start = end + 1;
    }

    return pieces;
}

//==============================================================================
WidgetData::LineItems WidgetData::getSetofIdentifiersAndParameters (const juce::String& line)
{
    LineItems items;

    // Text after the last ")" cannot hold a complete item and is left out, such as a trailing "
    // {".
    const auto lastClose = line.lastIndexOfChar (')');

    if (lastClose < 0)
        return items;

    const auto text = line.substring (0, lastClose + 1).trimCharactersAtStart (") ,");

    bool unclosedQuote = false;
    // The spans are byte offsets, so they must be applied to this same UTF-8 copy and not to the
    // String. The cuts fall at ASCII characters, which never occur inside a multi-byte sequence.
    const auto utf8 = text.toStdString();
    const auto pieces = findPieces (utf8, unclosedQuote);

    if (unclosedQuote)
        logMessage ("Widget line has an unclosed double quote; the rest of the line is read as one item: " + line);

    for (const auto& span : pieces)
    {
        auto p = juce::String::fromUTF8 (utf8.data() + span.begin, static_cast<int> (span.end - span.begin));
        // Puts back the ")" that the span leaves out; the argument substring below relies on it
        // being the last character.
        p = p.trim().trimCharactersAtStart (" ,") + ")";

        const auto open = p.indexOfChar ('(');

        // Skips pieces without "(" and those with nothing before it, including the empty piece
        // that follows the final ")".
        if (open <= 0)
            continue;

        const auto name = p.substring (0, open);

        if (name.trim().isEmpty())
            continue;

        // Tested after the skips, so only real items count towards the limit.
        if (items.names.size() == maxItemsPerLine)
        {
            logMessage ("Widget line has more than " + juce::String (maxItemsPerLine)
                        + " items; the rest of the line is ignored: " + line.substring (0, 200));
            break;
        }

        const auto arguments = p.substring (open + 1, p.length() - 1);

        // The three lists grow together, since callers use one index for all of them.
        items.names.add (name.removeCharacters (" "));
        items.argumentTexts.add (arguments.removeCharacters ("\""));
        // Keeps the commas and inner quotes that the text above can no longer tell apart: for "a,
        // b", c the quotes are the only sign that the first comma belongs to a text.
        items.rawArgumentTexts.add (withoutEnclosingQuotes (arguments));
    }

    return items;
}

void WidgetData::setCustomWidgetState (juce::ValueTree tree, juce::String line)
{
    // Must come first: the type word search and the removal of blanks from names look for spaces
    // only.
    auto text = line.replaceCharacter ('\t', ' ');

    // Cut before splitting, or a ")" inside the comment would count as the line's last one and
    // bring the comment into the items.
    if (const auto commentStart = findCommentStart (text); commentStart >= 0)
        text = text.substring (0, commentStart);

    if (const auto trimmed = text.trim(); trimmed.isEmpty() || trimmed == "<Vorrist>" || trimmed == "</Vorrist>")
        return;

    // Taken once, before any item runs, so a type(...) item on this line does not alter the text
    // editor test below.
    const auto typeWord = getStringProp (tree, VorristIdentifierIds::type);
    // Left in place, the type word would merge with the first name: "rslider bounds(...)" would be
    // looked up as "rsliderbounds".
    text = removeLeadingTypeWord (text.trimCharactersAtStart (" "), typeWord);

    const auto isSvgLine = text.contains ("svgElement");
    const auto items = getSetofIdentifiersAndParameters (text);
    const auto& table = getDispatchTable();
    // One state per call, created outside the loop and given to each item of the line; nothing in
    // it carries over to the next line.
    CallState call;

    for (int i = 0; i < items.names.size(); ++i)
    {
        const auto& name = items.names[i];
        // The colon is kept and the rest dropped, so colour:1 is looked up as "colour:". If the
        // line mentions svgElement, names stay whole.
        const auto identifier = (! isSvgLine && name.containsChar (':')) ? name.upToFirstOccurrenceOf (":", true, false)
                                                                        : name;
        const auto& argumentText = items.argumentTexts[i];

        // The argument text holds no double quotes: it splits at every comma.
        juce::StringArray arguments;

        // A text editor's text stays one argument, commas included: text(a, b) gives "a, b" here,
        // but "a" and " b" for other types.
        if (identifier == "text" && typeWord == VorristWidgetTypes::texteditor)
            arguments.add (argumentText);
        else
            arguments.addTokens (argumentText, ",", "");

        const Item item { tree, identifier, name, arguments, argumentText, items.rawArgumentTexts[i], call };

        if (const auto entry = table.find (identifier); entry != table.end())
            entry->second (item);
        else
            applyDefaultRule (item);
    }
}
