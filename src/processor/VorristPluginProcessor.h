#pragma once

#include "ChannelPublication.h"
#include "DocumentLoader.h"
#include "EngineProcessor.h"
#include "HandOver.h"
#include "RequestHandOver.h"
#include "TemporaryDocument.h"
#include "ValueRequest.h"
#include "PluginParameter.h"
#include "StateElement.h"
#include "WidgetTreeWriter.h"
#include "XYPadAutomator.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class LockTurns;
class WidgetIdentifiers;

// The plug-in's processor: a Csound host that also owns the widget trees of
// its document, the host parameters and the document-loading state.
class VorristPluginProcessor : public EngineProcessor,
                               public juce::Timer
{
public:
    VorristPluginProcessor (const juce::File& document, const BusesProperties& buses);
    ~VorristPluginProcessor() override;

    // What the plug-in's entry point does for one document: declares the
    // buses from its header, builds the processor, hands it to `connect`
    // (the GUI side installs its editor factory and script-error alert
    // there), loads the document and starts the timer. A missing document is
    // logged; the processor is then built with one stereo bus each way and
    // stays silent.
    static std::unique_ptr<VorristPluginProcessor> createForDocument (
        const juce::File& document, const std::function<void (VorristPluginProcessor&)>& connect = {});

    // One stereo bus per two channels of the header's `nchnls` (2 when absent)
    // and `nchnls_i` (the output count when absent or 0).
    static BusesProperties getBusesForDocument (const juce::String& documentText);

    //==========================================================================
    // Block processing (VorristPluginProcessorProcessing.cpp).
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;

    // The host's values for a block (set before it, on the block's thread or
    // another) reach the orchestra with the block's other writes, at its
    // start, in the order they were made (drainEngineWrites).
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    void processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midiMessages) override;

    // The editor the factory makes; no editor without a factory.
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    // What makes the processor's editor. The plug-in's entry point gives the
    // GUI's, before any host asks for an editor.
    using EditorFactory = std::function<juce::AudioProcessorEditor* (VorristPluginProcessor&)>;
    void setEditorFactory (EditorFactory factory);

    // Sends a synchronous change message on the message thread once a reload
    // has replaced the widget trees and the engine: an open editor listens
    // to it to build itself again.
    juce::ChangeBroadcaster& getReloadBroadcaster();
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // The drain, on the message thread (VorristPluginProcessorIdentifiers.cpp):
    // takes the records the widget-setting opcodes queued, emptying the
    // queue under the callback lock and then the queue's, and applies them
    // to the widget trees once both are released (WidgetTreeWriter). Value
    // records are reported to the host afterwards when the channel
    // "CSOUND_GESTURES" is 1. Runs on every timer
    // tick in "queue" GUI mode and after the channel sync in the third mode;
    // in "polling" mode the opcodes queue nothing.
    void getIdentifierDataFromCsound() override;

    // The GUI sync, on the message thread: carries the orchestra's channel
    // values and ident-channel texts into the widget trees and, when the
    // channel "CSOUND_GESTURES" is 1, reports changed values to the host
    // (VorristPluginProcessorSync.cpp). It reads what the audio thread
    // published at the end of the block that asked for the update
    // (ChannelPublication), without the callback lock, and applies it to
    // the trees (WidgetTreeWriter); texts too long for the publication, and
    // everything while no other thread runs blocks, it reads under a try of
    // the lock.
    void getChannelDataFromCsound() override;

    juce::ValueTree getWidgetTreeForEngine() override;

    // Every tick applies the values host parameters left pending; every 51st
    // tick checks the document for changes; in "queue" mode every tick
    // applies the queued identifier updates.
    void timerCallback() override;

    // Reloads the document when the form asks for automatic updates and the
    // file's modification time has changed since the last load. True when it
    // reloaded.
    bool reloadIfDocumentChanged();

    // After a reload replaced the widget trees and the engine: the reload
    // message has an open editor build itself again, which tells the new
    // engine it is open.
    void rebindAfterReload();

    // Loads the document: the loader reads it (DocumentLoader), then the
    // widget trees are put in place, the orchestra compiled and its channels
    // set and, on the first load, the host parameters made. Every load
    // starts from a clean per-load state; a load that does not compile
    // suspends processing.
    void createCsound (const juce::File& document, bool firstLoad);

    // Reads the widget section of currentCsdFile's lines with the loader and
    // puts it in place (useWidgetSection).
    void parseCsdFile (const juce::StringArray& lines);

    // Replaces widgetTree with the section's tree, binds every host
    // parameter wrapper to the new tree of its widget (by parameterId; a
    // wrapper whose widget is gone keeps no tree, and that is logged) and
    // takes the form settings the processor keeps (GUI mode, refresh,
    // pre-cycles, automatic update, typeface, log file). Text editors get
    // their files' text and preset boxes their preset before the callback
    // lock is taken; under it only the trees are exchanged.
    void useWidgetSection (DocumentLoader::WidgetSection section);

    // The trees that the wrappers take from a widget tree no other thread
    // reaches yet, in wrapper order, the parameterIds without a widget, and
    // the values (wrapper index, widget units) that the new trees give in
    // place of the wrappers' current ones (VorristPluginProcessorReload.cpp).
    struct ParameterBinding
    {
        std::vector<juce::ValueTree> trees;
        juce::StringArray orphans;
        std::vector<std::pair<int, float>> changedValues;
    };

    ParameterBinding bindParameters (const juce::ValueTree& root) const;

    // Exchanges the wrappers' trees with the binding's, in short holds of
    // the callback lock.
    void applyParameterBinding (ParameterBinding& binding);

    // Gives the wrappers the binding's changed values and tells the host.
    // Call it once the new tree is in place, without the callback lock.
    void reportBoundValues (const ParameterBinding& binding);

    // Who is told of a failed plant script besides the log: the GUI side
    // installs its alert (nobody without a GUI).
    void setScriptErrorHandler (std::function<void (const juce::String& message)> handler);

    //==========================================================================
    // Host parameters (VorristPluginProcessorParameters.cpp).

    // One wrapper per control widget value of widgetTree, in widget order;
    // the host parameters of automatable widgets go to the host. Runs once:
    // later calls (reloads) keep the wrappers there are.
    void createVorristParameters();

    // Keeps the wrapper; registers its host parameter with the host when the
    // widget is automatable, up to `hostParameterCap` of them. False when an
    // automatable widget's parameter was kept from the host by the cap.
    bool addVorristParameter (std::unique_ptr<PluginParameter> wrapper);

    // The most host parameters a document gives the host. A host's
    // framework looks each parameter's group up over all parameters (a
    // VST3 host's start takes time that grows with the square of their
    // count); past the cap a control keeps its value in the plug-in's
    // channel, state and presets, but hosts do not see it.
    static constexpr int hostParameterCap = 4096;

    // The processor's half of HostParameter::setValue, safe on any
    // thread: in "queue" GUI mode the value is posted for the widget tree.
    // While another thread runs blocks, the next block writes it into the
    // parameter's channel (no lock is taken); otherwise it is written now,
    // or, while another thread holds the callback lock, before the next
    // block or timer tick.
    void setVorristParameter (HostParameter& parameter, float value);

    // The first wrapper whose parameterId is exactly the given text, or null.
    // Wrappers live as long as the processor: a caller may keep the pointer.
    PluginParameter* findVorristParameter (const juce::String& parameterId) const;

    // Applies the values host parameters left pending (channels, and widget
    // trees in "queue" GUI mode); called by the timer on the message thread.
    void applyPendingParameterWrites();

    // Writes into the widget trees that the orchestra shares, from the
    // message thread (the widgets, restores, recalls, host values in
    // "queue" mode): made under the callback lock without telling the
    // trees' listeners, which hear of them once it is released (no repaint
    // or other listener work under it). The lock is only tried: while it is
    // busy the writes wait, in order, for the next call or timer tick.
    void writeWidgetTrees (std::vector<WidgetTreeWriter::Write> writes);
    void writeWidgetProperty (juce::ValueTree tree, const juce::Identifier& name, const juce::var& value);

    // The values of the host parameters' channels in the running orchestra
    // (numbers, and a text list's text; none without a compiled one), and
    // their writing back.
    std::vector<std::pair<juce::String, juce::var>> getParameterChannelValues();
    void setParameterChannelValues (const std::vector<std::pair<juce::String, juce::var>>& values);

    //==========================================================================
    // The plug-in state that the host keeps with its project
    // (VorristPluginProcessorState.cpp).

    // The state element "VORRIST_PRESETS": the orchestra's JSON data as
    // "vorristJSONData", then one attribute per widget channel. A channel
    // whose name is no XML name, or is "vorristJSONData", is kept as a child
    // element "CHANNEL" with the attributes "name" and "value" instead.
    // Changes nothing. Takes time linear in the number of channels.
    StateElement savePluginState();

    // Applies a state element to the widget trees, the JSON data, the
    // current preset name, the zoom and the host parameters. Null does
    // nothing.
    void setParametersFromXml (const juce::XmlElement* element);
    void setParametersFromState (const StateElement& element);

    // The name of the JSON data's attribute, and of the element that holds a
    // channel whose name cannot be an attribute's.
    static inline const juce::Identifier stateJsonAttribute { "vorristJSONData" };
    static inline const juce::Identifier stateChannelElement { "CHANNEL" };

    //==========================================================================
    // Preset files (VorristPluginProcessorPresets.cpp): one JSON object of
    // named presets, each an object of channel names and values, kept in the
    // order they were first stored. A file name that is not a full path is
    // taken in the document's folder.

    // Stores the widget values as the preset presetName ("Preset n+1" when
    // empty, n being the number of presets in the file), replacing what the
    // preset held for the same channels, or, with remove, removes that
    // preset. Sets the current preset name. The file is written whole or not
    // at all, and a file that cannot be read or parsed is never written: such
    // failures are logged and returned.
    juce::Result addPluginPreset (juce::String presetName, const juce::String& fileName, bool remove);

    // Sets the current preset name, then applies the preset's values to the
    // widgets and host parameters in the file's order. A missing or broken
    // file, or a value of a kind its widget cannot take, is logged (and the
    // file's faults returned); a preset the file does not hold changes
    // nothing else.
    juce::Result restorePluginPreset (juce::String presetName, const juce::String& fileName);

    // The preset file a name given to the two calls above stands for.
    juce::File getPresetFile (const juce::String& fileName) const;

    // The names of the presets a preset file holds, in file order; none when
    // it is missing, empty or holds no table of presets.
    static juce::StringArray getPresetNames (const juce::File& file);

    // The names of the presets of a preset file for a list of them, in file
    // order: none for a file holding "null". Nothing when the file is
    // missing, a folder or empty, and nothing with the reason in problem when
    // it cannot be read or holds no table of presets (an array, a number,
    // text that is not JSON).
    // At most maxListedPresets names are read; total, when given, gets how
    // many presets the file holds.
    static std::optional<juce::StringArray> readPresetNames (const juce::File& file, juce::String& problem,
                                                             int* total = nullptr);
    static constexpr int maxListedPresets = 10000;

    // The name of the preset last stored or recalled. It has a lock of its
    // own, held only to copy it: any thread may set or read it, and none
    // waits for a block.
    void setCurrentPresetName (const juce::String& name);
    juce::String getCurrentPresetName() const;

    //==========================================================================
    // The widget values of the state and the preset files
    // (VorristPluginProcessorWidgetValues.cpp).

    // What a value is collected or applied for: the state and the preset
    // files store the same kinds of values, not for quite the same widgets.
    enum class WidgetValueUse
    {
        state,
        preset
    };

    // One collected value: a number (a single-precision widget value,
    // widened) or a text.
    struct WidgetValue
    {
        juce::String channel;
        juce::var value;
    };

    // Appends the widgets' values in widget order to values, one per channel:
    // a channel collected again keeps its place and takes the later value.
    // Numbers are the ones the widgets are about to show: values the host
    // left pending are applied first, and where the GUI sync carries channel
    // values into the widgets, a number widget's value is its channel's.
    // The callback lock is only tried, and held only to copy the widget
    // list and the channels' values; false when it was busy, and the values
    // the controls hold (their host parameters', their trees') stood in for
    // the orchestra's.
    // While another thread runs blocks, the lock is not taken at all for
    // them: the blocks copy what is read (readEngine). `stateData`, when
    // given, receives the orchestra's state data (null when it has none),
    // and stays empty when that could not be read; `widgetsRead`, when
    // given, the widget list the values were collected from.
    bool collectWidgetValues (WidgetValueUse use, std::vector<WidgetValue>& values,
                              std::optional<OrchestraStateData::Text>* stateData = nullptr,
                              std::vector<juce::ValueTree>* widgetsRead = nullptr);

    // One value read back from a state or a preset file: its text, and its
    // number when it reads as one; isText when it was stored as a text.
    struct StoredValue
    {
        juce::String channel;
        juce::String text;
        std::optional<float> number;
        bool isText = true;
    };

    // A value that applying stored values leaves to set: the host parameters
    // with that parameterId, or, when it is empty, the channel.
    struct ParameterWrite
    {
        juce::String parameterId;
        float value;
        juce::String channel;
    };

    // A text editor or text list whose text or selection a restore or a
    // recall has set: a copy of its widget holding the new value, to list
    // its items off the lock.
    struct TextChoice
    {
        juce::ValueTree widget;
        juce::String parameterId;
        juce::String channel;
    };

    // What applying stored values leaves to do: tree writes, host parameter
    // and channel writes, string channels, text choices.
    struct AppliedValues
    {
        std::vector<WidgetTreeWriter::Write> trees;
        std::vector<ParameterWrite> parameters;
        std::vector<std::pair<juce::String, juce::String>> texts;
        std::vector<TextChoice> choices;
    };

    // Works out what stored values give the widgets whose first channel
    // they name, in their order; a range slider's or XY pad's second value
    // is the one stored under its second channel. Sets the current preset
    // name and the zoom; everything else is left in applied. Takes the
    // callback lock only to copy the widget list (the last list copied
    // whole while it is busy).
    void applyWidgetValues (WidgetValueUse use, const std::vector<StoredValue>& values, AppliedValues& applied,
                            std::vector<juce::ValueTree>* widgetsRead = nullptr);

    // Makes what applyWidgetValues left: the trees (written under the lock
    // without their listeners, told after; later while it is busy), then
    // the host parameters and the channels (each a single write, or left
    // for the next block or tick), then the text lists' items and texts.
    // Reads files: call it without holding the callback lock.
    void writeAppliedValues (AppliedValues& applied);

    // After a restore or recall: each text list's host parameter takes the
    // number of the item chosen; with writeChannels each channel gets the
    // editor's text or the chosen item's text. Reads files: call it without
    // holding the callback lock.
    void applyTextChoices (const std::vector<TextChoice>& choices, bool writeChannels);

    // Sets every wrapper with the write's parameterId, each inside its own
    // gesture, or the channel of a write without one. Call it without
    // holding the callback lock.
    void writeParameters (const std::vector<ParameterWrite>& writes);

    // A hash of a text's bytes: the framework's own hash goes through the
    // text a character at a time.
    struct TextHash
    {
        size_t operator() (const juce::String& text) const noexcept
        {
            return std::hash<std::string_view>() (std::string_view (text.toRawUTF8()));
        }
    };

    // Every wrapper of each parameter identifier, in their order.
    using ParameterIndex = std::unordered_map<juce::String, std::vector<PluginParameter*>, TextHash>;
    ParameterIndex indexParameters() const;

    // The wrapper that carries a widget's value slot; null for none.
    PluginParameter* findSlotParameter (const juce::ValueTree& widget, const WidgetValueSlot& slot) const;

    //==========================================================================
    // XY pad automation (VorristPluginProcessorXYAutomation.cpp). Message
    // thread only.

    // After the editor's factory has built a pad: the automator of the pad's
    // name (the tree's `name`; the last one) takes the pad as its only listener and keeps its
    // state; without one, a new stopped automator is made when both the
    // "_x" and "_y" host parameters of the pad exist, with the ranges of
    // the tree.
    void addXYAutomator (juce::ChangeListener* pad, const juce::ValueTree& tree);

    // Starts every automator of that name from the line's start, moving by
    // a twentieth of the line per tick (the line in the pad's internal
    // value space), or stops it, keeping position and velocity.
    void enableXYAutomator (const juce::String& name, bool enable, juce::Line<float> line);

    // A pad that goes leaves every automator it listens to.
    void detachXYPad (juce::ChangeListener& pad);

    // The automators' ticks run as the instance's message-thread work.
    using EngineProcessor::runMessageThreadWork;

    //==========================================================================
    // What the editor and its widgets read and set (message thread).

    // The root of the document's widget trees; read under the callback lock.
    const juce::ValueTree& getWidgetTree() const noexcept { return widgetTree; }

    // The open editor registers while it exists; without one, none is open.
    void setOpenEditor (juce::AudioProcessorEditor* editor) noexcept
    {
        editorIsOpen = true;
        openEditor = editor;
    }

    void clearOpenEditor (const juce::AudioProcessorEditor* editor) noexcept
    {
        editorIsOpen = false;

        if (openEditor == editor)
            openEditor = nullptr;
    }

    bool isEditorOpen() const noexcept { return editorIsOpen; }

    // The zoom the editor shows (1 for the first zoom factor; -1 for none).
    int getCurrentZoomId() const noexcept { return currentZoomId; }
    void setCurrentZoomId (int id) noexcept { currentZoomId = id; }

    // The document this instance loaded.
    const juce::File& getCurrentCsdFile() const noexcept { return currentCsdFile; }

    // The document's typeface (a height of 999 when it names none) and the
    // font file it names.
    const juce::Font& getCustomFont() const noexcept { return customFont; }
    const juce::String& getCustomFontFile() const noexcept { return customFontFile; }

    // Tests and diagnostics read the processor's private state through an
    // Inspection (ProcessorInspection.h).
    class Inspection;
    Inspection inspect() noexcept;

