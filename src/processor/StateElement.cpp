/*
 * Turns an outer element and its direct children into one line of XML, and back. Writing walks the
 * tree and escapes attribute values with a byte table. Reading moves a cursor forward over the
 * bytes and reports read, malformed or unusual. parse tries that reader first and hands only
 * unusual text to the framework's parser, after a nesting check, then converts the result to the
 * same shape. A Reader serves one text: its methods share the cursor, and readStartTag leaves in
 * the open flag whether readDocument must look for content.
 */
#include "StateElement.h"

#include <cstring>

namespace
{
// The characters the framework's writer leaves as they are.
struct PlainCharacters
{
    // Indexed by byte. Entries from 128 up stay false, so a character beyond ASCII is sent to the
    // numeric form.
    bool plain[256] {};

    PlainCharacters()
    {
        for (int c = 0; c < 128; ++c)
            plain[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');

        // The four characters with named escapes are missing here on purpose. The apostrophe may
        // stay plain because values are written between double quotes.
        for (const auto* c = " .,;:-()_+=?!$#@[]/|*%~{}'\\"; *c != 0; ++c)
            plain[static_cast<unsigned char> (*c)] = true;
    }
};

bool isPlain (unsigned char c) noexcept
{
    // Built on the first call; the language makes that safe when several threads arrive together.
    static const PlainCharacters characters;
    return characters.plain[c];
}

// The code point that starts at p (valid UTF-8), and its length.
juce::juce_wchar decode (const char* p, int& length) noexcept
{
    // Read as unsigned: where char is signed, bytes from 0x80 up would compare as negative.
    const auto* bytes = reinterpret_cast<const unsigned char*> (p);
    const auto first = bytes[0];

    if (first < 0x80)
    {
        length = 1;
        return first;
    }

    // The first byte gives the length, and the shifted mask keeps its payload bits. For e2 82 ac
    // the length is 3 and the mask 0x0f, so code goes 0x2, 0x82, 0x20ac.
    length = first >= 0xf0 ? 4 : first >= 0xe0 ? 3 : 2;
    juce::juce_wchar code = first & (0x7f >> length);

    for (int i = 1; i < length; ++i)
        code = (code << 6) | (bytes[i] & 0x3f);

    return code;
}

// The framework's writer's escapes, over a value's UTF-8 bytes.
void appendEscaped (std::string& out, const juce::String& text)
{
    const auto* p = text.toRawUTF8();
    const auto* const end = p + text.getNumBytesAsUTF8();

    while (p < end)
    {
        const auto c = static_cast<unsigned char> (*p);

        if (isPlain (c))
        {
            // A whole run is appended in one call. Its first byte is known to be plain, so the
            // loop moves on each time.
            const auto* run = p;

            while (p < end && isPlain (static_cast<unsigned char> (*p)))
                ++p;

            out.append (run, static_cast<size_t> (p - run));
            continue;
        }

        // In these cases continue resumes the while loop, so only characters without a name reach
        // the numeric form.
        switch (c)
        {
            case '&': out += "&amp;"; ++p; continue;
            case '"': out += "&quot;"; ++p; continue;
            case '>': out += "&gt;"; ++p; continue;
            case '<': out += "&lt;"; ++p; continue;
            default: break;
        }

        // Control characters, the remaining ASCII and all beyond it become decimal references: a
        // line feed is written &#10; and a caret &#94;. p moves by the whole sequence, never into
        // its middle.
        int length = 1;
        const auto code = decode (p, length);
        p += length;
        out += "&#";
        out += std::to_string (code);
        out += ';';
    }
}

//==============================================================================
// The framework's reader's name characters.
bool isNameCharacter (juce::juce_wchar c) noexcept
{
    // Code points 128 to 159 fall in this branch too and are refused.
    if (c < 160)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
               || c == ':' || c == '.';

    return juce::CharacterFunctions::isLetterOrDigit (c);
}

using Reading = StateElement::Reading;

// Reads one element at a time, keeping the outermost one and the elements
// directly inside it. Where the framework's reader would decide something
// of its own (it skips more kinds of white space, takes entities in any
// case, reads a value without quotes as the element's end, ...), the text is
// unusual and that reader is asked instead.
class Reader
{
public:
    // Keeps pointers into the caller's text and copies nothing, so the text must outlive the
    // reader.
    Reader (const char* text, size_t size) : p (text), end (text + size) {}

