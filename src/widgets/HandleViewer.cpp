/*
 * Lays draggable handles over a table view and turns mouse presses and drags into new point
 * positions. A handle stores its place as fractions of the layer and gets its pixel bounds from
 * them, so resizing the layer loses no precision. Edits quantise the height, snap the x where the
 * point may move across, write the fractions back and end in tellOfEdit, whose change message
 * reaches the view through listenToHandle. The layer must sit inside a TableView before handles
 * are added, since it reads the view kind there. The handles array owns the handles.
 */
#include "HandleViewer.h"

#include "TableView.h"

#include <cmath>

namespace Vorrist
{
namespace
{
constexpr int deleteItem = 4;

// The sign matters: 2, 5 and 7 themselves are not editable, only their negatives.
bool isEditableGen (int gen)
{
    return gen == -2 || gen == -5 || gen == -7;
}

// A division by a zero width or height gives infinity or NaN, and both become 0 here, so a stored
// fraction stays within 0 to 1.
double clampUnit (double value)
{
    return std::isfinite (value) ? juce::jlimit (0.0, 1.0, value) : 0.0;
}

// Casting a double that an int cannot hold is undefined, so the value is limited first. The
// fraction is cut off, not rounded: 192.5 gives 192.
int toInt (double value)
{
    return std::isfinite (value) ? static_cast<int> (juce::jlimit (-1.0e9, 1.0e9, value)) : 0;
}
} // namespace

//==============================================================================
HandleComponent::HandleComponent (double x, double y, int handleIndex, int kind, juce::Colour handleColour)
    : index (handleIndex), xPosition (x), yPosition (y), colour (handleColour), viewKind (kind)
{
}

HandleComponent::~HandleComponent() = default;

void HandleComponent::tellOfEdit()
{
    // The mark is set before the message is sent because the message arrives later and several
    // sends may be merged into one.
    editPending = true;
    sendChangeMessage();
}

double HandleComponent::getReferenceX() const
{
    if (! isKnob())
        return getX();

    // The stored fraction is more exact than the knob's whole-pixel bounds: 0.5 in a layer 401
    // pixels wide gives 200.5, although the knob's left edge was cut to 193. Without a parent only
    // the bounds are left to go by.
    const auto* layer = getParentComponent();
    return layer != nullptr ? xPosition * layer->getWidth() : getX() + knobSize / 2.0;
}

HandleViewer* HandleComponent::getLayer() const
{
    // Null while the handle is in no layer; the mouse methods then do nothing.
    return dynamic_cast<HandleViewer*> (getParentComponent());
}

void HandleComponent::mouseEnter (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    message = "mouseEnter";
    sendChangeMessage();
}

void HandleComponent::mouseExit (const juce::MouseEvent&)
{
    message = "mouseUp";
}

void HandleComponent::mouseUp (const juce::MouseEvent&)
{
    message = "mouseUp";
}

void HandleComponent::mouseDown (const juce::MouseEvent& e)
{
    auto* layer = getLayer();

    if (layer == nullptr)
        return;

    // A knob is dragged by its centre, the point it stands for.
    mouseDownX = isKnob() ? juce::roundToInt (getReferenceX()) : getX() + getWidth() / 2;
    // The top edge is quantised, not the centre; mouseDrag adds half the height back before it
    // works out the new place.
    mouseDownY = toInt (layer->quantise (getY()));
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);

    if (e.mods.isRightButtonDown() && e.mods.isShiftDown())
    {
        // removeHandle may delete this very handle, so nothing of it may be touched afterwards and
        // the method returns at once.
        layer->removeHandle (this);
        return;
    }

    if (e.mods.isRightButtonDown())
    {
        juce::PopupMenu menu;
        menu.setLookAndFeel (&getTopLevelComponent()->getLookAndFeel());
        menu.addItem (deleteItem, "Delete");
        // The menu answers later, when the handle may already be gone. The safe pointer is then
        // null and the choice is ignored.
        juce::Component::SafePointer<HandleComponent> handle (this);
        menu.showMenuAsync (juce::PopupMenu::Options(), [handle] (int result)
                            {
                                if (result == deleteItem && handle != nullptr)
                                    if (auto* owner = handle->getLayer())
                                        owner->removeHandle (handle.getComponent());
                            });
    }

