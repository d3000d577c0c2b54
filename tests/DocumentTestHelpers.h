#pragma once

// Helpers for the tests of loading a document, with or without a processor:
// scratch documents and plant files, and a compact description of the widget
// tree.

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "WidgetData.h"

namespace LoadingTest
{
using TestSupport::LogCapture;
using TestSupport::ScratchFolder;

// A document with the given widget section and a small orchestra.
inline juce::String makeDocument (const juce::String& widgetLines, const juce::String& instrument = "instr 1\nendin")
{
    return "<Vorrist>\n" + widgetLines + "\n</Vorrist>\n<CsoundSynthesizer>\n<CsOptions>\n-n -d\n</CsOptions>\n"
           "<CsInstruments>\nksmps = 32\nnchnls = 2\n0dbfs = 1\n" + instrument
           + "\n</CsInstruments>\n<CsScore>\ni 1 0 z\n</CsScore>\n</CsoundSynthesizer>\n";
}

// A plant file with the given name, namespace, widget lines and optional
// Csound code and script.
inline juce::String makePlant (const juce::String& name, const juce::String& plantNamespace, const juce::String& widgetLines,
                               const juce::String& csoundCode = {}, const juce::String& script = {})
{
    juce::String text = "<plant>\n<name>" + name + "</name>\n";

    if (plantNamespace.isNotEmpty())
        text << "<namespace>" << plantNamespace << "</namespace>\n";

    text << "<vorristcode>\n" << widgetLines << "\n</vorristcode>\n";

    if (csoundCode.isNotEmpty())
        text << "<csoundcode>\n" << csoundCode << "\n</csoundcode>\n";

    if (script.isNotEmpty())
        text << "<vorristcodescript>\n" << script << "\n</vorristcodescript>\n";

    return text + "</plant>\n";
}

inline juce::StringArray linesOf (const juce::File& document)
{
    juce::StringArray lines;
    lines.addLines (document.loadFileAsString());
    return lines;
}

// One child as "tree type|name|parent|isparent|lineNumber".
inline juce::String describeWidget (const juce::ValueTree& widget)
{
    namespace ids = VorristIdentifierIds;
    return widget.getType().toString() + "|" + widget.getProperty (ids::name).toString() + "|"
           + widget.getProperty (ids::parentcomponent).toString() + "|" + widget.getProperty (ids::isparent).toString()
           + "|" + widget.getProperty (ids::linenumber).toString();
}

inline juce::StringArray describeWidgets (const juce::ValueTree& root)
{
    juce::StringArray widgets;

    for (const auto& child : root)
        widgets.add (describeWidget (child));

    return widgets;
}

inline juce::StringArray namesOfChildren (const juce::ValueTree& root)
{
    juce::StringArray names;

    for (const auto& child : root)
        names.add (child.getProperty (VorristIdentifierIds::name).toString());

    return names;
}

inline juce::ValueTree findWidget (const juce::ValueTree& root, const juce::String& name)
{
    return WidgetData::getValueTreeForComponent (root, name, false);
}
} // namespace LoadingTest
