#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Vorrist
{
class TableView;
class HandleViewer;

// One editing handle of a table view: a breakpoint of a GEN 5 or 7 table
// (a 15-pixel knob, or a bar when a point is wider than 10 pixels) or one
// point of a GEN 2 table (a hidden bar). Its place is kept relative to
// the layer (0 to 1 across, 0 to 1 down from the amplitude maximum). Every
// press and drag broadcasts to the view, which rebuilds the table.
class HandleComponent : public juce::Component,
                        public juce::ChangeBroadcaster
{
public:
    HandleComponent (double x, double y, int index, int viewKind, juce::Colour colour);
    ~HandleComponent() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;

    bool isKnob() const noexcept { return getWidth() == knobSize; }
    bool isFixed() const { return getProperties()["fixedPos"]; }
    // The x of the point it stands for: a knob's centre (where its relative
    // position puts it), a bar's left edge.
    double getReferenceX() const;

    static constexpr int knobSize = 15;

    // Tells the view that the handle's table changed. The change message
    // arrives later, with `message` as it is then (the pointer entering the
    // knob just made under it rewrites it): the mark keeps the edit.
    void tellOfEdit();

    int index = 0;
    int mouseDownX = 0;
    int mouseDownY = 0;
    juce::String message;
    // An edit was made since the view last heard of this handle.
    bool editPending = false;
    double xPosition = 0.0;
    double yPosition = 0.0;
    bool on = false;
    juce::Colour colour;
    int viewKind = 0;

private:
    HandleViewer* getLayer() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HandleComponent)
};

// The layer of editing handles that lies over a table view, spanning the
// whole table at the view's magnification. It takes clicks only while its
// table is editable (GEN -2, -5 or -7): a click on a GEN 5 or 7 table adds
// a breakpoint, a click or drag on a GEN 2 table sets the points under the
// mouse (toggles them on an on/off table).
class HandleViewer : public juce::Component
{
public:
    HandleViewer();
    ~HandleViewer() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void resized() override;

    // Adds a handle at relative x and pixel height y.
    void addHandle (double x, double y, juce::Colour colour, bool on);
    void positionHandle (const juce::MouseEvent& e);
    double getSnapXPosition (double x) const;
    // Deletes a handle unless it is fixed or a GEN 2 point; true when it did.
    bool removeHandle (HandleComponent* handle);
    void removeAllHandles();
    void fixEdgePoints (int gen);

    // Clicks reach the layer only for an editable GEN number; its handles
    // always take theirs.
    void updateMouseInterception();

    // Pixels per point (0 for an empty table), the handle shape's width and
    // the vertical quantisation step in pixels (0: none).
    double getPixelsPerPoint() const;
    int handleWidth (bool atCreation) const;
    double getQuantisationStep() const;
    double quantise (double y) const;

    int getNumHandles() const;
    HandleComponent* getHandle (int index) const;
    int indexOf (const HandleComponent* handle) const;
    TableView* getView() const;

    juce::OwnedArray<HandleComponent, juce::CriticalSection> handles;
    bool onOffMode = false;
    double tableSize = 0.0;
    juce::Range<float> amplitudeRange;
    juce::Colour colour;
    int genNumber = 0;

private:
    // The handles of a GEN 2 table stand for its points, in order, and never
    // move across.
    bool pointsKeepTheirPlaces() const;
    // The index of the first handle that may reach across x.
    int firstHandleReaching (float x) const;
    void placeHandle (HandleComponent& handle, double x, double y);
    void listenToHandle (HandleComponent& handle);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HandleViewer)
};
} // namespace Vorrist
