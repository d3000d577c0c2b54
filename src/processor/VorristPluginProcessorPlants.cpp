#include "VorristPluginProcessor.h"

#include "VorristWidgetData.h"

// Placeholders until plant import is built: nothing is imported or inserted,
// but a form line that names import files is still reported, so the loader
// compiles the merged copy of the document as it will with plants.

bool VorristPluginProcessor::addImportFiles (juce::StringArray& lines)
{
    getMacros (lines);

    bool namesImports = false;

    for (const auto& line : lines)
    {
        auto copy = line;
        expandMacroText (copy);

        juce::ValueTree tree ("temp");
        VorristWidgetData::setWidgetState (tree, copy, 0);

        if (VorristWidgetData::getStringProp (tree, VorristIdentifierIds::type) != VorristWidgetTypes::form)
            continue;

        if (const auto* files = tree.getProperty (VorristIdentifierIds::importfiles).getArray(); files != nullptr && ! files->isEmpty())
            namesImports = true;
    }

    insertPlantCode (lines);
    return namesImports;
}

void VorristPluginProcessor::insertPlantCode (juce::StringArray&) {}

void VorristPluginProcessor::generateVorristCodeFromJS (PlantImportStruct&, const juce::String&) {}
