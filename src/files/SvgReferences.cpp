#include "SvgReferences.h"

#include <limits>
#include <map>
#include <unordered_map>
#include <vector>

const SvgReferences::Work SvgReferences::Work::perPicture { 5000000, 20000000, 40000, 200000, 10000 };

namespace
{
// Counts stop growing here, far beyond any bound, so that sums of them
// never overflow.
constexpr juce::int64 countCap = std::numeric_limits<juce::int64>::max() / 8;

juce::int64 add (juce::int64 a, juce::int64 b)
{
    return juce::jmin (a + b, countCap);
}

bool isTag (const juce::XmlElement& element, const char* tag)
{
    return element.getTagNameWithoutNamespace().equalsIgnoreCase (tag);
}

bool isShape (const juce::XmlElement& element)
{
    for (const auto* tag : { "path", "rect", "circle", "ellipse", "line", "polyline", "polygon" })
        if (element.getTagNameWithoutNamespace() == tag)
            return true;

    return false;
}

// The id a url(#id) value names, as the reader takes it.
juce::String urlId (const juce::String& value)
{
    if (! value.startsWithIgnoreCase ("url"))
        return {};

    return value.fromFirstOccurrenceOf ("#", false, false).upToLastOccurrenceOf (")", false, false).trim();
}

// The id an xlink:href names, as the reader takes it.
juce::String linkedId (const juce::XmlElement& element)
{
    const auto link = element.getStringAttribute ("xlink:href");
    return link.startsWithChar ('#') ? link.substring (1) : juce::String();
}

bool isIdentifierCharacter (juce::juce_wchar c)
{
    return juce::CharacterFunctions::isLetter (c) || c == '-';
}

// The value of a property in a list such as "fill: red; stroke: blue",
// found as the reader finds it.
juce::String propertyFromList (const juce::String& list, const juce::String& name)
{
    for (int i = list.indexOf (name); i >= 0; i = list.indexOf (i + 1, name))
    {
        if ((i == 0 || ! isIdentifierCharacter (list[i - 1])) && ! isIdentifierCharacter (list[i + name.length()]))
        {
            const auto colon = list.indexOfChar (i, ':');

            if (colon < 0)
                return {};

            const auto end = list.indexOfChar (colon, ';');
            return list.substring (colon + 1, end < 0 ? list.length() : end).trim();
        }
    }

    return {};
}

// Where the rules of a class open in the style text, from `source` on: the
// brace after ".name" (or after a list of selectors that starts with it);
// the end of the text when there is none.
juce::String::CharPointerType findClassRule (juce::String::CharPointerType source, juce::String::CharPointerType name)
{
    const auto nameLength = static_cast<int> (name.length());

    while (! source.isEmpty())
    {
        if (source.getAndAdvance() == '.' && juce::CharacterFunctions::compareIgnoreCaseUpTo (source, name, nameLength) == 0)
        {
            auto endOfName = (source + nameLength).findEndOfWhitespace();

            if (*endOfName == '{')
                return endOfName;

            if (*endOfName == ',')
                return juce::CharacterFunctions::find (endOfName, static_cast<juce::juce_wchar> ('{'));
        }
    }

    return source;
}

// A property of an element itself, as the reader takes it: its attribute,
// else its style attribute, else its class rules; empty when none gives it.
juce::String ownProperty (const juce::XmlElement& element, const juce::String& styleText, const juce::String& name)
{
    if (element.hasAttribute (name))
        return element.getStringAttribute (name);

    const auto style = element.getStringAttribute ("style");

    if (style.isNotEmpty())
        return propertyFromList (style, name);

    if (! element.hasAttribute ("class") || styleText.isEmpty())
        return {};

    const auto className = element.getStringAttribute ("class");

    for (auto at = styleText.getCharPointer();;)
    {
        const auto open = findClassRule (at, className.getCharPointer());

        if (open.isEmpty())
            return {};

        const auto close = juce::CharacterFunctions::find (open, static_cast<juce::juce_wchar> ('}'));

        if (close.isEmpty())
            return {};

        if (auto value = propertyFromList (juce::String (open + 1, close), name); value.isNotEmpty())
            return value;

        at = close + 1;
    }
}

struct StringHash
{
    size_t operator() (const juce::String& s) const noexcept { return static_cast<size_t> (s.hash()); }
};

// The text of a document's <style> elements.
void collectStyleText (const juce::XmlElement& element, juce::String& css)
{
    if (isTag (element, "style"))
        css += element.getAllSubText() + "\n";

    for (const auto* child : element.getChildIterator())
        if (! child->isTextElement())
            collectStyleText (*child, css);
}

// The characters of text an element draws as a text: those of its text and
// its spans.
juce::int64 textCharacters (const juce::XmlElement& element)
{
    juce::int64 characters = 0;

    for (const auto* child : element.getChildIterator())
        characters += child->isTextElement() ? child->getText().trim().length() : textCharacters (*child);

    return characters;
}

using Work = SvgReferences::Work;

class Checker
{
public:
    explicit Checker (const juce::XmlElement& root) : document (root)
    {
        collectStyleText (root, css);
        number (root, -1, 0);
        // Each lookup reads the whole text, and makes a copy of every rule
        // that its class matches: at most every rule.
        rules = static_cast<juce::int64> (css.length() - css.removeCharacters ("{").length());
        styleWork = (static_cast<juce::int64> (css.getNumBytesAsUTF8()) + SvgReferences::styleWorkPerRule * rules)
                    * classLookups;

        // The properties are only looked up within the style bound.
        if (styleWork <= Work::perPicture.styleWork)
            index (root, {});
    }

