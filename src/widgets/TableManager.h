#pragma once

#include "TableView.h"
#include "RoundButton.h"

namespace Vorrist
{
// The stack of table views of a table widget: one view per table at the
// same place (or in rows for tables joined in the layout), two zoom buttons
// and a selector button per table. Zoom and grid settings apply to every
// view, and scrolling one view scrolls the others in step.
class TableManager : public juce::Component,
                     private juce::ScrollBar::Listener,
                     public juce::ChangeListener
{
public:
    TableManager();
    ~TableManager() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // Creates a view and its selector button; the listener (the widget)
    // hears the view's messages. An empty amplitude range list becomes
    // [-1, 1, 0, 0.01].
    void addTable (juce::Colour colour, int gen, juce::var ampRange, int tableNumber, juce::ChangeListener* listener);
    void setZoomFactor (double zoom);
    void setGridColour (juce::Colour colour);
    void setWaveform (const juce::Array<float, juce::CriticalSection>& points, int tableNumber, bool resetRange);
    // Rebuilds the handles of the views of that table from its statement
    // tokens ("", number, "0", size, GEN, arguments); a single token
    // rebuilds from the tokens stored before.
    void enableEditMode (juce::StringArray tokens, int tableNumber);
    void bringButtonsToFront();

    // The view of that table number: the first view when none has it, null
    // without views.
    TableView* getViewFor (int tableNumber) const;
    TableView* findView (int tableNumber) const;

    double stackZoom = 0.0;
    juce::var tableLayout;
    bool showTableButtons = true;
    bool showZoomButtons = true;
    int zoomStripHeight = 25;
    juce::Colour backgroundColour { 0xff030a0e };
    RoundButton zoomInButton { "zoomIn", juce::Colours::white };
    RoundButton zoomOutButton { "zoomOut", juce::Colours::white };
    juce::OwnedArray<RoundButton> tableButtons;
    juce::OwnedArray<TableView> tables;

private:
    void scrollBarMoved (juce::ScrollBar* bar, double newStart) override;
    void hideScrolling (TableView& view);
    void buildHandles (TableView& view);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TableManager)
};
} // namespace Vorrist