    Reading readDocument (StateElement& root)
    {
        // The declaration and whatever else stands before the element.
        if (! skipSpace() || *p != '<')
            return Reading::unusual;

        if (startsWith ("<!DOCTYPE"))
            return Reading::unusual;

        auto result = readStartTag (&root);

        // An outermost element closed by "/>" has no content, and reading is already complete.
        if (result != Reading::read || ! open)
            return result;

        // Inside the outermost element: depth counts the elements open.
        for (int depth = 1; depth > 0;)
        {
            // The text ended while an element was still open.
            if (! skipSpace())
                return Reading::malformed;

            if (*p != '<')
            {
                result = skipText();

                if (result != Reading::read)
                    return result;

                continue;
            }

            if (startsWith ("</"))
            {
                // An end tag is passed over up to its '>' and lowers depth by one. At depth 0 the
                // loop ends, and the rest of the text is not looked at.
                const auto* close = static_cast<const char*> (std::memchr (p, '>', static_cast<size_t> (end - p)));

                if (close == nullptr)
                    return Reading::unusual;

                p = close + 1;
                --depth;
                continue;
            }

            if (startsWith ("<![CDATA["))
            {
                if (! skipPast ("]]>"))
                    return Reading::malformed;

                continue;
            }

            // Elements below the first level are read with a null target: their syntax is checked
            // and nothing is kept. In <a><b><c/></b></a>, b becomes a child of a, and c is
            // dropped. The pointer into children is used only until the next emplace_back, which
            // could move the elements.
            StateElement* child = nullptr;

            if (depth == 1)
                child = &root.children.emplace_back();

            result = readStartTag (child);

            if (result != Reading::read)
                return result;

            // Only an element with content raises depth; <b/> leaves it unchanged, as no end tag
            // will follow to lower it.
            if (open && ++depth > StateElement::maxDepth)
                return Reading::unusual;
        }

        return Reading::read;
    }

private:
    bool startsWith (const char* text) const noexcept
    {
        // The remaining size is compared first, so memcmp does not read past the end of the text.
        const auto length = std::strlen (text);
        return static_cast<size_t> (end - p) >= length && std::memcmp (p, text, length) == 0;
    }

    // Past the next `text`; false when there is none.
    bool skipPast (const char* text) noexcept
    {
        const auto length = std::strlen (text);
        // The search takes byte counts, so it stops at end and needs no terminating zero.
        const auto* found = static_cast<const char*> (memmem (p, static_cast<size_t> (end - p), text, length));

        if (found == nullptr)
            return false;

        p = found + length;
        return true;
    }

    // Blanks, tabs, line ends, comments and processing instructions, as the
    // framework's reader passes them over; false at the end of the text.
    bool skipSpace() noexcept
    {
        for (;;)
        {
            while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
                ++p;

            if (p >= end)
                return false;

            if (startsWith ("<!--"))
            {
                // The opening is passed before the search, or the dashes of "<!-->" would count as
                // the comment's end too.
                p += 4;

                if (! skipPast ("-->"))
                    return false;

                continue;
            }

            if (startsWith ("<?"))
            {
                p += 2;

                if (! skipPast ("?>"))
                    return false;

                continue;
            }

            // True also promises that p is before end, so callers may read *p straight away.
            return true;
        }
    }

    // Advances by whole code points. With no name character at p it returns false and leaves p in
    // place; a null name passes over the text without making a string.
    bool readName (juce::String* name) noexcept
    {
        const auto* const start = p;

        while (p < end)
        {
            int length = 1;

            if (! isNameCharacter (decode (p, length)))
                break;

            p += length;
        }

        if (p == start)
            return false;

        if (name != nullptr)
            *name = juce::String::fromUTF8 (start, static_cast<int> (p - start));

        return true;
    }