    bool checkStyle (juce::String& reason) const
    {
        if (styleWork <= Work::perPicture.styleWork)
            return true;

        reason = "is an SVG document whose " + juce::String (classLookups) + " lookups of class rules would each search its "
                 + juce::String (css.getNumBytesAsUTF8()) + " bytes of style text (" + juce::String (rules)
                 + " rules), more work in all than is done for a picture, which is not drawn";
        return false;
    }

    bool checkDrawing (juce::String& reason)
    {
        drawn = countChildren (document, true);
        drawn.elements = add (drawn.elements, 1);

        if (useLoops)
        {
            reason = "is an SVG document whose <use> elements refer to each other in a loop, which is not drawn";
            return false;
        }

        if (useTooDeep)
        {
            reason = "is an SVG document with a chain of more than " + juce::String (SvgReferences::maxReferenceDepth)
                     + " <use> references, which is not drawn";
            return false;
        }

        if (clipLoops)
        {
            reason = "is an SVG document whose clip paths refer to each other in a loop, which is not drawn";
            return false;
        }

        if (clipTooDeep)
        {
            reason = "is an SVG document whose clip paths nest more than " + juce::String (SvgReferences::maxReferenceDepth)
                     + " deep, which is not drawn";
            return false;
        }

        const auto& bounds = Work::perPicture;

        if (drawn.elements > bounds.drawnElements)
        {
            reason = "is an SVG document whose clip paths would draw more than " + juce::String (bounds.drawnElements)
                     + " elements, which is not drawn";
            return false;
        }

        if (drawn.work > bounds.lookups)
        {
            reason = "is an SVG document whose references would have the reader search through more than "
                     + juce::String (bounds.lookups) + " elements in all to find what they name (each is looked for "
                     + "from the start of its " + juce::String (nodes.size() - 1) + " elements, and past an element "
                     + "that will not do), which is not drawn";
            return false;
        }

        if (drawn.numbers > bounds.drawnNumbers)
        {
            reason = "is an SVG document whose <use> elements and clip paths would draw more than "
                     + juce::String (bounds.drawnNumbers) + " numbers of path data, which is not drawn";
            return false;
        }

        if (drawn.characters > bounds.drawnCharacters)
        {
            reason = "is an SVG document that would draw more than " + juce::String (bounds.drawnCharacters)
                     + " characters of text, which is not drawn";
            return false;
        }

        return true;
    }

    Work getWork() const
    {
        Work work;
        work.lookups = drawn.work;
        work.styleWork = styleWork;
        work.drawnElements = drawn.elements;
        work.drawnNumbers = drawn.numbers;
        work.drawnCharacters = drawn.characters;
        return work;
    }

private:
    // What the reader's search for an id tries each element it finds as.
    enum class Kind
    {
        path,     // a <use> drawing a shape
        text,     // a <use> drawing a text
        image,    // a <use> drawing an image
        paint,    // a fill or stroke naming a gradient
        stops,    // a gradient naming another for its colours
        clipPath, // an element's clip path
    };

