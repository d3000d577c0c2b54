// The plug-in's entry point: a processor for the document beside the binary,
// whose editor is the GUI's.

#include "ScriptErrorAlert.h"
#include "VorristPluginEditor.h"
#include "VorristPluginProcessor.h"
#include "FileUtilities.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // Hosts load plug-ins on their message thread, before they play them.
    VorristPluginEditor::prepareDesktop();

    const auto binary = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    auto processor = VorristPluginProcessor::createForDocument (FileUtilities::getDocumentForBinary (binary),
                                                                [] (VorristPluginProcessor& created)
                                                                {
                                                                    created.setEditorFactory (&VorristPluginEditor::create);
                                                                    ScriptErrorAlert::installFor (created);
                                                                });
    return processor.release();
}
