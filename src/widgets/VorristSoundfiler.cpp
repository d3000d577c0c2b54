/*
 * Drives a sound-file view from a widget tree and sends the selection made in it to the host's
 * channels. The constructor loads the file, then the tables, then the visible range. Later tree
 * changes reach valueTreePropertyChanged, which moves and recolours the view at once but only
 * stores a new path in currentFile; handleAsyncUpdate does the reading. Selections come back
 * through changeListenerCallback. With no host (owner is null) the view is cleared and nothing is
 * read or sent.
 */
#include "VorristSoundfiler.h"

#include "WidgetFiles.h"

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;

juce::Colour colourOf (const juce::ValueTree& tree, const juce::Identifier& name)
{
    return juce::Colour::fromString (W::getStringProp (tree, name));
}

// A number property in full precision (element 0 of an array): sample
// positions pass 2^24, where a float drops whole samples.
double getDoubleProp (const juce::ValueTree& tree, const juce::Identifier& name)
{
    const auto value = W::getProperty (tree, name);

    // An empty array reads as 0, so an empty endPos fails the test in applyVisibleRange and moves
    // nothing.
    if (const auto* elements = value.getArray())
        return elements->isEmpty() ? 0.0 : static_cast<double> (elements->getFirst());

    return static_cast<double> (value);
}
} // namespace

VorristSoundfiler::VorristSoundfiler (juce::ValueTree widgetTree, WidgetHost* editor, int sampleRate)
    : WidgetBase (widgetTree, editor),
      soundfiler (sampleRate, colourOf (widgetTree, ids::colour), colourOf (widgetTree, ids::tablebackgroundcolour))
{
    // File and zoom are remembered so that valueTreePropertyChanged can tell a real change of
    // either from a change of some other property.
    currentFile = W::getStringProp (widgetData, ids::file);
    zoom = W::getNumProp (widgetData, ids::zoom);
    addAndMakeVisible (soundfiler);

    // The name must be set before setFile runs, whose log message uses getName().
    setName (W::getStringProp (widgetData, ids::name));
    initialiseCommonAttributes (this, widgetData);

    soundfiler.setZoomFactor (zoom);

    // With no channel to write to, a selection would go nowhere.
    if (getChannelNames().isEmpty())
        soundfiler.selectable = false;

    setFile (currentFile);
    soundfiler.addChangeListener (this);

    showTables();
    applyVisibleRange();

    // Only an explicit 0 hides the bar: hasProperty keeps it for a tree that does not mention
    // scrollbars.
    if (getIntProp (widgetData, ids::scrollbars) == 0 && widgetData.hasProperty (ids::scrollbars))
        soundfiler.getScrollBar().setVisible (false);

    // Comes after the file and tables are loaded, because the scrubber is shown only if the view
    // has data by now.
    soundfiler.scrubberEnabled = getIntProp (widgetData, ids::showscrubber) == 1;
    soundfiler.getScrubber().setVisible (soundfiler.scrubberEnabled && soundfiler.hasData());
}

int VorristSoundfiler::hostRateOf (const WidgetHost& editor)
{
    // The cast drops any fraction before the test: 48000.0 gives 48000, while 0 or a negative rate
    // falls back to the time base.
    const auto rate = static_cast<int> (editor.getHostSampleRate());
    return rate > 0 ? rate : static_cast<int> (SoundFileView::timeBaseRate);
}

VorristSoundfiler::~VorristSoundfiler()
{
    // A reload still queued must not reach handleAsyncUpdate once this object is being destroyed.
    cancelPendingUpdate();
    soundfiler.removeChangeListener (this);
}

void VorristSoundfiler::resized()
{
    soundfiler.setBounds (getLocalBounds());
}

juce::StringArray VorristSoundfiler::getChannelNames() const
{
    juce::StringArray names;
    const auto channels = W::getProperty (widgetData, ids::channel);

    // Empty elements of an array are kept, since the position in the list decides which number a
    // channel receives. A lone empty string gives no name at all.
    if (const auto* elements = channels.getArray())
    {
        for (const auto& element : *elements)
            names.add (element.toString());
    }
    else if (channels.toString().isNotEmpty())
    {
        names.add (channels.toString());
    }

    return names;
}

