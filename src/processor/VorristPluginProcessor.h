#pragma once

#include "CsoundPluginProcessor.h"
#include "TemporaryDocument.h"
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

    // Every 51st tick checks the document for changes; in "queue" mode
    // every tick applies the queued identifier updates.
    void timerCallback() override;

    // Reloads the document when the form asks for automatic updates and the
    // file's modification time has changed since the last load. True when it
    // reloaded.
    bool reloadIfDocumentChanged();

    // Loads the document: widget trees, compile, channel values and, on the
    // first load, the host parameters. Every load starts from a clean
    // per-load state; a load that does not compile suspends processing.
    void createCsound (const juce::File& document, bool firstLoad);

    // Rebuilds the children of widgetTree from the document's lines and takes
    // the form settings the processor keeps (GUI mode, refresh, pre-cycles,
    // automatic update, typeface, log file).
    void parseCsdFile (const juce::StringArray& lines);

    // Collects the #define macros of all lines, and the screen-size macros,
    // into macroText, macroNames and macroStrings. Macros of earlier calls
    // are forgotten.
    void getMacros (const juce::StringArray& lines);

    // Replaces the whole macro references of one widget line in place and
    // removes references to macros that do not exist.
    void expandMacroText (juce::String& line);

    // Plant import (VorristPluginProcessorPlants.cpp): true when a form line
    // names import files; the lines are changed in place.
    bool addImportFiles (juce::StringArray& lines);
    void insertPlantCode (juce::StringArray& lines);
    void generateVorristCodeFromJS (PlantImportStruct& plant, const juce::String& script);

    // Host parameters for the control widgets of widgetTree.
    void createVorristParameters();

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

    // The merged document handed to Csound when the form imports files.
    TemporaryDocument temporaryDocument;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorristPluginProcessor)
};
