#include "VorristPluginEditor.h"

#include "VorristPluginProcessor.h"

VorristPluginEditor::VorristPluginEditor (VorristPluginProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      vorristProcessor (owner)
{
    vorristProcessor.editorIsOpen = true;
    setSize (400, 300);
}

VorristPluginEditor::~VorristPluginEditor()
{
    vorristProcessor.editorIsOpen = false;
}

void VorristPluginEditor::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}