    // What a search, or drawing an element, costs; whether a search found
    // what will do.
    struct Drawn
    {
        juce::int64 elements = 0;
        juce::int64 work = 0;
        juce::int64 numbers = 0;
        juce::int64 characters = 0;
        bool found = false;

        void operator+= (const Drawn& other)
        {
            elements = add (elements, other.elements);
            work = add (work, other.work);
            numbers = add (numbers, other.numbers);
            characters = add (characters, other.characters);
        }
    };

    struct Node
    {
        const juce::XmlElement* element = nullptr;
        int parent = -1;
        int end = 0; // the index after the node's last descendant
    };

    struct Info
    {
        juce::String clipId, fillId, strokeId; // what the element's clip-path, fill and stroke name
        int clipState = 0;                     // of a clip path: 0 not counted, 1 being counted, 2 counted
        Drawn clipDrawn;                       // of a clip path: what one use of it draws
    };

    // Every node in document order, which is how the reader's search walks
    // them; the lookups of class rules, one for each element of a class, or
    // inside one, that has no style attribute of its own; the elements of
    // each id.
    void number (const juce::XmlElement& element, int parent, int classesAround)
    {
        const auto index = static_cast<int> (nodes.size());
        nodes.push_back ({ &element, parent, 0 });

        if (! element.isTextElement())
        {
            // The search starts among the root's children, and passes <defs>.
            if (parent >= 0 && element.hasAttribute ("id") && ! element.hasTagName ("defs"))
                elementsOfId[element.getStringAttribute ("id")].push_back (index);

            if (element.getStringAttribute ("style").isEmpty() && element.hasAttribute ("class"))
                ++classesAround;

            classLookups += classesAround;

            for (const auto* child : element.getChildIterator())
                number (*child, index, classesAround);
        }

        nodes[static_cast<size_t> (index)].end = static_cast<int> (nodes.size());
    }

    // What each element's clip-path, fill and stroke name: its own
    // property, else what the elements around it give.
    void index (const juce::XmlElement& element, const Info& inherited)
    {
        Info info;

        const auto property = [&] (const char* name, const juce::String& around)
        {
            const auto own = ownProperty (element, css, name);
            return own.isNotEmpty() || element.hasAttribute (name) ? urlId (own) : around;
        };

        info.clipId = property ("clip-path", inherited.clipId);
        info.fillId = property ("fill", inherited.fillId);
        info.strokeId = property ("stroke", inherited.strokeId);
        elements.emplace (&element, info);

        for (const auto* child : element.getChildIterator())
            if (! child->isTextElement())
                index (*child, elements.at (&element));
    }

    static bool isContainer (const juce::XmlElement& element)
    {
        return isTag (element, "g") || isTag (element, "svg") || isTag (element, "a") || isTag (element, "switch");
    }

    static juce::int64 shapeNumbers (const juce::XmlElement& element)
    {
        // Path data or points; a basic shape's few numbers count as its
        // element.
        return SvgReferences::countNumbers (element.getStringAttribute ("d"))
               + SvgReferences::countNumbers (element.getStringAttribute ("points"));
    }

    // What the reader's operation makes of an element its search found.
    Drawn tryAs (Kind kind, const juce::XmlElement& element)
    {
        Drawn drawn;

        switch (kind)
        {
            case Kind::path:
                if (isShape (element))
                {
                    drawn.numbers = shapeNumbers (element);
                    drawn.found = true;
                }
                else if (element.getTagNameWithoutNamespace() == "use")
                {
                    drawn = search (kind, linkedId (element));
                }
                break;

            case Kind::text:
                if (element.hasTagName ("use"))
                {
                    drawn = search (kind, linkedId (element));
                }
                else if (element.hasTagName ("text") || element.hasTagNameIgnoringNamespace ("tspan"))
                {
                    drawn.characters = textCharacters (element);
                    drawn.found = true;
                }
                break;

            case Kind::image:
                if (element.hasTagName ("use"))
                    drawn = search (kind, linkedId (element));
                else if (element.hasTagName ("image"))
                    drawn.found = element.getStringAttribute ("xlink:href").startsWith ("data:");
                break;

            case Kind::paint:
                if (element.hasTagNameIgnoringNamespace ("linearGradient") || element.hasTagNameIgnoringNamespace ("radialGradient"))
                {
                    drawn.work = search (Kind::stops, linkedId (element)).work;
                    drawn.found = true;
                }
                break;

            case Kind::stops:
                drawn.found = element.getChildByName ("stop") != nullptr;
                break;

            case Kind::clipPath:
                if (element.hasTagNameIgnoringNamespace ("clipPath"))
                    drawn = countClipPath (element);
                break;
        }

        return drawn;
    }

