#pragma once

// Compares the properties a per-type default function writes with an
// independent transcription in tests/fixtures/defaults/<name>.txt.
//
// Fixture format, one property per line, fields separated by one tab:
//     name <TAB> kind <TAB> value
// kinds: int, double (the exact decimal), float (a single-precision value
// widened to double: the value is read as a float first), string (the rest
// of the line, may be empty), bool (true/false), void (no value field), array
// (a JSON array: strings are string elements, whole numbers int elements,
// {"d": "0.01"} a double element and {"f": "0.01"} a widened float element).
// "{line}" in a string or string element stands for the line number.
// Blank lines and lines starting with '#' are ignored.

#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace TypeDefaultsFixture
{
struct Expected
{
    juce::String name;
    juce::var value;
};

inline juce::var widenedFloat (const juce::String& text) { return static_cast<double> (static_cast<float> (std::stod (text.toStdString()))); }

inline juce::var arrayElement (const nlohmann::json& element, int lineNumber)
{
    if (element.is_string())
        return juce::String (element.get<std::string>()).replace ("{line}", juce::String (lineNumber));
    if (element.is_number_integer())
        return element.get<int>();
    if (element.is_object() && element.contains ("d"))
        return std::stod (element["d"].get<std::string>());
    if (element.is_object() && element.contains ("f"))
        return widenedFloat (element["f"].get<std::string>());

    ADD_FAILURE() << "unknown array element in fixture: " << element.dump();
    return {};
}

inline std::vector<Expected> load (const juce::String& fixtureName, int lineNumber)
{
    const juce::File file (juce::String (VORRIST_TEST_FIXTURES) + "/defaults/" + fixtureName + ".txt");
    std::vector<Expected> result;

    if (! file.existsAsFile())
    {
        ADD_FAILURE() << "missing fixture " << file.getFullPathName();
        return result;
    }

    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());

    for (const auto& line : lines)
    {
        if (line.trim().isEmpty() || line.startsWithChar ('#'))
            continue;

        const auto name = line.upToFirstOccurrenceOf ("\t", false, false);
        const auto rest = line.fromFirstOccurrenceOf ("\t", false, false);
        const auto kind = rest.upToFirstOccurrenceOf ("\t", false, false);
        const auto text = rest.fromFirstOccurrenceOf ("\t", false, false);

        juce::var value;

        if (kind == "int")
            value = text.replace ("{line}", juce::String (lineNumber)).getIntValue();
        else if (kind == "double")
            value = std::stod (text.toStdString());
        else if (kind == "float")
            value = widenedFloat (text);
        else if (kind == "string")
            value = text.replace ("{line}", juce::String (lineNumber));
        else if (kind == "bool")
            value = (text == "true");
        else if (kind == "array")
        {
            juce::Array<juce::var> elements;
            for (const auto& element : nlohmann::json::parse (text.toStdString()))
                elements.add (arrayElement (element, lineNumber));
            value = elements;
        }
        else if (kind != "void")
            ADD_FAILURE() << "unknown kind '" << kind << "' in " << fixtureName << ": " << line;

        result.push_back ({ name, value });
    }

    return result;
}

inline std::string kindOf (const juce::var& v)
{
    if (v.isVoid()) return "void";
    if (v.isInt()) return "int";
    if (v.isInt64()) return "int64";
    if (v.isDouble()) return "double";
    if (v.isBool()) return "bool";
    if (v.isString()) return "string";
    if (v.isArray()) return "array";
    return "other";
}

inline bool sameKindAndValue (const juce::var& a, const juce::var& b)
{
    if (kindOf (a) != kindOf (b))
        return false;

    if (const auto* arrayA = a.getArray())
    {
        const auto* arrayB = b.getArray();
        if (arrayA->size() != arrayB->size())
            return false;
        for (int i = 0; i < arrayA->size(); ++i)
            if (! sameKindAndValue (arrayA->getReference (i), arrayB->getReference (i)))
                return false;
        return true;
    }

    return a.isVoid() || a.equalsWithSameType (b);
}

inline std::string describe (const juce::var& v)
{
    if (const auto* array = v.getArray())
    {
        std::string text = "[";
        for (const auto& e : *array)
            text += describe (e) + " ";
        return text + "]";
    }
    return kindOf (v) + ":" + juce::String (v.toString()).toStdString()
           + (v.isDouble() ? " (" + juce::String (static_cast<double> (v), 17).toStdString() + ")" : "");
}

// Expects `tree` to hold exactly the fixture's properties, in order, with
// their kinds and exact values.
inline void expectTreeMatches (const juce::ValueTree& tree, const juce::String& fixtureName, int lineNumber)
{
    const auto expected = load (fixtureName, lineNumber);
    SCOPED_TRACE (fixtureName.toStdString() + " at line number " + std::to_string (lineNumber));

    EXPECT_EQ (tree.getNumProperties(), static_cast<int> (expected.size()));

    for (int i = 0; i < juce::jmin (tree.getNumProperties(), static_cast<int> (expected.size())); ++i)
    {
        const auto& e = expected[(size_t) i];
        const auto actualName = tree.getPropertyName (i).toString();
        EXPECT_EQ (actualName, e.name) << "property #" << i;

        if (actualName == e.name)
        {
            const auto& actual = tree.getProperty (tree.getPropertyName (i));
            EXPECT_TRUE (sameKindAndValue (actual, e.value))
                << e.name << ": expected " << describe (e.value) << ", got " << describe (actual);
        }
    }
}

// Same property names in the same order, each with the same kind and value.
inline void expectIdenticalTrees (const juce::ValueTree& actual, const juce::ValueTree& expected)
{
    ASSERT_EQ (actual.getNumProperties(), expected.getNumProperties());

    for (int i = 0; i < expected.getNumProperties(); ++i)
    {
        const auto name = expected.getPropertyName (i);
        EXPECT_EQ (actual.getPropertyName (i), name) << "property #" << i;
        EXPECT_TRUE (sameKindAndValue (actual.getProperty (name), expected.getProperty (name)))
            << name.toString() << ": " << describe (actual.getProperty (name)) << " vs " << describe (expected.getProperty (name));
    }
}
} // namespace TypeDefaultsFixture
