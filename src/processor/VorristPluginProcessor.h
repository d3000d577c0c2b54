#pragma once

#include "CsoundPluginProcessor.h"
#include "VorristPluginParameter.h"
#include "XYPadAutomator.h"

#include <memory>

class VorristWidgetIdentifiers;

// One imported plant: its namespace and name, its Csound code and its widget lines.
struct PlantImportStruct
{
    juce::String plantNamespace;
    juce::String plantName;
    juce::String csoundCode;
    juce::StringArray widgetLines;
};

// The plug-in's processor: a Csound host that also owns the widget trees of
// its document, the host parameters and the document-loading state.
class VorristPluginProcessor : public CsoundPluginProcessor,
                               public juce::Timer
{
public:
    VorristPluginProcessor (const juce::File& document, const BusesProperties& buses);
    ~VorristPluginProcessor() override;

    // What the plug-in's entry point does for one document: declares the
    // buses from its header, builds the processor, loads the document and
    // starts the timer. A missing document is logged; the processor is then
    // built with one stereo bus each way and stays silent.
    static std::unique_ptr<VorristPluginProcessor> createForDocument (const juce::File& document);

    // One stereo bus per two channels of the header's `nchnls` (2 when absent)
    // and `nchnls_i` (the output count when absent or 0).
    static BusesProperties getBusesForDocument (const juce::String& documentText);

    //==========================================================================
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void getIdentifierDataFromCsound() override;
    void getChannelDataFromCsound() override;
    juce::ValueTree getWidgetTreeForEngine() override;

    void timerCallback() override;

    // Loads the document: widget trees, compile, channel values and, on the
    // first load, the host parameters.
    void createCsound (const juce::File& document, bool firstLoad);

    //==========================================================================
    juce::ValueTree widgetTree { "VorristWidgetData" };
    VorristWidgetIdentifiers* identifierQueue = nullptr;
    int timerTicks = 0;
    bool autoUpdateEnabled = false;
    bool editorIsOpen = false;
    juce::StringArray scriptWidgetLines;
    juce::Array<PlantImportStruct> importedPlants;
    juce::int64 csdLastModified = 0;
    int currentZoomId = -1;
    juce::String currentPresetName;
    int hostType = 0;
    juce::File currentCsdFile;
    int lineNumberOffset = 0;
    juce::NamedValueSet macroText;
    juce::var macroNames;
    juce::var macroStrings;
    juce::OwnedArray<XYPadAutomator> xyAutomators;
    int hostSampleRate = 44100;
    int screenWidth = 0;
    int screenHeight = 0;
    juce::OwnedArray<VorristPluginParameter> vorristParameters;
    juce::Font customFont;
    juce::String customFontFile;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorristPluginProcessor)
};
