#pragma once

#include "CsoundPluginProcessor.h"
#include "TemporaryDocument.h"
#include "VorristPluginParameter.h"
#include "XYPadAutomator.h"

#include <functional>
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

    // Plant import (VorristPluginProcessorPlants.cpp). addImportFiles reads
    // the files that form lines import, resolved in the folder of
    // currentCsdFile: plant files become importedPlants (their Csound code
    // goes below "<CsInstruments>"), other files are inserted as lines after
    // the form line. Each file is read at most once per call, at most
    // maxImportDepth plain files deep; names that leave the document's
    // folder are refused. Ends with insertPlantCode. True when a form line
    // names import files, whether or not they could be read.
    bool addImportFiles (juce::StringArray& lines);

    // Puts the widget lines of the matching plants in front of every plant
    // instance of the widget section, fitted into the instance's bounds,
    // with the instance's first channel in front of their channels.
    void insertPlantCode (juce::StringArray& lines);

    // Runs a plant's script for at most scriptTimeLimit and appends what it
    // hands to Vorrist.print to the plant's widget lines, also when the
    // script fails; a failure is logged and shown with scriptErrorHandler.
    void generateVorristCodeFromJS (PlantImportStruct& plant, const juce::String& script);

    // The native object "Vorrist" that plant scripts see.
    class VorristJavaClass;

    static constexpr int maxImportDepth = 16;
    static constexpr int maxScriptLines = 4096;
    static inline const juce::RelativeTime scriptTimeLimit = juce::RelativeTime::seconds (5.0);

    // How a failed plant script's message reaches the user. The default
    // posts an alert window to the message thread (ScriptErrorAlert) and
    // returns at once, so no loading thread waits for the user.
    std::function<void (const juce::String& message)> scriptErrorHandler { [this] (const juce::String& message)
                                                                           { postScriptErrorAlert (message); } };

    // The default scriptErrorHandler: drawn with the active editor's
    // look-and-feel when called on the message thread while one is open.
    void postScriptErrorAlert (const juce::String& message);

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
    std::atomic<int> hostSampleRate { 44100 };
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