    message = "mouseDown";
    tellOfEdit();
}

void HandleComponent::mouseDrag (const juce::MouseEvent& e)
{
    auto* layer = getLayer();

    if (layer == nullptr)
        return;

    const auto layerWidth = layer->getWidth();
    // The neighbours come from the handle's place in the array, not from its index field, which
    // keeps the number given at creation when others are inserted before it. A handle that is not
    // in the array has position -1 and gets no neighbours; without the check below, -1 + 1 would
    // pick the first handle.
    const auto position = layer->indexOf (this);
    const auto* prev = layer->getHandle (position - 1);
    const auto* next = position >= 0 ? layer->getHandle (position + 1) : nullptr;
    const auto offset = e.getOffsetFromDragStart();
    const auto newX = mouseDownX + offset.x;
    int x = newX;

    if (viewKind == 2)
    {
        // A point of a GEN 2 table moves only up and down.
        x = mouseDownX;
    }
    else if (isKnob())
    {
        // The first and last knobs are held at the layer's edges. One in between stays right of
        // its left neighbour and at most a pixel past the right one: with neighbours at 100 and
        // 200, a drag to 90 gives 101 and a drag to 250 gives 201.
        if (prev == nullptr)
            x = 0;
        else if (next == nullptr)
            x = layerWidth;
        else
        {
            const auto left = toInt (prev->getReferenceX());
            const auto right = toInt (next->getReferenceX());
            x = left < newX ? (newX > right ? right + 1 : newX) : left + 1;
        }
    }
    else
    {
        const auto left = prev != nullptr ? prev->getX() + 1 : 0;
        const auto right = next != nullptr ? next->getX() - 1 : layerWidth;

        if (isFixed() && newX * 2 < layerWidth)
            x = 1;
        else if (isFixed() && newX * 2 > layerWidth)
            x = layerWidth;
        else
        {
            // A bar also keeps its own width clear of the neighbour before it. With that neighbour
            // at 100 and a width of 20 the limit is 121, so a drag to 125 gives 122, while a drag
            // to 140 is taken as it is if the next bar leaves room.
            const auto leftWithBar = left + getWidth();
            x = leftWithBar < newX - getWidth() / 2 ? (right < newX + 1 ? right : newX) : leftWithBar + 1;
        }
    }

    // The handle's centre is what gets limited and quantised, so it can reach both the top and the
    // bottom of the layer with half the handle hanging over.
    const auto target = juce::jlimit (0.0, static_cast<double> (layer->getHeight()),
                                      static_cast<double> (mouseDownY + offset.y + getHeight() / 2));
    const auto y = layer->quantise (target);
    const auto snappedX = layer->getSnapXPosition (x);

    // The bounds are cut to whole pixels, but the fractions below are taken from the exact values,
    // so that a later resize does not add up rounding.
    setTopLeftPosition (toInt (snappedX - (isKnob() ? knobSize / 2.0 : 0.0)), toInt (y - getHeight() / 2.0));
    xPosition = clampUnit (snappedX / layerWidth);
    yPosition = clampUnit (y / layer->getHeight());
    message = "mouseDrag";
    tellOfEdit();
}

void HandleComponent::paint (juce::Graphics& g)
{
    if (viewKind == 2)
        return;

    g.setColour (colour);

    if (isKnob())
    {
        // A circle of 9 pixels starting at 3 has its centre at 7.5, the middle of the 15-pixel
        // knob and so the point it stands for.
        g.drawEllipse (3.0f, 3.0f, 9.0f, 9.0f, 1.0f);
        return;
    }

    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());
    // A very small bar would give a negative size after the inset, hence the lower limit of 0.
    g.drawRoundedRectangle (1.2f, 1.2f, juce::jmax (0.0f, width - 2.4f), juce::jmax (0.0f, height - 2.4f), 2.0f, 1.0f);
    // The cast picks the overload that takes 0 to 255 rather than a fraction, so the outer outline
    // is about 70% opaque.
    g.setColour (colour.withAlpha (static_cast<juce::uint8> (0xB2)));
    g.drawRoundedRectangle (getLocalBounds().toFloat(), 2.0f, 1.0f);
}

