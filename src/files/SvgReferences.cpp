#include "SvgReferences.h"

#include <unordered_map>
#include <vector>

namespace
{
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

// Counts that stop growing just past their cap.
juce::int64 add (juce::int64 a, juce::int64 b, juce::int64 cap)
{
    return juce::jmin (a + b, cap + 1);
}

// The text of a document's <style> elements.
void collectStyleText (const juce::XmlElement& element, juce::String& css)
{
    if (isTag (element, "style"))
        css += element.getAllSubText() + "\n";

    for (const auto* child : element.getChildIterator())
        if (! child->isTextElement())
            collectStyleText (*child, css);
}

class Checker
{
public:
    explicit Checker (const juce::XmlElement& root) : document (root)
    {
        collectStyleText (root, css);
        number (root, 0);
        // Each lookup reads the whole text, and makes a copy of every rule
        // that its class matches: at most every rule.
        rules = static_cast<juce::int64> (css.length() - css.removeCharacters ("{").length());
        styleWork = (static_cast<juce::int64> (css.getNumBytesAsUTF8()) + SvgReferences::styleWorkPerRule * rules)
                    * classLookups;

        // The properties are only looked up within the style bound.
        if (styleWork <= SvgReferences::maxStyleWork)
            index (root, nullptr, {});
    }

    bool checkStyle (juce::String& reason) const
    {
        if (styleWork <= SvgReferences::maxStyleWork)
            return true;

        reason = "is an SVG document whose " + juce::String (classLookups) + " lookups of class rules would each search its "
                 + juce::String (css.getNumBytesAsUTF8()) + " bytes of style text (" + juce::String (rules)
                 + " rules), more work in all than is done for a picture, which is not drawn";
        return false;
    }

    bool checkUseChains (juce::String& reason) const
    {
        for (const auto& [element, info] : elements)
        {
            if (! isTag (*element, "use"))
                continue;

            std::vector<const juce::XmlElement*> chain { element };

            for (auto* target = linkedElement (*element); target != nullptr; target = linkedElement (*target))
            {
                if (std::find (chain.begin(), chain.end(), target) != chain.end())
                {
                    reason = "is an SVG document whose <use> elements refer to each other in a loop, which is not drawn";
                    return false;
                }

                if (static_cast<int> (chain.size()) > SvgReferences::maxReferenceDepth)
                {
                    reason = "is an SVG document with a chain of more than " + juce::String (SvgReferences::maxReferenceDepth)
                             + " <use> references, which is not drawn";
                    return false;
                }

                if (! isTag (*target, "use"))
                    break;

                chain.push_back (target);
            }
        }

        return true;
    }

    bool checkClipPathsAndLookups (juce::String& reason)
    {
        const auto drawn = countChildren (document, true);

        if (loops)
        {
            reason = "is an SVG document whose clip paths refer to each other in a loop, which is not drawn";
            return false;
        }

        if (tooDeep)
        {
            reason = "is an SVG document whose clip paths nest more than " + juce::String (SvgReferences::maxReferenceDepth)
                     + " deep, which is not drawn";
            return false;
        }

        if (1 + drawn.elements > SvgReferences::maxDrawnElements)
        {
            reason = "is an SVG document whose clip paths would draw more than "
                     + juce::String (SvgReferences::maxDrawnElements) + " elements, which is not drawn";
            return false;
        }

        if (drawn.lookupWork > SvgReferences::maxLookupWork)
        {
            reason = "is an SVG document whose references would have the reader search through more than "
                     + juce::String (SvgReferences::maxLookupWork) + " elements in all to find what they name (each "
                     + "is looked for from the start of its " + juce::String (nodes) + " elements), which is not drawn";
            return false;
        }

        return true;
    }

private:
    struct Info
    {
        juce::String clipId, fillId, strokeId; // what the element's clip-path, fill and stroke name
        int state = 0;                         // of a clip path: 0 not counted, 1 being counted, 2 counted
        juce::int64 cost = 0;                  // of a clip path: the elements one use of it draws
        juce::int64 work = 0;                  // of a clip path: the lookup work of one use of it
    };

    struct Drawn
    {
        juce::int64 elements = 0;
        juce::int64 lookupWork = 0;

        void operator+= (const Drawn& other)
        {
            elements = add (elements, other.elements, SvgReferences::maxDrawnElements);
            lookupWork = add (lookupWork, other.lookupWork, SvgReferences::maxLookupWork);
        }
    };

    // Every node's place in document order, which is how far the reader's
    // search for an id walks to reach it; and the lookups of class rules,
    // one for each element of a class, or inside one, that has no style
    // attribute of its own.
    void number (const juce::XmlElement& element, int classesAround)
    {
        position.emplace (&element, ++nodes);

        if (element.isTextElement())
            return;

        if (element.getStringAttribute ("style").isEmpty() && element.hasAttribute ("class"))
            ++classesAround;

        classLookups += classesAround;

        for (const auto* child : element.getChildIterator())
            number (*child, classesAround);
    }

