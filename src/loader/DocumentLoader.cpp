// A whole load: screen size, imports and plants, the widget section, and the
// merged text of a document that imports files.

#include "DocumentLoader.h"

#include "FileUtilities.h"
#include "WidgetData.h"

#include <string>
#include <unordered_set>

DocumentLoader::DocumentLoader (Log logTo) : log (std::move (logTo)) {}

void DocumentLoader::logMessage (const juce::String& message) const
{
    if (log)
        log (message);
    else
        juce::Logger::writeToLog (message);
}

juce::ValueTree DocumentLoader::readFormLine (const juce::String& line)
{
    if (! line.contains (VorristWidgetTypes::form))
        return {};

    juce::ValueTree tree ("temp");
    WidgetData::setWidgetState (tree, line, 0);

    if (WidgetData::getStringProp (tree, VorristIdentifierIds::type) != VorristWidgetTypes::form)
        return {};

    return tree;
}

DocumentLoader::Result DocumentLoader::load (const juce::File& documentToLoad, const juce::String& text)
{
    // What one load builds must not pile up over loads.
    document = documentToLoad;
    importedPlants.clear();
    lineNumberOffset = 0;

    juce::StringArray lines;
    lines.addLines (text);

    // The last form line gives the screen-size macros.
    for (const auto& line : lines)
    {
        if (line.contains ("</Vorrist>"))
            break;

        if (const auto tree = readFormLine (line); tree.isValid())
        {
            screenHeight = FileUtilities::truncateToInt (static_cast<double> (WidgetData::getProperty (tree, VorristIdentifierIds::height)));
            screenWidth = FileUtilities::truncateToInt (static_cast<double> (WidgetData::getProperty (tree, VorristIdentifierIds::width)));
        }
    }

    Result result;

    {
        // What the widget-line parser and the plant merger warn of: each
        // warning once, and no more than maxLineWarnings of them.
        std::unordered_set<std::string> seenWarnings;
        const WidgetData::ScopedLogSink sink ([&] (const juce::String& message)
                                              {
                                                  if (result.warnings.size() == maxLineWarnings)
                                                      ++result.furtherWarnings;
                                                  else if (seenWarnings.insert (message.toStdString()).second)
                                                      result.warnings.add (message);
                                              });
        result.importsFiles = addImportFiles (lines);
        result.section = parseCsdFile (lines);
    }

    if (result.importsFiles)
    {
        // The lines are let go once joined: a large document is not held
        // three times over.
        result.mergedText = FileUtilities::decodeCodeEscapes (lines.joinIntoString ("\n"));
        result.mergedSize = static_cast<juce::int64> (result.mergedText.getNumBytesAsUTF8()) + lines.size();
    }

    return result;
}