//==============================================================================
HandleViewer::HandleViewer()
{
    // Neither the layer nor its handles take clicks until updateMouseInterception has run.
    setInterceptsMouseClicks (false, false);
}

HandleViewer::~HandleViewer()
{
    removeAllHandles();
}

TableView* HandleViewer::getView() const
{
    // Null until the layer has been placed somewhere inside a table view.
    return findParentComponentOfClass<TableView>();
}

void HandleViewer::updateMouseInterception()
{
    // genNumber is a plain field that does not call this by itself, so this has to follow a change
    // of it.
    setInterceptsMouseClicks (isEditableGen (genNumber), true);
}

double HandleViewer::getPixelsPerPoint() const
{
    return tableSize > 0.0 ? getWidth() / tableSize : 0.0;
}

// The width also decides the shape. A layer of 800 pixels over 40 points has 20 pixels per point
// and gets bars, 21 wide when created and 20 after a resize; over 1024 points it has less than one
// pixel each and gets knobs.
int HandleViewer::handleWidth (bool atCreation) const
{
    const auto s = getPixelsPerPoint();

    if (s <= 10.0)
        return HandleComponent::knobSize;

    return toInt (atCreation ? s + 1.0 : s);
}

double HandleViewer::getQuantisationStep() const
{
    auto* view = getView();
    const auto maximum = static_cast<double> (amplitudeRange.getEnd());

    if (view == nullptr || maximum == 0.0)
        return 0.0;

    // The amplitude increment as a share of the maximum, in pixels: an increment of 0.25 with a
    // maximum of 1 in a layer 200 high gives 50. A step that is negative or not finite counts as
    // no quantisation.
    const auto step = getHeight() * (view->ampIncrement / maximum);
    return std::isfinite (step) && step > 0.0 ? step : 0.0;
}

double HandleViewer::quantise (double y) const
{
    const auto step = getQuantisationStep();
    // Rounds to the nearest step: with a step of 50, y = 130 gives 150. Without a step y passes
    // through unchanged.
    return step > 0.0 ? std::round (y / step) * step : y;
}

int HandleViewer::getNumHandles() const
{
    return handles.size();
}

HandleComponent* HandleViewer::getHandle (int index) const
{
    // An index out of range gives null, which mouseDrag relies on at both ends of the array.
    return handles[index];
}

int HandleViewer::indexOf (const HandleComponent* handle) const
{
    return handles.indexOf (handle);
}

// Takes x as a fraction but y in pixels. A knob is centred on its point, while a bar starts at it;
// both are centred on y.
void HandleViewer::placeHandle (HandleComponent& handle, double x, double y)
{
    const auto width = handleWidth (true);
    const auto height = width == HandleComponent::knobSize ? HandleComponent::knobSize : 5;
    handle.setBounds (toInt (x * getWidth() - (width == HandleComponent::knobSize ? HandleComponent::knobSize / 2.0 : 0.0)),
                      toInt (y - height / 2.0), width, height);
}

void HandleViewer::listenToHandle (HandleComponent& handle)
{
    if (auto* view = getView())
        handle.addChangeListener (view);
}

void HandleViewer::addHandle (double x, double y, juce::Colour handleColour, bool on)
{
    auto* view = getView();

    if (view == nullptr)
        return;

    const auto height = getHeight();
    // A layer without height cannot turn y into a fraction, so the handle starts halfway down.
    auto handle = std::make_unique<HandleComponent> (x, height > 0 ? clampUnit (y / height) : 0.5, getNumHandles(),
                                                     view->viewKind, handleColour);
    placeHandle (*handle, x, y);
    listenToHandle (*handle);
    handle->on = on;

    // A point of a GEN 2 table draws nothing, and the layer sets the points
    // under the mouse: it stays hidden, so that tables of many thousands of
    // points cost nothing to paint or to find under the mouse.
    if (handle->viewKind == 2)
        addChildComponent (*handles.add (std::move (handle)));
    else
        addAndMakeVisible (*handles.add (std::move (handle)));
}