    // Ids in document order, as the reader finds them, and what each
    // element's clip-path, fill and stroke name: its own property, else what
    // the elements around it give.
    void index (const juce::XmlElement& element, const juce::XmlElement* parent, const Info& inherited)
    {
        Info info;

        if (parent != nullptr && element.hasAttribute ("id") && ! element.hasTagName ("defs"))
            ids.emplace (element.getStringAttribute ("id"), &element);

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
                index (*child, &element, info);
    }

    const juce::XmlElement* find (const juce::String& id) const
    {
        const auto found = ids.find (id);
        return found != ids.end() ? found->second : nullptr;
    }

    // How many nodes the reader's search for an id passes over.
    juce::int64 searchLength (const juce::String& id) const
    {
        const auto* found = find (id);
        return found != nullptr ? position.at (found) : nodes;
    }

    const juce::XmlElement* linkedElement (const juce::XmlElement& element) const
    {
        const auto link = element.getStringAttribute ("xlink:href");
        return link.startsWithChar ('#') && link.length() > 1 ? find (link.substring (1)) : nullptr;
    }

    static bool isContainer (const juce::XmlElement& element)
    {
        return isTag (element, "g") || isTag (element, "svg") || isTag (element, "a") || isTag (element, "switch");
    }

    // The search for a fill or stroke, and for the gradient it may name
    // for its colours.
    juce::int64 paintWork (const juce::String& id) const
    {
        if (id.isEmpty())
            return 0;

        auto work = searchLength (id);

        if (const auto* gradient = find (id); gradient != nullptr && gradient->getStringAttribute ("xlink:href").startsWithChar ('#'))
            work += searchLength (gradient->getStringAttribute ("xlink:href").substring (1));

        return work;
    }

    // The searches for what an element draws: the elements a <use> chain
    // names (three times over when it ends in no shape: the reader tries it
    // as a path, a text and an image), and a shape's fill and stroke.
    juce::int64 drawingWork (const juce::XmlElement& element) const
    {
        const auto& info = elements.at (&element);
        juce::int64 work = 0;
        auto drawsShape = isShape (element);

        if (isTag (element, "use"))
        {
            const juce::XmlElement* target = &element;

            for (int link = 0; link <= SvgReferences::maxReferenceDepth && target != nullptr && isTag (*target, "use"); ++link)
            {
                const auto href = target->getStringAttribute ("xlink:href");

                if (! href.startsWithChar ('#'))
                    break;

                work += searchLength (href.substring (1));
                target = find (href.substring (1));
            }

            drawsShape = target != nullptr && isShape (*target);

            if (! drawsShape)
                work *= 3;
        }

        if (drawsShape)
            work += paintWork (info.fillId) + paintWork (info.strokeId);

        return work;
    }

    // The elements drawn for the children of an element, as the reader
    // draws them, and the searches that drawing makes: groups inside, and
    // each child's clip path when the children apply theirs (all but the
    // direct children of a clip path).
    Drawn countChildren (const juce::XmlElement& element, bool applyClipPaths)
    {
        Drawn drawn;

        for (const auto* child : element.getChildIterator())
        {
            if (child->isTextElement() || loops || tooDeep || drawn.elements > SvgReferences::maxDrawnElements
                || drawn.lookupWork > SvgReferences::maxLookupWork)
                continue;

            drawn += { 1, drawingWork (*child) };

            if (isContainer (*child))
                drawn += countChildren (*child, true);

            if (const auto& id = elements.at (child).clipId; applyClipPaths && id.isNotEmpty())
            {
                drawn += { 0, searchLength (id) };

                if (const auto* clipPath = find (id); clipPath != nullptr && isTag (*clipPath, "clipPath"))
                    drawn += countClipPath (*clipPath);
            }
        }

        return drawn;
    }

    Drawn countClipPath (const juce::XmlElement& clipPath)
    {
        auto& info = elements.at (&clipPath);

        if (info.state == 1)
            loops = true;

        if (info.state == 0)
        {
            if (++depth > SvgReferences::maxReferenceDepth)
                tooDeep = true;

            info.state = 1;
            const auto drawn = countChildren (clipPath, false);
            --depth;
            auto& counted = elements.at (&clipPath);
            counted.cost = drawn.elements;
            counted.work = drawn.lookupWork;
            counted.state = 2;
        }

        const auto& counted = elements.at (&clipPath);
        return { counted.cost, counted.work };
    }

    const juce::XmlElement& document;
    juce::String css;
    std::unordered_map<juce::String, const juce::XmlElement*, StringHash> ids;
    std::unordered_map<const juce::XmlElement*, Info> elements;
    std::unordered_map<const juce::XmlElement*, juce::int64> position;
    juce::int64 nodes = 0;
    juce::int64 classLookups = 0;
    juce::int64 styleWork = 0;
    juce::int64 rules = 0;
    bool loops = false;
    bool tooDeep = false;
    int depth = 0;
};
} // namespace

bool SvgReferences::check (const juce::XmlElement& document, juce::String& reason)
{
    Checker checker (document);
    return checker.checkStyle (reason) && checker.checkUseChains (reason) && checker.checkClipPathsAndLookups (reason);
}