    // The reader's search for an id, and what it makes of each element it
    // finds, up to the first that will do: the search walks the document in
    // order; an element of the id that will not do ends the walk through
    // its siblings (and its own children), and the walk goes on after the
    // element around it, unless that is the root.
    Drawn search (Kind kind, const juce::String& id)
    {
        if (id.isEmpty())
            return {};

        const auto key = std::make_pair (kind, id);

        if (const auto known = searched.find (key); known != searched.end())
        {
            if (known->second.state == 1)
            {
                (kind == Kind::clipPath ? clipLoops : useLoops) = true;
                return {};
            }

            noteDepth (kind, known->second.height);
            return known->second.drawn;
        }

        auto& entry = searched[key];
        entry.state = 1;
        auto& depth = kind == Kind::clipPath ? clipDepth : useDepth;
        const auto heightBefore = deepestBelow;
        ++depth;
        deepestBelow = depth;

        if (depth > SvgReferences::maxReferenceDepth)
        {
            (kind == Kind::clipPath ? clipTooDeep : useTooDeep) = true;
            searched[key].state = 2;
            --depth;
            deepestBelow = juce::jmax (heightBefore, deepestBelow);
            return {};
        }

        Drawn drawn;
        int from = 1;
        const auto found = elementsOfId.find (id);

        if (found != elementsOfId.end())
        {
            for (const auto at : found->second)
            {
                if (at < from)
                    continue;

                drawn.work = add (drawn.work, at - from + 1);
                auto tried = tryAs (kind, *nodes[static_cast<size_t> (at)].element);
                drawn += tried;

                if (tried.found)
                {
                    drawn.found = true;
                    break;
                }

                const auto parent = nodes[static_cast<size_t> (at)].parent;
                from = parent <= 0 ? static_cast<int> (nodes.size()) : nodes[static_cast<size_t> (parent)].end;

                if (parent <= 0)
                    break;
            }
        }

        if (! drawn.found)
            drawn.work = add (drawn.work, juce::jmax (0, static_cast<int> (nodes.size()) - from));

        auto& done = searched[key];
        done.state = 2;
        done.drawn = drawn;
        done.height = deepestBelow - depth + 1;
        --depth;
        deepestBelow = juce::jmax (heightBefore, deepestBelow);
        return drawn;
    }

    // A search taken from what was counted before still goes as deep below
    // where it is made now.
    void noteDepth (Kind kind, int height)
    {
        const auto depth = (kind == Kind::clipPath ? clipDepth : useDepth) + height;
        deepestBelow = juce::jmax (deepestBelow, depth);

        if (depth > SvgReferences::maxReferenceDepth)
            (kind == Kind::clipPath ? clipTooDeep : useTooDeep) = true;
    }

    // What the reader makes of an element it draws: the elements a <use>
    // names (as a path, else a text, else an image), a shape's numbers and
    // its fill and stroke, a text's characters.
    Drawn drawingOf (const juce::XmlElement& element)
    {
        Drawn drawn;
        auto drawsShape = isShape (element);

        if (drawsShape)
        {
            drawn.numbers = shapeNumbers (element);
        }
        else if (element.getTagNameWithoutNamespace() == "use")
        {
            const auto id = linkedId (element);
            drawn = search (Kind::path, id);
            drawsShape = drawn.found;

            if (! drawsShape)
            {
                const auto text = search (Kind::text, id);
                drawn += text;

                if (! text.found)
                    drawn += search (Kind::image, id);
            }
        }
        else if (element.getTagNameWithoutNamespace() == "text")
        {
            drawn.characters = textCharacters (element);
        }

        if (drawsShape)
        {
            const auto& info = elements.at (&element);
            drawn += search (Kind::paint, info.fillId);
            drawn += search (Kind::paint, info.strokeId);
        }

        drawn.found = false;
        return drawn;
    }