void HandleViewer::resized()
{
    // Bounds are worked out afresh from the fractions, never from the old bounds. At 0.25 of a
    // layer 400 wide the point lies at 100, and a knob's left edge at 92.
    const juce::ScopedLock lock (handles.getLock());
    const auto width = handleWidth (false);
    const auto knob = width == HandleComponent::knobSize;

    for (auto* handle : handles)
    {
        const auto height = knob ? HandleComponent::knobSize : 5;
        handle->setBounds (toInt (handle->xPosition * getWidth() - (knob ? width / 2.0 : 0.0)),
                           toInt (handle->yPosition * getHeight() - height / 2.0), width, height);
    }
}

void HandleViewer::mouseDown (const juce::MouseEvent& e)
{
    if (isEditableGen (genNumber))
        positionHandle (e);
}

void HandleViewer::mouseDrag (const juce::MouseEvent& e)
{
    // Only GEN 2 points are painted by dragging. On an on/off table each further move would flip
    // the points again.
    if (genNumber == -2 && ! onOffMode)
        positionHandle (e);
}

void HandleViewer::positionHandle (const juce::MouseEvent& e)
{
    auto* view = getView();

    if (view == nullptr || genNumber == 1 || tableSize > 44101.0)
        return;

    const auto mouse = e.getEventRelativeTo (this).position;
    const auto step = getQuantisationStep();
    // An increment as large as the whole maximum leaves just two levels, so a click flips the
    // point instead of reading the mouse height.
    const auto onOff = view->ampIncrement == static_cast<double> (amplitudeRange.getEnd());
    // Starts out true for a GEN 2 table, so that a click which hits no point never adds one.
    auto handled = std::abs (genNumber) == 2;
    const auto height = static_cast<double> (getHeight());
    const auto width = static_cast<double> (getWidth());

    {
        const juce::ScopedLock lock (handles.getLock());
        HandleComponent* lastHit = nullptr;

        for (int i = firstHandleReaching (mouse.x); i < handles.size(); ++i)
        {
            auto* handle = handles.getUnchecked (i);

            // The points of a table lie in order and keep their places.
            if (pointsKeepTheirPlaces() && handle->getX() >= mouse.x)
                break;

            if (! (handle->getX() < mouse.x && mouse.x < handle->getRight()))
                continue;

            double x = handle->getX();
            double y = 0.0;

            if (! onOff)
            {
                // A point of a table stays where it stands: one that followed
                // the mouse would be set again at every move and carried
                // along the whole drag.
                if (! pointsKeepTheirPlaces())
                    x = getSnapXPosition (mouse.x) - (handle->isKnob() ? HandleComponent::knobSize / 2.0 : 0.0);

                y = quantise (mouse.y);
            }
            else
            {
                handle->on = ! handle->on;
                y = quantise (height * (handle->on ? 1.0 : 0.0));
            }

            // y is the height of the handle's centre, while x is already its left edge.
            handle->setTopLeftPosition (toInt (x), toInt (y - handle->getHeight() / 2.0));

            // The stored fraction belongs to the point, so a knob's half width, taken off above,
            // is put back.
            if (! pointsKeepTheirPlaces())
                handle->xPosition = clampUnit ((x + (handle->isKnob() ? HandleComponent::knobSize / 2.0 : 0.0)) / width);

            handle->yPosition = clampUnit (y / height);
            lastHit = handle;
            handled = true;
        }

        // One message for all the points set: the view rebuilds the whole
        // table from its handles anyway.
        if (lastHit != nullptr)
            lastHit->tellOfEdit();
    }

    if (handled)
        return;

    const auto x = getSnapXPosition (mouse.x);
    const auto y = step > 0.0 ? std::round (mouse.y / step) * step : static_cast<double> (mouse.y);
    auto handle = std::make_unique<HandleComponent> (clampUnit (x / width), clampUnit (y / height), getNumHandles(),
                                                     view->viewKind, colour);
    placeHandle (*handle, handle->xPosition, y);
    // The listener is attached before the handle joins the layer, so the edit sent at the end
    // reaches the view.
    listenToHandle (*handle);

    const juce::ScopedLock lock (handles.getLock());
    // Finds the gap that x falls into: with handles at 0, 100 and 200, x = 150 gives place 2. The
    // order matters because mouseDrag takes a handle's limits from its neighbours in the array.
    int place = 0;

    for (int j = 1; j < handles.size(); ++j)
        if (handles[j - 1]->getReferenceX() <= x && x < handles[j]->getReferenceX())
            place = j;

    auto* added = handles.insert (place, handle.release());
    addAndMakeVisible (*added);
    added->tellOfEdit();
}

