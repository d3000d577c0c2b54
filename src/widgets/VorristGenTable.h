#pragma once

#include "TableManager.h"
#include "WidgetBase.h"

#include <utility>
#include <vector>

// The "gentable" widget: one or more Csound function tables, or a sound
// file (`file`, shown as table 0, in the first `tableColour`; the tables
// then take the colours after it), in a stack of table views. Tables made
// with GEN -2, -5 or -7 get editing handles (shown while `active` is set);
// an edit rebuilds the table in Csound through the editor. A table of more
// than 44,100 points is drawn as a sound file is and cannot be edited: the
// log says so once the widget is editable. Setting `update`
// to 1 re-reads every table; while it stays 1 nothing else is applied.
class VorristGenTable : public juce::Component,
                                                public WidgetBase,
                        public juce::ChangeListener
{
public:
    VorristGenTable (juce::ValueTree widgetTree, WidgetHost* editor);
    ~VorristGenTable() override;

    void initialiseGenTable (juce::ValueTree widgetTree);
    void resized() override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override {}
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override {}
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged (juce::ValueTree&) override {}
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    Vorrist::TableManager& getTableManager() noexcept { return tableManager; }

    // The colour of entry i of a colour list, its last entry beyond it, the
    // default green for an empty list.
    static juce::Colour colourAt (const juce::var& colours, int index);

private:
    void rereadTables();
    void applyChanges (const juce::Identifier& identifier);
    void showRange (double start, double end);
    void setSampleView (Vorrist::TableView& view, const juce::Array<float, juce::CriticalSection>& values);
    // Logs, once, the tables that ask to be edited but are too long for it.
    void logTablesTooLongToEdit();

    float zoom = 0.0f;
    float startPosition = -1.0f;
    float endPosition = -1.0f;
    double scrubberPosition = 0.0;
    juce::var ampRange;
    juce::var tableColours;
    Vorrist::TableManager tableManager;
    juce::Array<float, juce::CriticalSection> points;
    juce::AudioBuffer<float> samples;
    juce::var tableNumbers;
    // Editable tables shown as waveforms, not yet said in the log: number, points.
    std::vector<std::pair<int, int>> tooLongToEdit;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorristGenTable)
};
