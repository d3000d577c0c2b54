#include "VorristPluginProcessor.h"

#include "BoundedFile.h"
#include "FileUtilities.h"

namespace
{
// Beyond this many channels in one direction a header value is taken as a
// mistake: every further channel would cost the host a bus.
constexpr int maxChannelsPerDirection = 128;

int clampChannelCount (const juce::String& documentText, const char* headerName, int count)
{
    if (count <= maxChannelsPerDirection)
        return count;

    // The header's number as written; the count it stands for otherwise.
    const auto written = FileUtilities::getHeaderText (documentText, headerName);
    juce::Logger::writeToLog (juce::String (headerName) + " = " + (written.isNotEmpty() ? written : juce::String (count))
                              + " is more than " + juce::String (maxChannelsPerDirection) + " channels; using "
                              + juce::String (maxChannelsPerDirection));
    return maxChannelsPerDirection;
}

// The channel counts an LV2 bundle's port list gives, as a header: the
// host's ports were fixed when the bundle was built, and a plug-in whose
// document has gone must still match them (its outputs carry its silence).
juce::String getLv2BundleHeader (const juce::File& document)
{
    const auto bundle = document.getParentDirectory();

    if (bundle.getFileExtension() != ".lv2")
        return {};

    juce::String reason;
    const auto ports = BoundedFile::readText (bundle.getChildFile ("dsp.ttl"), BoundedFile::textCap, reason);

    if (! ports.has_value())
        return {};

    const auto count = [&ports] (const char* direction)
    {
        int found = 0;

        for (auto at = ports->indexOf (direction); at >= 0; at = ports->indexOf (at + 1, direction))
            ++found;

        return found;
    };

    const auto outputs = count ("lv2:OutputPort , lv2:AudioPort");
    const auto inputs = count ("lv2:InputPort , lv2:AudioPort");
    return "<CsInstruments>\nnchnls = " + juce::String (outputs) + "\nnchnls_i = " + juce::String (inputs) + "\n";
}
} // namespace

VorristPluginProcessor::VorristPluginProcessor (const juce::File& document, const BusesProperties& buses)
    : EngineProcessor (document, buses),
      currentCsdFile (document),
      documentLoader ([this] (const juce::String& message) { logMessage (message); })
{
    identifierQueue = &identifierUpdates;
    documentLoader.scriptErrorHandler = [this] (const juce::String& message)
    {
        if (scriptErrorHandler)
            scriptErrorHandler (message);
    };

    // Only "polling" mode leaves the queue without a drain. The opcodes ask
    // on the thread that runs their engine.
    identifierUpdates.isApplied = [this] { return guiUpdateMode != 1; };
}

VorristPluginProcessor::~VorristPluginProcessor()
{
    // A start still running on its own thread reaches nothing of this class
    // from here on: its orchestra's calls, its channel plan and its swap.
    replaceStartForDestruction();

    // Neither a timer nor a pending update may run once destruction starts,
    // whatever thread the host releases the plug-in on: a timer callback that
    // already runs is waited for.
    stopTimer();
    cancelPendingUpdate();

    for (auto* automator : xyAutomators)
        automator->stopTimer();

    stopMessageThreadWork();

    {
        const juce::ScopedLock lock (getCallbackLock());
        identifierUpdates.isApplied = nullptr;
    }

    for (auto* automator : xyAutomators)
        automator->removeAllChangeListeners();

    xyAutomators.clear();

    for (auto i = widgetTree.getNumChildren(); --i >= 0;)
        widgetTree.removeChild (i, nullptr);
}

juce::AudioProcessor::BusesProperties VorristPluginProcessor::getBusesForDocument (const juce::String& documentText)
{
    const auto outputs = clampChannelCount (documentText, "nchnls", FileUtilities::getHeaderInfo (documentText, "nchnls"));
    auto inputs = FileUtilities::getHeaderInfo (documentText, "nchnls_i");

    if (outputs <= 0)
        juce::Logger::writeToLog ("nchnls = " + FileUtilities::getHeaderText (documentText, "nchnls")
                                  + ": the plug-in has no audio outputs");

    if (inputs == -1 || inputs == 0)
        inputs = outputs;

    inputs = clampChannelCount (documentText, "nchnls_i", inputs);

    BusesProperties buses;

    for (int channel = 0, bus = 1; channel < outputs; channel += 2, ++bus)
        buses.addBus (false, "Output #" + juce::String (bus), juce::AudioChannelSet::stereo(), true);

    for (int channel = 0, bus = 1; channel < inputs; channel += 2, ++bus)
        buses.addBus (true, "n'Input #" + juce::String (bus), juce::AudioChannelSet::stereo(), true);

    return buses;
}

std::unique_ptr<VorristPluginProcessor> VorristPluginProcessor::createForDocument (
    const juce::File& document, const std::function<void (VorristPluginProcessor&)>& connect)
{
    const auto found = document.getFullPathName().isNotEmpty() && document.existsAsFile();

    // A document that cannot be read is reported by the load.
    juce::String reason;
    const auto text = found ? BoundedFile::readText (document, BoundedFile::textCap, reason).value_or (juce::String())
                            : juce::String();

    auto processor = std::make_unique<VorristPluginProcessor> (
        document, getBusesForDocument (found ? text : getLv2BundleHeader (document)));

    if (! found)
        processor->logMessage ("Could not find .csd file " + document.getFullPathName()
                               + ", please make sure it's in the correct folder");

    if (connect)
        connect (*processor);

    // Hosts give their rate before they play: the orchestra starts then.
    processor->deferStartUntilPrepared = true;
    processor->createCsound (document, true);
    processor->startTimer (20);
    return processor;
}

//==============================================================================
juce::AudioProcessorEditor* VorristPluginProcessor::createEditor()
{
    return editorFactory != nullptr ? editorFactory (*this) : nullptr;
}

bool VorristPluginProcessor::hasEditor() const { return editorFactory != nullptr; }

void VorristPluginProcessor::setEditorFactory (EditorFactory factory) { editorFactory = std::move (factory); }

void VorristPluginProcessor::setScriptErrorHandler (std::function<void (const juce::String& message)> handler)
{
    scriptErrorHandler = std::move (handler);
}

juce::ChangeBroadcaster& VorristPluginProcessor::getReloadBroadcaster() { return reloadBroadcaster; }

void VorristPluginProcessor::timerCallback()
{
    runMessageThreadWork ([this]
    {
        applyDeferredWrites();
        applyPendingParameterWrites();
        writeWidgetTrees ({});
        tellHostCorrections();

        if (timerTicks == 0)
            reloadIfDocumentChanged();

        if (guiUpdateMode == 0)
            getIdentifierDataFromCsound();

        timerTicks = timerTicks >= 50 ? 0 : timerTicks + 1;
    });
}

juce::ValueTree VorristPluginProcessor::getWidgetTreeForEngine()
{
    // A load replaces the tree whole, on its own thread: copied under the lock.
    const juce::ScopedLock lock (getCallbackLock());
    return widgetTree;
}