bool HandleViewer::pointsKeepTheirPlaces() const
{
    auto* view = getView();
    return view != nullptr && view->viewKind == 2;
}

// Needs the handles sorted by x. It gives the number of handles when none reaches that far, which
// ends the caller's loop before it starts.
int HandleViewer::firstHandleReaching (float x) const
{
    if (! pointsKeepTheirPlaces())
        return 0;

    // The points' handles lie left to right and are at most this wide: the
    // first that reaches x is found by halving, not by passing over the
    // tens of thousands before it.
    const auto widest = juce::jmax (handleWidth (true), handleWidth (false), HandleComponent::knobSize) + 1;
    // With knobs the widest is 16, so for x = 1000 the search finds the first handle whose left
    // edge is at 984 or beyond.
    const auto from = x - static_cast<float> (widest);
    int low = 0, high = handles.size();

    while (low < high)
    {
        const auto middle = (low + high) / 2;

        if (static_cast<float> (handles.getUnchecked (middle)->getX()) < from)
            low = middle + 1;
        else
            high = middle;
    }

    return low;
}

double HandleViewer::getSnapXPosition (double x) const
{
    const auto width = static_cast<double> (getWidth());

    // With less than one pixel per point there is nothing to snap to. An empty table is caught
    // here too, before the division.
    if (width < tableSize || tableSize <= 0.0)
        return x;

    const auto cell = width / tableSize;
    // Snaps down to the start of the point under x: 400 pixels over 40 points make cells of 10, so
    // 57 gives 50. Places before the layer give 0, places past the last point the full width.
    const auto k = std::floor (x / cell);

    if (x < 0.0)
        return 0.0;

    if (k < tableSize)
        return cell * k;

    return width;
}

bool HandleViewer::removeHandle (HandleComponent* handle)
{
    if (handle == nullptr || handle->isFixed() || handle->viewKind == 2)
        return false;

    const juce::ScopedLock lock (handles.getLock());

    if (! handles.contains (handle))
        return false;

    // This deletes the handle, so the caller's pointer is dead when the method returns true.
    handles.removeObject (handle, true);

    // The deleted handle can no longer send a message, so the first one left reports the edit.
    // When none is left the view is not told.
    if (auto* first = handles.getFirst())
        first->tellOfEdit();

    return true;
}

void HandleViewer::removeAllHandles()
{
    const juce::ScopedLock lock (handles.getLock());

    // Taken off from the last one, so that no handle is looked for among
    // all the others.
    removeAllChildren();
    // The handles are deleted here, already detached from the layer. No edit is reported.
    handles.clear();
}

// Has to run after the handles were added, since it marks those present at the time. isFixed reads
// the mark, and removeHandle refuses a handle that carries it. The sign counts for 5 and 7, not
// for 2.
void HandleViewer::fixEdgePoints (int gen)
{
    const juce::ScopedLock lock (handles.getLock());

    if ((gen == 5 || gen == 7) && handles.size() >= 2)
    {
        handles.getFirst()->getProperties().set ("fixedPos", true);
        handles.getLast()->getProperties().set ("fixedPos", true);
    }
    else if (gen == 2 || gen == -2)
    {
        for (auto* handle : handles)
            handle->getProperties().set ("fixedPos", true);
    }
}
} // namespace Vorrist
