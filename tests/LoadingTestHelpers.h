#pragma once

// Helpers for the document-loading tests: scratch documents, processors built
// without loading, and a compact description of the widget tree.

#include <gtest/gtest.h>

#include "BoundedFile.h"
#include "TestSupport.h"
#include "ProcessorInspection.h"
#include "VorristPluginProcessor.h"
#include "WidgetData.h"

#include <memory>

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

// A processor for the document that has loaded nothing yet. The document
// may be a link to a device or a FIFO: it is read as the plug-in reads it.
inline std::unique_ptr<VorristPluginProcessor> makeProcessor (const juce::File& document)
{
    juce::String reason;
    const auto text = BoundedFile::readText (document, BoundedFile::textCap, reason).value_or (juce::String());
    return std::make_unique<VorristPluginProcessor> (document, VorristPluginProcessor::getBusesForDocument (text));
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

// A processor that has loaded (first load, host parameters made) a document
// of these widget lines and instrument, written into the folder.
inline std::unique_ptr<VorristPluginProcessor> loadWidgets (const ScratchFolder& folder, const juce::String& widgetLines,
                                                            const juce::String& instrument = "instr 1\nendin")
{
    const auto document = folder.write ("Widgets.csd", makeDocument (widgetLines, instrument));
    auto processor = makeProcessor (document);
    processor->createCsound (document, true);
    return processor;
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
