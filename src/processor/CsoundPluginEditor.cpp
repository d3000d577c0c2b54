/*
 * Paints a fixed 400 by 300 area plain white; resizing needs no work because no child components
 * are added here.
 */
#include "CsoundPluginEditor.h"

#include "CsoundPluginProcessor.h"

CsoundPluginEditor::CsoundPluginEditor (CsoundPluginProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      csoundProcessor (owner)
{
    setSize (400, 300);
}

CsoundPluginEditor::~CsoundPluginEditor() = default;

void CsoundPluginEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

void CsoundPluginEditor::resized() {}
