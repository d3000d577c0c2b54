// The state element's writer and reader against the framework's: the same
// bytes written, the same element read, and the plug-in's own texts read
// without the framework's reader (which takes quadratic time over character
// references).

#include "StateElement.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The element the framework's reader gives, in the state's terms (its
// attributes walked by index: small texts only); text children are left
// out, as the state reads none.
std::optional<StateElement> readByFramework (const juce::String& text)
{
    // parseXML gives null for a text it can't parse; that becomes nullopt here and "(none)" in
    // describe, so two readers that both refuse a text compare equal.
    const auto xml = juce::parseXML (text);

    if (xml == nullptr)
        return std::nullopt;

    // Takes the name and the attributes in their order but no children, so the result is one level
    // deep: in an S that holds a C that holds a D, C is kept and D is dropped.
    const auto convert = [] (const juce::XmlElement& from)
    {
        StateElement element (from.getTagName());

        for (int i = 0; i < from.getNumAttributes(); ++i)
            element.attributes.push_back ({ from.getAttributeName (i), from.getAttributeValue (i) });

        return element;
    };

    auto element = convert (*xml);

    for (const auto* child : xml->getChildIterator())
        if (! child->isTextElement())
            element.children.push_back (convert (*child));

    return element;
}

// Every character of the names and values shown, so that a difference in
// any of them is seen.
juce::String describe (const std::optional<StateElement>& element)
{
    if (! element.has_value())
        return "(none)";

    const auto escaped = [] (const juce::String& text)
    {
        juce::String shown;

        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            shown << (*p >= 32 && *p < 127 ? juce::String::charToString (*p) : "\\u" + juce::String::toHexString (static_cast<int> (*p)));

        return shown;
    };

    juce::String text = "<" + escaped (element->name);

    // Attributes are shown in their stored order, repeated names included, so a changed order or a
    // lost duplicate makes the texts differ.
    for (const auto& attribute : element->attributes)
        text << " " << escaped (attribute.name) << "=[" << escaped (attribute.value) << "]";

    for (const auto& child : element->children)
        text << " " << describe (child);

    return text + ">";
}

// Every character from 1 to 127, and some beyond.
juce::String everyCharacter()
{
    juce::String text;

    // Starts at 1 because a zero character would end the juce::String.
    for (juce::juce_wchar c = 1; c < 128; ++c)
        text += juce::String::charToString (c);

    // The added characters take two, three, four and three bytes in UTF-8, so every length of
    // multi-byte sequence passes through the writer and the reader.
    return text + juce::String::fromUTF8 ("\xc3\xa9\xe2\x82\xac\xf0\x9d\x84\x9e \xe4\xb8\xad");
}
} // namespace

TEST (StateElement, WritesTheFrameworksBytesAndReadsThemBackHere)
{
    // The attribute cases index this array, so no Case may ask for more attributes than the six
    // values here.
    const juce::String values[] = {
        everyCharacter(),
        "",
        "0.5",
        "line\nbreak\r\nand\ttab \"quoted\" <tag> & 'apostrophe'",
        juce::String::repeatedString ("\n", 10000),
        R"({"a":"<b> \"c\" & d","n":[1,2]})",
    };

    struct Case
    {
        const char* what;
        int attributes;
        bool withChildren;
    };

    for (const auto& c : { Case { "no attributes", 0, false }, Case { "attributes", 6, false },
                           Case { "children only", 0, true }, Case { "attributes and children", 6, true } })
    {
        juce::XmlElement framework ("VORRIST_PRESETS");
        StateElement element ("VORRIST_PRESETS");

        // Both sides get the same names, a0 to a5, in the same order, because the written texts
        // are compared character by character.
        for (int i = 0; i < c.attributes; ++i)
        {
            const auto name = "a" + juce::String (i);
            framework.setAttribute (name, values[i]);
            element.attributes.push_back ({ name, values[i] });
        }

        if (c.withChildren)
        {
            for (const auto& value : values)
            {
                auto* child = framework.createNewChildElement ("CHANNEL");
                child->setAttribute ("name", "my gain");
                child->setAttribute ("value", value);
                // The reference holds only until the next emplace_back, which may move the
                // children, so both attributes are added before the loop goes round.
                auto& own = element.children.emplace_back ("CHANNEL");
                own.attributes.push_back ({ "name", "my gain" });
                own.attributes.push_back ({ "value", value });
            }
        }

        const auto text = element.toText();
        EXPECT_EQ (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())),
                   framework.toString (juce::XmlElement::TextFormat().singleLine()))
            << c.what;

        StateElement read;
        // The round trip is checked against the element built above. A slip shared by writer and
        // reader would pass here and show only in the comparison with the framework's text.
        EXPECT_EQ (StateElement::read (text.data(), text.size(), read), StateElement::Reading::read) << c.what;
        EXPECT_EQ (describe (read), describe (element)) << c.what;
    }

    // A double as the framework writes a double-valued attribute.
    for (const auto number : { 0.0, 0.5, 2.0, static_cast<double> (0.7f), -3.25, 1.0e-7, 123456789.0, 1.0e300 })
    {
        // setAttribute formats the double and getStringAttribute returns that text, so numberText
        // must match it digit for digit. The double made from 0.7f is about 0.699999988, not 0.7,
        // and so tests a long fraction.
        juce::XmlElement framework ("S");
        framework.setAttribute ("n", number);
        EXPECT_EQ (StateElement::numberText (number), framework.getStringAttribute ("n")) << number;
    }
}