    // What the reader draws for the children of an element, and the
    // searches that drawing makes: groups inside, and each child's clip path
    // when the children apply theirs (all but the direct children of a clip
    // path).
    Drawn countChildren (const juce::XmlElement& element, bool applyClipPaths)
    {
        Drawn drawn;

        for (const auto* child : element.getChildIterator())
        {
            if (child->isTextElement() || isBeyondBounds (drawn))
                continue;

            drawn += { 1, 0, 0, 0, false };
            drawn += drawingOf (*child);

            if (isContainer (*child))
                drawn += countChildren (*child, true);

            if (applyClipPaths)
                drawn += search (Kind::clipPath, elements.at (child).clipId);
        }

        drawn.found = false;
        return drawn;
    }

    Drawn countClipPath (const juce::XmlElement& clipPath)
    {
        auto& info = elements.at (&clipPath);

        if (info.clipState == 1)
            clipLoops = true;

        if (info.clipState == 0)
        {
            info.clipState = 1;
            auto drawn = countChildren (clipPath, false);

            // The clip path does when it draws anything.
            for (const auto* child : clipPath.getChildIterator())
                if (isShape (*child) || isContainer (*child) || isTag (*child, "use") || isTag (*child, "text")
                    || isTag (*child, "image"))
                    drawn.found = true;

            auto& counted = elements.at (&clipPath);
            counted.clipDrawn = drawn;
            counted.clipState = 2;
        }

        return elements.at (&clipPath).clipDrawn;
    }

    bool isBeyondBounds (const Drawn& drawn) const
    {
        const auto& bounds = Work::perPicture;
        return useLoops || useTooDeep || clipLoops || clipTooDeep || drawn.elements > bounds.drawnElements
               || drawn.work > bounds.lookups || drawn.numbers > bounds.drawnNumbers
               || drawn.characters > bounds.drawnCharacters;
    }

    struct Searched
    {
        int state = 0; // 1 while it is being counted, 2 once counted
        Drawn drawn;
        int height = 0; // how many searches deep it goes, itself included
    };

    const juce::XmlElement& document;
    juce::String css;
    std::vector<Node> nodes;
    std::unordered_map<juce::String, std::vector<int>, StringHash> elementsOfId;
    std::unordered_map<const juce::XmlElement*, Info> elements;
    std::map<std::pair<Kind, juce::String>, Searched> searched;
    juce::int64 classLookups = 0;
    juce::int64 styleWork = 0;
    juce::int64 rules = 0;
    Drawn drawn;
    bool useLoops = false, useTooDeep = false, clipLoops = false, clipTooDeep = false;
    int useDepth = 0, clipDepth = 0, deepestBelow = 0;
};
} // namespace

SvgReferences::Work& SvgReferences::Work::operator+= (const Work& other)
{
    lookups = add (lookups, other.lookups);
    styleWork = add (styleWork, other.styleWork);
    drawnElements = add (drawnElements, other.drawnElements);
    drawnNumbers = add (drawnNumbers, other.drawnNumbers);
    drawnCharacters = add (drawnCharacters, other.drawnCharacters);
    return *this;
}

juce::String SvgReferences::Work::describeExcess (const Work& bounds) const
{
    const std::pair<juce::int64 Work::*, const char*> counts[] {
        { &Work::lookups, "elements searched through for what references name" },
        { &Work::styleWork, "bytes of style text searched for class rules" },
        { &Work::drawnElements, "elements drawn" },
        { &Work::drawnNumbers, "numbers of path data drawn" },
        { &Work::drawnCharacters, "characters of text drawn" },
    };

    for (const auto& [count, what] : counts)
        if (this->*count > bounds.*count)
            return "more than " + juce::String (bounds.*count) + " " + what;

    return {};
}

bool SvgReferences::check (const juce::XmlElement& document, juce::String& reason, Work* work)
{
    Checker checker (document);
    const auto within = checker.checkStyle (reason) && checker.checkDrawing (reason);

    if (work != nullptr)
        *work = checker.getWork();

    return within;
}

int SvgReferences::countNumbers (const juce::String& text)
{
    int count = 0;
    auto inNumber = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        const auto isNumberCharacter = juce::CharacterFunctions::isDigit (c) || c == '.';

        if (isNumberCharacter && ! inNumber)
            ++count;

        inNumber = isNumberCharacter || (inNumber && (c == 'e' || c == 'E'));
    }

    return count;
}