void VorristSoundfiler::setFile (const juce::String& path)
{
    if (owner == nullptr)
    {
        soundfiler.clearData();
        return;
    }

    // The document's folder, never the working folder that every instance
    // in the host shares.
    const auto result = soundfiler.setFile (owner->resolveFile (path, widgetData));

    if (result.failed())
        owner->logMessage ("The widget " + getName() + " cannot use its file: " + result.getErrorMessage());
}

void VorristSoundfiler::showTables()
{
    // A lone number is not an array, so it shows no table and leaves the file's waveform in place.
    const auto* numbers = W::getProperty (widgetData, ids::tablenumber).getArray();

    if (numbers == nullptr || owner == nullptr)
        return;

    for (const auto& number : *numbers)
    {
        {
            const juce::ScopedLock lock (tableValues.getLock());
            tableValues.clearQuick();
            tableValues = owner->getTableFloats (static_cast<int> (number));
        }

        // Held over both the size and the copy: getUnchecked checks no bounds, so the array must
        // not shrink in between.
        const juce::ScopedLock lock (tableValues.getLock());
        juce::AudioBuffer<float> buffer (1, tableValues.size());

        for (int i = 0; i < tableValues.size(); ++i)
            buffer.setSample (0, i, tableValues.getUnchecked (i));

        soundfiler.setWaveform (std::move (buffer), 1);
    }
}

void VorristSoundfiler::applyVisibleRange()
{
    const auto startPos = getDoubleProp (widgetData, ids::startpos);
    const auto endPos = getDoubleProp (widgetData, ids::endpos);

    // At 44100 per second, 22050 and 44100 show 0.5 s to 1 s. A start beyond the end is pulled
    // back to it, and a start of -1 leaves the range alone.
    if (startPos > -1.0 && endPos > 0.0)
    {
        const auto end = endPos / positionSampleRate;
        soundfiler.setVisibleRange (juce::jmin (startPos / positionSampleRate, end), end);
    }
}

void VorristSoundfiler::applyColours()
{
    soundfiler.colour = colourOf (widgetData, ids::colour);
    soundfiler.backgroundColour = colourOf (widgetData, ids::tablebackgroundcolour);
}

void VorristSoundfiler::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier)
{
    const auto fileName = W::getStringProp (widgetData, ids::file);
    const auto tableNumber = W::getProperty (widgetData, ids::tablenumber);

    // With a lone table number of -1, update reloads the file even if its name is the same.
    // Storing the name here keeps the next test from seeing a change too.
    if (identifier == ids::update && ! tableNumber.isArray() && static_cast<int> (tableNumber) == -1)
    {
        currentFile = fileName;
        triggerAsyncUpdate();
    }

    if (fileName != currentFile)
    {
        currentFile = fileName;
        triggerAsyncUpdate();
    }

    if (const auto newZoom = W::getNumProp (widgetData, ids::zoom); newZoom != zoom)
    {
        zoom = newZoom;
        soundfiler.setZoomFactor (zoom);
    }

    // Limited to these two properties, so that a change of colour, say, does not throw the view
    // back to the tree's range.
    if (identifier == ids::startpos || identifier == ids::endpos)
        applyVisibleRange();

    soundfiler.setScrubberPos (getDoubleProp (widgetData, ids::scrubberposition));
    applyColours();
    handleCommonUpdates (this, widgetData, false, identifier);
    // applyColours only stores the colours in the view; this makes them visible.
    soundfiler.repaint();
    repaint();
}

void VorristSoundfiler::handleAsyncUpdate()
{
    setFile (currentFile);
}

void VorristSoundfiler::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &soundfiler || owner == nullptr)
        return;

    // Read from the tree for each selection, so renamed channels take effect at the next one. One
    // name receives the start alone, and names after the second are ignored.
    const auto names = getChannelNames();

    // The view's own time base both ways: the host's rate converts nothing.
    if (names.size() >= 1)
        owner->writeChannel (names[0], static_cast<double> (SoundFileView::toSamples (soundfiler.regionStart)));

    if (names.size() >= 2)
        owner->writeChannel (names[1], static_cast<double> (SoundFileView::toSamples (soundfiler.regionLength)));
}