TEST (StateElement, ReadsEveryTextAsTheFrameworksReaderDoes)
{
    struct Case
    {
        const char* text;
        bool readHere; // false: by the framework's reader
    };

    // Character references may mark hex with x or X, and decimal ones may have leading zeros: 65,
    // x42 and X43 read as A, B and C, and 0128512 is taken as 128512.
    const Case cases[] = {
        { R"(<?xml version="1.0" encoding="UTF-8"?> <S a="1" b="x&#10;y&#13;&#9;z"/>)", true },
        { "<!-- c --><?pi x?>\n<S <!-- between --> a = '1' b\t=\n\"2\" c='\"' d=\"'\"/>", true },
        { "<S a=\"1\">text &amp; more<![CDATA[<x>]]><CHANNEL name=\"n\" value=\"v\"/><!--c--><CHANNEL name=\"m\"><deep "
          "x=\"1\"><deeper/></deep></CHANNEL>tail <?pi?></S>",
          true },
        { R"(<S a="1" a="2" b="&lt;&gt;&quot;&apos;&amp;"/>)", true },
        { R"(<S a="1"/> junk after it <more)", true },
        { R"(<S a="&#65;&#x42;&#X43;&#0128512;&#xe9;"/>)", true },
        { R"(<S a="1"><C x="1"></WRONG></S>)", true },
        { "<S a=\"x\ny<z>\"/>", true },
        { "\n\n  <S/>", true },
        // Forms the framework's reader decides on.
        { R"(<S a="&AMP;&Quot;"/>)", false },
        { R"(<!DOCTYPE S [<!ENTITY e "ee">]><S a="&e;" b="2"/>)", false },
        { R"(<S a=1 b="2"/>)", false },
        { R"(<S a="&#x110000;" b="&#0;" c="&#12a;" d="&#;"/>)", false },
        { "<S\va=\"1\"/>", false },
        { R"(<S a="1"/)", false },
        { R"(<S a>)", false },
        { R"(<S a="1")", false },
        { R"(< S a="1"/>)", false },
        { R"(<S a="1"><C></S)", false },
        { "", false },
        { "   ", false },
        { "just text", false },
        // Texts no reader takes.
        { R"(<S a="1)", false },
        { R"(<S a="1"><C/>)", false },
        { R"(<S a="1"><![CDATA[never closed</S>)", false },
    };

    for (const auto& c : cases)
    {
        const juce::String text = juce::String::fromUTF8 (c.text);
        StateElement element;
        const auto reading = StateElement::read (text.toRawUTF8(), text.getNumBytesAsUTF8(), element);

        // parse is held to the framework's result in every case, whichever reader handled the
        // text; read is called separately above to learn which way was taken.
        EXPECT_EQ (describe (StateElement::parse (text)), describe (readByFramework (text))) << c.text;
        EXPECT_EQ (reading == StateElement::Reading::read, c.readHere) << c.text;

        // Checked in one direction only: malformed has to mean that the framework refuses the text
        // too, but a text left to the framework may still be refused by it.
        if (reading == StateElement::Reading::malformed)
        {
            EXPECT_EQ (juce::parseXML (text), nullptr) << c.text << ": only what no reader takes is malformed";
        }
    }
}
