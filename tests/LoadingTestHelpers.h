#pragma once

// Helpers for the document-loading tests of the processor: processors built
// without loading, and the document helpers.

#include "DocumentTestHelpers.h"

#include "BoundedFile.h"
#include "ProcessorInspection.h"
#include "VorristPluginProcessor.h"

#include <memory>
#include <stdexcept>

namespace LoadingTest
{
// A processor for the document that has loaded nothing yet. The document
// may be a link to a device or a FIFO: it is read as the plug-in reads it.
inline std::unique_ptr<VorristPluginProcessor> makeProcessor (const juce::File& document)
{
    juce::String reason;
    const auto text = BoundedFile::readText (document, BoundedFile::textCap, reason).value_or (juce::String());
    return std::make_unique<VorristPluginProcessor> (document, VorristPluginProcessor::getBusesForDocument (text));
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
// The host parameter of that id; throws when there is none.
inline HostParameter& hostParameter (VorristPluginProcessor& processor, const juce::String& parameterId)
{
    auto* wrapper = processor.findVorristParameter (parameterId);

    if (wrapper == nullptr)
        throw std::runtime_error ("no host parameter " + parameterId.toStdString());

    return *wrapper->hostParameter;
}

} // namespace LoadingTest