    // A character reference or one of the five named ones, after its '&';
    // its character is written at out, which moves past it, unless out is
    // null.
    Reading readEntity (char*& out)
    {
        if (p < end && *p == '#')
        {
            ++p;
            const auto hex = p < end && (*p == 'x' || *p == 'X');
            // These limits keep code far inside 64 bits: at most 16^8 - 1 in hexadecimal, 10^12 -
            // 1 in decimal. Leading zeros count as digits.
            const auto maxDigits = hex ? 8 : 12;
            p += hex ? 1 : 0;

            std::int64_t code = 0;
            int digits = 0;

            for (; p < end && *p != ';'; ++p, ++digits)
            {
                const auto digit = hex ? juce::CharacterFunctions::getHexDigitValue (static_cast<juce::juce_wchar> (*p))
                                       : (*p >= '0' && *p <= '9' ? *p - '0' : -1);

                if (digit < 0 || digits >= maxDigits)
                    return Reading::unusual;

                // For &#x41; code goes 4, then 4 * 16 + 1 = 65.
                code = code * (hex ? 16 : 10) + digit;
            }

            // Refuses a missing semicolon, no digits, zero, values above the Unicode range and the
            // surrogates, none of which can be written as a valid character.
            if (p >= end || digits == 0 || code <= 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
                return Reading::unusual;

            ++p;

            // Never longer than the reference it stands for.
            if (out != nullptr)
            {
                // For example, &#xe9; takes six bytes in the text and two in UTF-8, so writing in
                // place of the reference stays within the caller's room.
                juce::CharPointer_UTF8 writer (out);
                writer.write (static_cast<juce::juce_wchar> (code));
                out = writer.getAddress();
            }

            return Reading::read;
        }

        struct Named
        {
            const char* text;
            size_t length;
            char character;
        };

        // The lengths leave out the '&', which the caller has passed. The comparison is exact, so
        // &AMP; matches none and is unusual.
        for (const auto& named : { Named { "amp;", 4, '&' }, Named { "quot;", 5, '"' }, Named { "apos;", 5, '\'' },
                                   Named { "lt;", 3, '<' }, Named { "gt;", 3, '>' } })
        {
            if (static_cast<size_t> (end - p) >= named.length && std::memcmp (p, named.text, named.length) == 0)
            {
                p += named.length;

                if (out != nullptr)
                    *out++ = named.character;

                return Reading::read;
            }
        }

        return Reading::unusual;
    }

    // Starts at the opening quote and leaves p just after the matching one; the other kind of
    // quote is ordinary text in between. With a null value the references are still checked, but
    // nothing is stored.
    Reading readQuoted (juce::String* value)
    {
        const auto quote = *p++;
        const auto* const close = static_cast<const char*> (std::memchr (p, quote, static_cast<size_t> (end - p)));

        if (close == nullptr)
            return Reading::malformed;

        // A value without references is taken as it stands; one with them
        // is made in room for the whole text between the quotes, which the
        // references only shorten.
        const auto* const firstReference = static_cast<const char*> (std::memchr (p, '&', static_cast<size_t> (close - p)));

        if (firstReference == nullptr)
        {
            if (value != nullptr)
                *value = juce::String::fromUTF8 (p, static_cast<int> (close - p));

            p = close + 1;
            return Reading::read;
        }

        std::string bytes;
        char* out = nullptr;

        if (value != nullptr)
        {
            bytes.resize (static_cast<size_t> (close - p));
            out = bytes.data();
        }

        // Each turn copies the text up to the next reference, then the character it stands for.
        // For a&#10;b the room is seven bytes; "a", a line feed and "b" fill three of them.
        for (;;)
        {
            const auto* run = p;
            const auto* const reference = static_cast<const char*> (std::memchr (p, '&', static_cast<size_t> (close - p)));
            p = reference != nullptr ? reference : close;

            if (out != nullptr)
            {
                std::memcpy (out, run, static_cast<size_t> (p - run));
                out += p - run;
            }

            if (p == close)
                break;

            ++p;
            const auto entity = readEntity (out);

            if (entity != Reading::read)
                return entity;

            // A reference may not run past the closing quote.
            if (p > close)
                return Reading::unusual;
        }

        p = close + 1;

        // out marks the end of what was written; the unused room behind it must not enter the
        // string.
        if (value != nullptr)
            *value = juce::String::fromUTF8 (bytes.data(), static_cast<int> (out - bytes.data()));

        return Reading::read;
    }

    // A start tag at '<', its name and attributes kept in element unless that
    // is null; open tells whether content follows.
    Reading readStartTag (StateElement* element)
    {
        ++p;

        if (! readName (element != nullptr ? &element->name : nullptr))
            return Reading::unusual;

        // Each turn reads one attribute, until the tag closes.
        for (;;)
        {
            if (! skipSpace())
                return Reading::unusual;

            // Tested before a name is read, since '/' is no name character. A '/' not followed
            // directly by '>' therefore ends as unusual.
            if (startsWith ("/>"))
            {
                p += 2;
                open = false;
                return Reading::read;
            }

            if (*p == '>')
            {
                ++p;
                open = true;
                return Reading::read;
            }

            StateElement::Attribute attribute;

            if (! readName (element != nullptr ? &attribute.name : nullptr))
                return Reading::unusual;

            // Blanks may stand on both sides of the equals sign, as in a = "1".
            if (! skipSpace() || *p != '=')
                return Reading::unusual;

            ++p;

            if (! skipSpace() || (*p != '"' && *p != '\''))
                return Reading::unusual;

            const auto result = readQuoted (element != nullptr ? &attribute.value : nullptr);

            if (result != Reading::read)
                return result;

            // Order and repeated names are kept; findAttribute then answers with the first. The
            // attribute is made anew each turn, so it can be moved out.
            if (element != nullptr)
                element->attributes.push_back (std::move (attribute));
        }
    }

    // Text between elements, which the state does not use.
    Reading skipText()
    {
        for (;;)
        {
            const auto* found = p;

            // References must be stopped at even though the text is dropped: an entity not known
            // here makes the whole text unusual.
            while (found < end && *found != '<' && *found != '&')
                ++found;

            p = found;

            if (p >= end)
                return Reading::malformed;

            if (*p == '<')
            {
                // Any other '<' is left unread for readDocument, which tells end tags, CDATA and
                // start tags apart.
                if (! startsWith ("<!--"))
                    return Reading::read;

                p += 4;

                if (! skipPast ("-->"))
                    return Reading::malformed;

                continue;
            }

            ++p;
            // readEntity takes its output pointer by reference, so a null variable is needed to
            // have the reference checked and not written.
            char* skipped = nullptr;
            const auto entity = readEntity (skipped);

            if (entity != Reading::read)
                return entity;
        }
    }

    const char* p;
    const char* const end;
    // Describes only the start tag read last, so it must be looked at before the next one is read.
    bool open = false;
};
} // namespace

//==============================================================================
const juce::String* StateElement::findAttribute (const juce::String& attributeName) const
{
    // The pointer returned leads into attributes and holds only until that list changes.
    for (const auto& attribute : attributes)
        if (attribute.name == attributeName)
            return &attribute.value;

    return nullptr;
}

juce::String StateElement::numberText (double value)
{
    return juce::var (value).toString();
}

// Appends to one shared buffer and calls itself for the children. An element a whose attribute x
// is 1<2 comes out as <a x="1&lt;2"/>.
void StateElement::writeTo (std::string& out) const
{
    out += '<';
    // Names are written as they stand, unlike values, so they must already be valid XML names.
    out += name.toStdString();

    for (const auto& attribute : attributes)
    {
        out += ' ';
        out.append (attribute.name.toRawUTF8(), attribute.name.getNumBytesAsUTF8());
        out += "=\"";
        appendEscaped (out, attribute.value);
        out += '"';
    }

    if (children.empty())
    {
        out += "/>";
        return;
    }

    out += '>';

    for (const auto& child : children)
        child.writeTo (out);

    out += "</";
    out += name.toStdString();
    out += '>';
}

std::string StateElement::toText() const
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
    writeTo (text);
    return text;
}

StateElement::Reading StateElement::read (const char* text, size_t size, StateElement& element)
{
    // Clears what a reused element held. After any result but read, it may contain the part read
    // so far.
    element = StateElement();
    return Reader (text, size).readDocument (element);
}

std::optional<StateElement> StateElement::fromXml (const juce::XmlElement& xml)
{
    // The framework's element finds an attribute by its index through a
    // list: a copy gives up its first attribute each time instead.
    const auto convert = [] (const juce::XmlElement& from)
    {
        StateElement element (from.getTagName());
        juce::XmlElement copy (from);
        // Taken before the loop, because the copy's own count falls with each removal.
        const auto count = copy.getNumAttributes();
        element.attributes.reserve (static_cast<size_t> (count));

        for (int i = 0; i < count; ++i)
        {
            // Held by value: the attribute that owns the name is about to be removed.
            const auto name = copy.getAttributeName (0);
            element.attributes.push_back ({ name, copy.getAttributeValue (0) });
            copy.removeAttribute (name);
        }

        return element;
    };

    auto element = convert (xml);

    // Only direct children are converted, without their own children, which matches what Reader
    // keeps.
    for (const auto* child : xml.getChildIterator())
        if (! child->isTextElement())
            element.children.push_back (convert (*child));

    return element;
}

std::optional<StateElement> StateElement::parse (const char* text, size_t size, juce::String& problem)
{
    StateElement element;
    const auto reading = read (text, size, element);

    if (reading == Reading::read)
        return element;

    // Set before the fallback, so it also stands when the framework's parser finds no element. On
    // success above, problem is left untouched.
    problem = "it is not XML";

    if (reading == Reading::malformed)
        return std::nullopt;

    const auto xml = juce::String::fromUTF8 (text, static_cast<int> (size));

    // Must come before parseXML, whose recursion grows with the nesting.
    if (BoundedFile::nestsXmlTooDeeply (xml))
    {
        problem = "it nests more than " + juce::String (BoundedFile::maxXmlDepth) + " elements deep";
        return std::nullopt;
    }

    const auto parsed = juce::parseXML (xml);
    return parsed != nullptr ? fromXml (*parsed) : std::nullopt;
}

// For callers that need no reason for a failure: the problem text is dropped.
std::optional<StateElement> StateElement::parse (const juce::String& text)
{
    juce::String problem;
    return parse (text.toRawUTF8(), text.getNumBytesAsUTF8(), problem);
}
