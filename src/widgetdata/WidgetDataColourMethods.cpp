/*
 * Turns colour arguments written as comma-separated text into ARGB hex text and stores that in
 * widget properties. The handlers join an item's arguments with commas; getColourFromText parses
 * them and getColourText formats the result. setColourByNumber picks one property by item name and
 * widget type, while setColourArrays changes one element of a colour list.
 */
#include "WidgetData.h"

#include "LineParsing.h"

namespace ids = VorristIdentifierIds;

juce::Colour WidgetData::getColourFromText (const juce::String& text)
{
    using LineParsing::asInteger;

    juce::StringArray tokens;
    tokens.addTokens (text, ",", "");

    // The cast keeps the low eight bits, so a component of 300 becomes 44 instead of being clamped
    // to 255.
    const auto component = [&tokens] (int index) { return static_cast<juce::uint8> (asInteger (tokens[index])); };

    switch (tokens.size())
    {
        case 0:
        case 1:
        {
            const auto token = tokens[0].trim();

            if (token == "0")
                return juce::Colours::white;

            // A lone number from 1 to 255 is a grey: 128 gives red, green and blue 128. Anything
            // else is looked up as a colour name, with white for an unknown one.
            if (const auto grey = asInteger (token); grey >= 1 && grey <= 255)
                return juce::Colour (static_cast<juce::uint8> (grey), static_cast<juce::uint8> (grey), static_cast<juce::uint8> (grey));

            return juce::Colours::findColourForName (token, juce::Colours::white);
        }

        case 3:
            return juce::Colour (component (0), component (1), component (2));

        case 4:
            return juce::Colour (component (0), component (1), component (2), component (3));

        // Two tokens, or five and more, give fully transparent black.
        default:
            return juce::Colour (static_cast<juce::uint32> (0));
    }
}

juce::String WidgetData::getColourText (juce::Colour colour)
{
    // Leading zeros are not written: the transparent value 0 becomes "0", which is also the filler
    // setColourArrays uses.
    return juce::String::toHexString (colour.getARGB());
}

// For a two-state widget the bare "colour" and "colour:1" mean the on colour and "colour:0" the
// off colour; for other types all three write the same property. A name outside this list, such as
// "colour:2", leaves the tree unchanged.
void WidgetData::setColourByNumber (const juce::String& colourText, juce::ValueTree tree, const juce::String& identifierName)
{
    const auto isTwoState = LineParsing::isTwoStateType (getProperty (tree, ids::type).toString());

    const juce::Identifier* property = nullptr;

    if (identifierName == "colour:0" || identifierName == "colours(")
        property = &ids::colour;
    else if (identifierName == "colour:1" || identifierName == "colour")
        property = isTwoState ? &ids::oncolour : &ids::colour;
    else if (identifierName == "fontColour" || identifierName == "fontColour:0")
        property = &ids::fontcolour;
    else if (identifierName == "fontColour:1")
        property = &ids::onfontcolour;

    if (property != nullptr)
        setProperty (tree, *property, getColourText (getColourFromText (colourText)));
}

void WidgetData::setColourArrays (juce::StringArray arguments, juce::ValueTree tree, const juce::String& identifierName, bool isTableColour)
{
    const auto& property = isTableColour ? ids::tablecolour : ids::metercolour;
    const auto colon = identifierName.indexOfChar (':');
    auto index = colon < 0 ? 0 : LineParsing::asInteger (identifierName.substring (colon + 1));

    if (index < 0)
    {
        LineParsing::logMessage ("Colour list element " + juce::String (index) + " does not exist; " + identifierName
                                        + " is ignored.");
        return;
    }

    if (index > maxColourListIndex)
    {
        LineParsing::logMessage (identifierName + " is beyond the last colour list element; element "
                                        + juce::String (maxColourListIndex) + " is set instead.");
        index = maxColourListIndex;
    }

    // A single colour counts as a list of one.
    auto colours = LineParsing::asList (getProperty (tree, property));

    // With one stored colour and index 2, two fillers bring the list to three elements, and the
    // second filler is then overwritten.
    while (colours.size() <= index)
        colours.add ("0");

    colours.set (index, getColourText (getColourFromText (arguments.joinIntoString (","))));
    setProperty (tree, property, juce::var (colours));
}

namespace LineParsing
{
// Matching by part of the name takes in filebutton and optionbutton as well as button.
bool isTwoStateType (const juce::String& type)
{
    return type.contains ("checkbox") || type.contains ("button");
}

void handleColourBlock (const Item& item)
{
    WidgetData::setColourByNumber (item.arguments.joinIntoString (","), item.tree, item.itemName);
}

void handleNamedColour (const Item& item)
{
    const auto colour = WidgetData::getColourFromText (item.arguments.joinIntoString (","));
    WidgetData::setProperty (item.tree, juce::Identifier (item.itemName), WidgetData::getColourText (colour));
}

void handleTableColours (const Item& item)
{
    WidgetData::setColourArrays (item.arguments, item.tree, item.itemName, true);
}

void handleMeterColours (const Item& item)
{
    WidgetData::setColourArrays (item.arguments, item.tree, item.itemName, false);
}
} // namespace LineParsing
