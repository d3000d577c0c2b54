#pragma once

#include "BoundedFile.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <vector>

// The plug-in state's element: its name, its attributes in order, and the
// elements directly inside it with their attributes. Written as the
// framework's XML writer writes an element on a single line, byte for byte,
// and read back in time linear in the text's size whatever its values hold:
// the framework's reader takes quadratic time over many character
// references (every line break of a text is one), and its element walks
// attributes by index through a list, so a state of many controls took
// minutes either way.
class StateElement
{
public:
    struct Attribute
    {
        juce::String name;
        juce::String value;
    };

    StateElement() = default;
    explicit StateElement (juce::String elementName) : name (std::move (elementName)) {}

    juce::String name;
    std::vector<Attribute> attributes;
    std::vector<StateElement> children;

    // The value of the first attribute of that name, or null.
    const juce::String* findAttribute (const juce::String& attributeName) const;

    // The XML text: the declaration, one blank and the element on one line,
    // every character of a value that is not plain ASCII written as the
    // framework writes it (&amp; &quot; &lt; &gt; and numeric references).
    std::string toText() const;

    // A double as the framework writes a double-valued attribute.
    static juce::String numberText (double value);

    //==========================================================================
    enum class Reading
    {
        read,      // the element is read
        malformed, // no reader takes the text as XML
        unusual    // well formed or not, it is not in the form read here: see parse
    };

    // Reads the outermost element of an XML text (valid UTF-8, no 0 byte)
    // as the framework's reader reads it, for texts in the form the
    // framework's writer gives (with comments, processing instructions,
    // text and CDATA passed over), without recursion. Anything else (a
    // document type, entities it defines, a value without quotes ...) is
    // unusual: the framework's reader is the one to ask.
    static Reading read (const char* text, size_t size, StateElement& element);

    // Reading is unusual too where elements nest more than maxDepth deep.

    // The same element of the framework's.
    static std::optional<StateElement> fromXml (const juce::XmlElement& element);

    // The outermost element of an XML text (valid UTF-8, no 0 byte) as the
    // framework's reader reads it: read here, or, when the text is unusual,
    // by that reader. Nothing when it is not XML, or when its elements nest
    // more than maxDepth deep (the framework's reader recurses once per
    // level); problem then says which.
    static std::optional<StateElement> parse (const char* text, size_t size, juce::String& problem);
    static std::optional<StateElement> parse (const juce::String& text);

    static constexpr int maxDepth = BoundedFile::maxXmlDepth;

private:
    void writeTo (std::string& out) const;
};
