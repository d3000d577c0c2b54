#include "SvgReferences.h"

#include <unordered_map>
#include <vector>

namespace
{
bool isTag (const juce::XmlElement& element, const char* tag)
{
    return element.getTagNameWithoutNamespace().equalsIgnoreCase (tag);
}

// The ids that url(#id) references in a text name.
void addUrlIds (const juce::String& text, juce::StringArray& ids)
{
    for (auto at = text.indexOfIgnoreCase ("url"); at >= 0; at = text.indexOfIgnoreCase (at + 3, "url"))
    {
        const auto rest = text.substring (at);
        const auto hash = rest.indexOfChar ('#');
        const auto close = rest.indexOfChar (')');

        if (hash >= 0 && close > hash)
            ids.addIfNotAlreadyThere (rest.substring (hash + 1, close).trim());
    }
}

struct StringHash
{
    size_t operator() (const juce::String& s) const noexcept { return static_cast<size_t> (s.hash()); }
};

class Checker
{
public:
    explicit Checker (const juce::XmlElement& root) : document (root)
    {
        collectCss (root);
        index (root, nullptr, {});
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

    bool checkClipPaths (juce::String& reason)
    {
        const auto drawn = 1 + countChildren (document, true);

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

        if (drawn > SvgReferences::maxDrawnElements)
        {
            reason = "is an SVG document whose clip paths would draw more than "
                     + juce::String (SvgReferences::maxDrawnElements) + " elements, which is not drawn";
            return false;
        }

        return true;
    }

private:
    struct Info
    {
        juce::StringArray clipIds; // the clip paths the element applies, as far as it can be told
        int state = 0;             // of a clip path: 0 not counted, 1 being counted, 2 counted
        juce::int64 cost = 0;      // of a clip path: the elements one use of it draws
    };

    void collectCss (const juce::XmlElement& element)
    {
        if (isTag (element, "style"))
            css += element.getAllSubText() + "\n";

        for (const auto* child : element.getChildIterator())
            if (! child->isTextElement())
                collectCss (*child);
    }

    // Ids in document order, as the reader finds them, and the clip paths
    // each element applies: its own clip-path attribute (which ends the
    // search, even empty), else clip-path in its style or in the class
    // rules, and what the elements around it apply.
    void index (const juce::XmlElement& element, const juce::XmlElement* parent, const juce::StringArray& inherited)
    {
        Info info;

        if (parent != nullptr && element.hasAttribute ("id") && ! element.hasTagName ("defs"))
            ids.emplace (element.getStringAttribute ("id"), &element);

        if (element.hasAttribute ("clip-path"))
        {
            const auto value = element.getStringAttribute ("clip-path");

            if (value.startsWithIgnoreCase ("url"))
                info.clipIds.add (
                    value.fromFirstOccurrenceOf ("#", false, false).upToLastOccurrenceOf (")", false, false).trim());
        }
        else
        {
            info.clipIds = inherited;
            const auto style = element.getStringAttribute ("style");

            if (style.contains ("clip-path"))
                addUrlIds (style, info.clipIds);
            else if (style.isEmpty() && element.hasAttribute ("class") && css.contains ("clip-path"))
                addUrlIds (css, info.clipIds);
        }

        info.clipIds.removeEmptyStrings();
        const auto clipIds = info.clipIds;
        elements.emplace (&element, std::move (info));

        for (const auto* child : element.getChildIterator())
            if (! child->isTextElement())
                index (*child, &element, clipIds);
    }

    const juce::XmlElement* find (const juce::String& id) const
    {
        const auto found = ids.find (id);
        return found != ids.end() ? found->second : nullptr;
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

    static juce::int64 add (juce::int64 a, juce::int64 b)
    {
        return juce::jmin (a + b, SvgReferences::maxDrawnElements + 1);
    }

    // The elements drawn for the children of an element, as the reader
    // draws them: groups inside, and each child's clip path when the
    // children apply theirs (all but the direct children of a clip path).
    juce::int64 countChildren (const juce::XmlElement& element, bool applyClipPaths)
    {
        juce::int64 drawn = 0;

        for (const auto* child : element.getChildIterator())
        {
            if (child->isTextElement() || loops || tooDeep || drawn > SvgReferences::maxDrawnElements)
                continue;

            drawn = add (drawn, 1);

            if (isContainer (*child))
                drawn = add (drawn, countChildren (*child, true));

            if (applyClipPaths)
                for (const auto& id : elements.at (child).clipIds)
                    if (const auto* clipPath = find (id); clipPath != nullptr && isTag (*clipPath, "clipPath"))
                        drawn = add (drawn, countClipPath (*clipPath));
        }

        return drawn;
    }

    juce::int64 countClipPath (const juce::XmlElement& clipPath)
    {
        auto& info = elements.at (&clipPath);

        if (info.state == 1)
            loops = true;

        if (info.state == 0)
        {
            if (++depth > SvgReferences::maxReferenceDepth)
                tooDeep = true;

            info.state = 1;
            const auto cost = countChildren (clipPath, false);
            --depth;
            auto& counted = elements.at (&clipPath);
            counted.cost = cost;
            counted.state = 2;
        }

        return elements.at (&clipPath).cost;
    }

    const juce::XmlElement& document;
    juce::String css;
    std::unordered_map<juce::String, const juce::XmlElement*, StringHash> ids;
    std::unordered_map<const juce::XmlElement*, Info> elements;
    bool loops = false;
    bool tooDeep = false;
    int depth = 0;
};
} // namespace

bool SvgReferences::check (const juce::XmlElement& document, juce::String& reason)
{
    Checker checker (document);
    return checker.checkUseChains (reason) && checker.checkClipPaths (reason);
}
