#pragma once

#include "SoundFileView.h"
#include "WidgetBase.h"

// The "soundfiler" widget: a sound-file view (SoundFileView) of the sound file
// `file` (relative to the document's folder, read through the bounded sound
// reader) or of the function tables `tableNumber` (the last one stays
// shown), kept in step with its tree: `file` and `update` reload the file,
// `zoom`, `startPos`/`endPos` (samples) and `scrubberPosition` (samples)
// move the view, `colour` and `tableBackgroundColour` recolour it. Table
// numbers, `showScrubber` and `scrollbars` are read once, when it is built.
//
// A click or drag in the view writes the selection to the channels: its
// start in samples to the first, its length in samples to the second. The
// view's time base (44100 per second) is used both ways, whatever the host's
// rate, so the numbers sent name the samples selected. Message thread only;
// files named by a tree change are read after the change, never inside it.
class VorristSoundfiler : public juce::Component,
                                                    public WidgetBase,
                          public juce::ChangeListener,
                          public juce::AsyncUpdater
{
public:
    VorristSoundfiler (juce::ValueTree widgetTree, WidgetHost* editor, int sampleRate);

    // The processor's rate as a whole number: 44100 until a host prepares it.
    static int hostRateOf (const WidgetHost& editor);
    ~VorristSoundfiler() override;

    void resized() override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override {}
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override {}
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged (juce::ValueTree&) override {}

    // Sends the view's selection to the channels.
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // Shows the sound file a name stands for, resolved against the
    // document's folder.
    void setFile (const juce::String& path);

    SoundFileView& getView() noexcept { return soundfiler; }

    // Reads the file that a tree change asked for.
    void handleAsyncUpdate() override;

private:
    void applyVisibleRange();
    void showTables();
    void applyColours();
    juce::StringArray getChannelNames() const;

    SoundFileView soundfiler;
    juce::String currentFile;
    float zoom = 0.0f;
    const double positionSampleRate = SoundFileView::timeBaseRate;
    juce::Array<float, juce::CriticalSection> tableValues;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorristSoundfiler)
};