private:
    // How a failed plant script's message reaches the user; called on the
    // loading thread, so it must not wait for the user.
    std::function<void (const juce::String& message)> scriptErrorHandler;

    juce::ValueTree widgetTree { "WidgetData" };
    WidgetIdentifiers* identifierQueue = nullptr;
    int timerTicks = 0;
    bool autoUpdateEnabled = false;
    bool editorIsOpen = false;

    // The editor that is open, set and cleared by the editor itself (message
    // thread only); null while none is.
    juce::AudioProcessorEditor* openEditor = nullptr;
    juce::int64 csdLastModified = 0;
    int currentZoomId = -1;
    juce::String currentPresetName;
    mutable juce::SpinLock presetNameLock;
    juce::File currentCsdFile;

    // The loader, with the state of the latest load: its macros, plants and
    // line offset, the screen size of its form.
    DocumentLoader documentLoader;
    juce::OwnedArray<XYPadAutomator> xyAutomators;
    std::atomic<int> hostSampleRate { 44100 };
    juce::OwnedArray<PluginParameter> vorristParameters;
    std::unordered_map<juce::String, PluginParameter*> parametersById; // the first of each parameterId

    // Set while prepareToPlay starts or re-initialises the orchestra: its
    // channel plan takes the host parameters' values, which may be ahead of
    // the widget trees (set before the orchestra ran).
    std::atomic<bool> planFromParameters { false };
    void adjustChannelPlan (ChannelPlan& plan) override;
    std::unordered_set<juce::String> hostParameterIds; // of the parameters given to the host

    // Under Ableton Live the identifier drain and single-value sliders leave
    // a gesture open until the next change of the same parameter. Asked of
    // the framework by name: its numbering of host types changes between
    // versions. Tests may set it.
    bool hostIsAbletonLive = juce::PluginHostType().isAbletonLive();

    // The document's typeface; a height of 999 marks that it names none.
    juce::Font customFont { 999.0f };
    juce::String customFontFile;

    // The merged document handed to Csound when the form imports files.
    TemporaryDocument temporaryDocument;

    // The children of widgetTree, taken in turns of the callback lock, a
    // short slice at a time (VorristPluginProcessorSync.cpp).
    std::vector<juce::ValueTree> copyWidgetList (LockTurns& turns);

    // What the GUI sync reads of the engine: the channels of each widget,
    // published by the audio thread at the end of a block in which a GUI
    // update fell due (VorristPluginProcessorSync.cpp).
    struct SyncEntry
    {
        juce::ValueTree widget;
        juce::StringArray channels; // those synchronised as its value
        juce::String identChannel;
        bool valueIsText = false;
        juce::Identifier textProperty; // where a text value goes (`value`, a text editor's `text`)
        // The text the sync last took from the channel: a text is taken
        // only when the channel has another, so that a copy published before
        // a widget's own write does not take the widget back.
        std::optional<juce::String> seenText;
        int numbers[2] { -1, -1 }; // published numbers of its value
        juce::Identifier pairProperties[2]; // a pair's properties, as its value slots name them
        int text = -1;             // published text of its value
        int ident = -1;            // published text of its ident channel
    };

    struct SyncPlan
    {
        std::vector<SyncEntry> entries;
        std::unique_ptr<ChannelPublication> publication;
        std::vector<std::uint32_t> takenIdentVersions; // per published text

        // The long texts last read, per published text (those the snapshots
        // mark too long): one that has not changed is not read again.
        std::vector<std::optional<std::string>> longTexts;
    };

    SyncPlan syncPlan; // message thread's

    // Plans replaced while the audio thread may still publish into their
    // publications: the messages those took from ident channels and the
    // sync did not take yet are applied once the audio thread let go.
    std::vector<SyncPlan> replacedSyncPlans; // message thread's

    // The plan's publication, offered to the audio thread (the message
    // thread owns it).
    HandOver<ChannelPublication> publications;

    void publishGuiState() noexcept override;
    void prepareGuiState() noexcept override;


    // Makes the plan anew when the widgets or what they synchronise changed;
    // true when it did.
    bool updateSyncPlan (const std::vector<juce::ValueTree>& widgets);

    // What the message thread's sync and drain could not finish while the
    // callback lock was busy: taken again first by their next run
    // (message thread only).
    std::vector<WidgetTreeWriter::Write> unwrittenSyncWrites;

    // What writeWidgetTrees could not write yet, and the lock of that list
    // (never held with the callback lock waited for).
    std::vector<WidgetTreeWriter::Write> unwrittenTreeWrites;
    juce::CriticalSection treeWritesLock;

    // The children of widgetTree as last copied whole (copyWidgetList) or
    // put in place by a load: what a save or a restore goes by while the
    // callback lock is busy.
    std::vector<juce::ValueTree> lastWidgetList;
    mutable juce::SpinLock widgetListLock;

    // The children of widgetTree, copied in turns of the callback lock; the
    // last list copied whole when a turn was refused.
    std::vector<juce::ValueTree> copyWidgetListOrLast (LockTurns& turns);

    //==========================================================================
    // What a save, a preset store or a recall reads of the engine: the widget
    // list, the values and texts of channels planned from it, and the
    // orchestra's state data (VorristPluginProcessorValueRequests.cpp).
    struct ChannelRead
    {
        juce::String channel;
        bool isText = false;
    };

    // The reads for a widget list, widget by widget in its order: the reads
    // for the first widgets of a list are the first of the list's reads.
    using ChannelPlanner = std::function<std::vector<ChannelRead> (const std::vector<juce::ValueTree>&)>;

    struct EngineReading
    {
        std::vector<juce::ValueTree> widgets;
        std::vector<ChannelRead> reads; // planned from widgets
        std::vector<std::optional<double>> numbers; // per read; none when not read
        std::vector<std::optional<std::string>> texts; // per read
        std::optional<OrchestraStateData::Text> stateData; // when asked for and read (null: the orchestra has none)
        bool complete = true; // false when the lock was busy and something could not be read
    };

    // While another thread runs blocks, asks them for the copy (ValueRequest)
    // and waits for it a bounded time, taking the lock only to read texts
    // too long for the copy; otherwise (no blocks, blocks on this thread, or
    // no answer in time) reads in turns of the lock it only tries. Without
    // a compiled orchestra no channel is read.
    EngineReading readEngine (const ChannelPlanner& plan, bool wantsStateData);

    // The widget list alone, read as readEngine reads it.
    std::vector<juce::ValueTree> readWidgetList();

    bool readFromBlocks (const ChannelPlanner& plan, bool wantsStateData, EngineReading& reading);
    void readUnderLock (const ChannelPlanner& plan, bool wantsStateData, EngineReading& reading);

    // Hands the request to the blocks and waits for their answer for at
    // most a few blocks' time; false when none came. A request given up
    // after a block took it is kept, and `request` emptied, until that block
    // has answered it. The caller holds valueRequestLock.
    bool askBlocks (std::unique_ptr<ValueRequest>& request);

    void answerValueRequest() noexcept override;

    // The request the asker wants answered, taken by the block that answers
    // it; one asker at a time (valueRequestLock, which the audio thread
    // never takes).
    RequestHandOver<ValueRequest> valueRequests;

    // Tests hold the audio thread here, between taking a request and
    // answering it. Set before blocks run.
    std::function<void (ValueRequest&)> heldBeforeAnswer;
    juce::CriticalSection valueRequestLock;

    // How long an asker waits for the blocks at least.
    static constexpr int valueRequestPatienceMs = 100;
    std::vector<WidgetTreeWriter::Write> unwrittenDrainWrites;
    std::deque<IdentifierData> untakenRecords;
    void keepUntaken (std::deque<IdentifierData>&& records);

    // Tells the host of a value the orchestra gave a channel (a number, or
    // a text list's text): each parameter of the channel that does not hold
    // it yet takes it, inside a gesture. A value it holds already is one the
    // host or the editor set, and goes back with no gesture; one the user
    // is changing now is the editor's to report. Message thread, without
    // the callback lock.
    void reportOrchestraValue (const juce::String& channel, const juce::var& value, bool leaveGestureOpen);

    // The host parameters' values waiting for the engine, as the drain of
    // the engine's writes takes them (under the callback lock, in room made
    // once with the parameters), sorted by ticket; those before `made` are
    // made.
    struct PendingParameter
    {
        std::uint64_t ticket;
        std::uint32_t index;
        float value;
    };

    std::vector<PendingParameter> pendingParameters;
    size_t pendingParametersMade = 0;

    void takePendingWrites() noexcept override;
    bool makePendingWritesBefore (std::uint64_t ticket, int& budget) noexcept override;
    bool keepPendingWrites (std::uint64_t before) noexcept override;

    // Each parameter's control channel in the running engine, found by name
    // once per engine (its serial) when the parameter is first written:
    // later writes go through what was found. Under the callback lock.
    struct ParameterChannel
    {
        MYFLT* value = nullptr;
        bool looked = false;
    };

    std::vector<ParameterChannel> foundParameterChannels;
    std::uint64_t foundParameterChannelsEngine = 0;

    // Writes a host parameter's value into its channel: a number, or a text
    // list's chosen text. The caller holds the callback lock. False, and
    // nothing written, when the write would name the channel and the budget
    // is spent.
    bool writeParameterChannel (size_t index, float value, int& budget) noexcept;

public:
    // A host value was taken off its steps: the timer tells the host the
    // value taken (HostParameter::takeHostCorrection). Any thread.
    void noteHostCorrection() noexcept { hostCorrectionsDue.store (true); }

private:
    std::atomic<bool> hostCorrectionsDue { false };

    // On the message thread: tells the host the values taken of host values
    // that were off their steps.
    void tellHostCorrections();

    // Channels whose names the state has had to keep as child elements,
    // each logged once.
    std::set<juce::String> reportedStateChannels;

    std::atomic<bool> parameterChannelsPending { false };
    std::atomic<bool> parameterTreesPending { false };

    EditorFactory editorFactory;
    juce::ChangeBroadcaster reloadBroadcaster;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorristPluginProcessor)
};
