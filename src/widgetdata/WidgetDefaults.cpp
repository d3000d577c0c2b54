/*
 * Turns a table of writes into properties of one widget tree. Each value is worked out just before
 * it is stored, so a copying write sees what earlier writes of the same set left there. A
 * ValueTree is a handle to shared data, so the caller's tree changes although it is passed by
 * value.
 */
#include "WidgetDefaults.h"

namespace WidgetDefaults
{
namespace
{
juce::String textOf (const juce::ValueTree& tree, const juce::Identifier& name)
{
    return WidgetData::getProperty (tree, name).toString();
}

juce::var valueOf (const Write& write, const juce::ValueTree& tree, int lineNumber, const juce::String& typeWord)
{
    const auto number = [lineNumber] { return juce::String (lineNumber); };

    using Kind = Write::Kind;

    switch (write.kind)
    {
        case Kind::constant:
            return write.value;

        case Kind::lineNumber:
            return lineNumber;

        case Kind::typeWord:
            return typeWord;

        case Kind::numbered:
            return write.value.toString() + number();

        case Kind::numberedList:
        {
            juce::var numberedTexts;

            // getArray gives null for a var without an array, so a numberedList write must carry
            // one.
            for (const auto& prefix : *write.value.getArray())
                numberedTexts.append (prefix.toString() + number());

            return numberedTexts;
        }

        case Kind::copy:
            return textOf (tree, write.source);

        case Kind::numberedCopy:
            return textOf (tree, write.source) + number();

        case Kind::tenthOf:
        {
            // Narrowed before multiplying to round in single precision: 3 gives about
            // 0.3000000119, not 0.3.
            const auto source = static_cast<float> (static_cast<double> (WidgetData::getProperty (tree, write.source)));
            return widened (source * 0.1f);
        }
    }

    return {};
}
} // namespace

void apply (const DefaultSet& set, juce::ValueTree tree, int lineNumber, const juce::String& typeWord)
{
    for (const auto& write : set)
        WidgetData::setProperty (tree, write.property, valueOf (write, tree, lineNumber, typeWord));
}
} // namespace WidgetDefaults
