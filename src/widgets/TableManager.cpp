/*
 * Stacks table views on top of each other or in rows, keeps their zoom and scrolling in step, and
 * turns statement tokens into draggable handles. addTable creates a view with its selector button
 * and registers the manager as listener to both, so clicks and scroll messages arrive in
 * changeListenerCallback, while scroll bars report to scrollBarMoved. Both scroll paths carry a
 * position over as a multiple of the visible length. Raising or adding a view can cover the
 * buttons, so such steps end in bringButtonsToFront. enableEditMode stores the tokens on a view
 * before buildHandles reads them from there.
 */
#include "TableManager.h"

#include <cmath>

namespace Vorrist
{
namespace
{
double numberOf (const juce::StringArray& tokens, int index)
{
    // An index past the end yields an empty string and so 0, which lets buildHandles read tokens
    // that a short statement lacks.
    return tokens[index].getDoubleValue();
}
} // namespace

TableManager::TableManager()
{
    for (auto* button : { &zoomInButton, &zoomOutButton })
    {
        button->addChangeListener (this);
        addAndMakeVisible (*button);
    }
}

TableManager::~TableManager()
{
    // Undoes the registrations made in addTable while the views still exist; they are destroyed
    // with the members after this body.
    for (auto* view : tables)
    {
        view->removeChangeListener (this);
        view->getScrollBar().removeListener (this);
    }
}

void TableManager::addTable (juce::Colour colour, int gen, juce::var ampRange, int tableNumber,
                             juce::ChangeListener* listener)
{
    auto* view = tables.add (std::make_unique<TableView>());
    view->getScrollBar().addListener (this);
    view->getHandleViewer().amplitudeRange = {};
    if (listener != nullptr)
        view->addChangeListener (listener);

    view->addChangeListener (this);

    if (ampRange.getArray() == nullptr || ampRange.getArray()->isEmpty())
        ampRange = juce::Array<juce::var> { -1, 1, 0, 0.01 };

    view->initialiseTable (tableNumber, colour, gen);
    view->setAmpRanges (ampRange);
    addAndMakeVisible (*view);

    // The button's name is the table number in text form. changeListenerCallback reads it back to
    // find the view, so a changed name would break the selection.
    auto* button = tableButtons.add (std::make_unique<RoundButton> (juce::String (tableNumber), colour));
    button->addChangeListener (this);
    addAndMakeVisible (*button);

    resized();
    bringButtonsToFront();
}

TableView* TableManager::findView (int tableNumber) const
{
    for (auto* view : tables)
        if (view->tableNumber == tableNumber)
            return view;

    return nullptr;
}

TableView* TableManager::getViewFor (int tableNumber) const
{
    if (auto* view = findView (tableNumber))
        return view;

    // Falls back to the first view, which suits the layout. Code that writes to a table uses
    // findView instead, so that an unknown number changes nothing.
    return tables.getFirst();
}

void TableManager::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void TableManager::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();

    for (auto* view : tables)
        view->setBounds (0, 0, width, height);

    if (auto* top = tables.getLast())
        top->drawGrid = true;

    if (const auto* layout = tableLayout.getArray())
    {
        // A layout of a single group leaves nothing to select between, so the selector buttons go.
        // The flag stays off for later calls too.
        if (layout->size() == 1)
            showTableButtons = false;

        zoomStripHeight = showZoomButtons ? 25 : 0;
        int y = 0;

        for (const auto& element : *layout)
        {
            const auto* group = element.getArray();

            if (group == nullptr || group->isEmpty())
                continue;

            const auto count = group->size();

            for (int k = 0; k < count; ++k)
            {
                auto* view = getViewFor (static_cast<int> (group->getReference (k)));

                // Null only when there are no views at all, since an unknown number gets the first
                // one.
                if (view == nullptr)
                    return;

                if (k == count - 1)
                {
                    // The last table of a group takes what is left below the rows above it, less 5
                    // pixels, and keeps its scroll bar settings. At height 425 with a 25 pixel
                    // zoom strip, two tables get a row of 200 and, from y = 200, one of 220.
                    view->setBounds (0, y, width, juce::jmax (0, height - y - 5));
                }
                else
                {
                    const auto rowHeight = (height - zoomStripHeight) / count;
                    const auto top = k * rowHeight;
                    view->showScrollBar = false;
                    view->scrollBarHeight = 0;
                    view->scrollStripHeight = 0;
                    // Called by hand because setBounds triggers resized only when the size
                    // changes; without it the new scroll bar settings might not take effect.
                    view->resized();
                    view->setBounds (0, top, width, juce::jmax (0, rowHeight));
                    y = top + rowHeight;
                }
            }
        }
    }
    else
    {
        zoomStripHeight = showZoomButtons ? 25 : 0;
    }

    bringButtonsToFront();
}

void TableManager::bringButtonsToFront()
{
    const auto width = getWidth();
    const auto height = getHeight();

    if (showZoomButtons)
    {
        zoomInButton.setBounds (width - 43, height - 20, 20, 20);
        zoomOutButton.setBounds (width - 20, height - 20, 20, 20);
        zoomInButton.setVisible (true);
        zoomOutButton.setVisible (true);
        zoomInButton.toFront (false);
        zoomOutButton.toFront (false);
    }
    else
    {
        zoomInButton.setVisible (false);
        zoomOutButton.setVisible (false);
    }

    for (int j = 0; j < tableButtons.size(); ++j)
    {
        auto* button = tableButtons[j];

        if (showTableButtons)
        {
            // Buttons run from right to left in the order the tables were added: with zoom buttons
            // shown, the first sits at width - 65 and the second at width - 83.
            button->setBounds ((showZoomButtons ? width - 65 : width - 20) - 18 * j, height - 18, 15, 15);
            button->setVisible (true);
            button->toFront (false);
        }
        else
        {
            button->setVisible (false);
        }
    }
}

void TableManager::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (auto* view = dynamic_cast<TableView*> (source))
    {
        if (view->getMessage() != "updateScrollingPosition")
            return;

        const auto length = view->getVisibleRange().getLength();

        for (auto* other : tables)
        {
            if (other == view || length <= 0.0)
                continue;

            const auto otherLength = other->getVisibleRange().getLength();
            // If this view shows 100 units and is scrolled to 200, it is two lengths in, so a view
            // showing 50 starts at 100. Tables of different sizes thus stay at the same relative
            // place.
            const auto start = static_cast<float> (view->getScrollPosition() / length * otherLength);
            other->setRange ({ start, start + otherLength }, true);
        }

        return;
    }

    auto* button = dynamic_cast<RoundButton*> (source);

    if (button == nullptr)
        return;

    if (button->getName() == "zoomIn")
    {
        // Steps add up here and are capped only when passed on, so views stop at 0.9. A single
        // zoom-out press undoes them all.
        stackZoom += 0.1;

        for (auto* view : tables)
            view->setZoomFactor (juce::jmin (stackZoom, 0.9));
    }
    else if (button->getName() == "zoomOut")
    {
        for (auto* view : tables)
            view->setZoomFactor (0.0);

        stackZoom = 0.0;
    }
    else
    {
        const auto number = button->getName().getIntValue();

        for (int i = 0; i < tables.size(); ++i)
        {
            auto* view = tables[i];

            if (view->tableNumber != number)
            {
                // The other views are dimmed to about half opacity whether the chosen one is being
                // shown or hidden.
                view->setAlpha (128.0f / 255.0f);
                continue;
            }

            if (button->clickState == 0)
            {
                view->setVisible (false);
                button->mode = "off";
            }
            else
            {
                view->setVisible (true);
                button->mode = "foreground";
                view->setAlpha (1.0f);

                for (auto* other : tableButtons)
                {
                    if (other == button)
                        continue;

                    other->mode = "background";
                    other->repaint();
                    button->clickState = 0;
                }

                view->toFront (false);
            }
        }

        button->repaint();
        // The chosen view was raised above its siblings, including the buttons, which must come
        // back on top to stay clickable.
        bringButtonsToFront();
    }

    repaint();
}

void TableManager::scrollBarMoved (juce::ScrollBar* bar, double newStart)
{
    const auto length = bar->getCurrentRange().getLength();

    // Written as a negation so that a NaN length is turned away along with zero and negative ones.
    if (! (length > 0.0))
        return;

    for (auto* view : tables)
    {
        const auto visible = view->getVisibleRange().getLength();
        const auto start = visible * (newStart / length);
        view->setRange ({ start, start + visible }, true);
    }
}

void TableManager::hideScrolling (TableView& view)
{
    // The zoom buttons belong to the whole stack, so hiding the scrolling of one view removes them
    // for all. The first resized then lays the rows out without the zoom strip.
    showZoomButtons = false;
    zoomInButton.setVisible (false);
    zoomOutButton.setVisible (false);
    resized();
    view.showScrollBar = false;
    view.scrollBarHeight = 0;
    view.resized();
    view.handleMargin = 0;
    view.resized();
}

void TableManager::setZoomFactor (double zoom)
{
    for (auto* view : tables)
    {
        // Decided for each view: a negative zoom, or a table of two points or fewer, takes the
        // scroll bar away instead of zooming.
        if (zoom >= 0.0 && view->getTableSize() > 2)
            view->setZoomFactor (zoom);
        else
            hideScrolling (*view);
    }
}

void TableManager::setGridColour (juce::Colour colour)
{
    for (auto* view : tables)
    {
        view->gridColour = colour;

        // A fully transparent colour also switches the grid off; other colours leave the flag as
        // it is.
        if (colour.getAlpha() == 0)
            view->drawGrid = false;

        view->repaint();
    }
}

void TableManager::setWaveform (const juce::Array<float, juce::CriticalSection>& points, int tableNumber,
                                bool resetRange)
{
    if (auto* view = findView (tableNumber))
        view->setWaveform (points, resetRange);
}

void TableManager::enableEditMode (juce::StringArray tokens, int tableNumber)
{
    for (auto* view : tables)
    {
        if (view->tableNumber != tableNumber)
            continue;

        // Stored before the rebuild, which reads the view's copy. An empty array, like a single
        // token, leaves the earlier statement in place.
        if (tokens.size() > 1)
            view->statementTokens = tokens;

        buildHandles (*view);
    }
}

void TableManager::buildHandles (TableView& view)
{
    // Only views with a negative GEN number get handles; for the others the existing ones are left
    // untouched.
    if (view.genNumber >= 0)
        return;

    const auto& tokens = view.statementTokens;
    auto& layer = view.getHandleViewer();

    // The largest and smallest values, from every second argument.
    auto largest = numberOf (tokens, 5);
    auto smallest = largest;

    // Reads tokens 5, 7, 9 and so on. For the arguments 0 512 1 512 0 these are 0, 1 and 0, so the
    // largest is 1.
    for (int t = 7; t < tokens.size(); t += 2)
    {
        largest = juce::jmax (largest, numberOf (tokens, t));
        smallest = juce::jmin (smallest, numberOf (tokens, t));
    }

    view.statementGen = tokens.size() >= 5 ? tokens[4].getIntValue() : 0;
    layer.removeAllHandles();
    layer.updateMouseInterception();

    // Checked after the old handles are removed, so an empty statement leaves the view without
    // handles.
    if (tokens.isEmpty())
        return;

    const auto range = view.getAmplitudeRange();
    const auto minimum = static_cast<double> (range.getStart());
    const auto span = static_cast<double> (range.getEnd()) - minimum;
    const auto height = static_cast<double> (layer.getHeight());
    // A GEN of 0 or more has its values divided by the largest, a negative one uses them as
    // written. With a largest of 4, a value of 2 counts as 0.5 under GEN 7 and as 2 under GEN -7;
    // a largest of 0 would divide by zero and is left out.
    const auto scale = view.statementGen >= 0 && largest != 0.0 ? largest : 1.0;

    // Pixel height of a value; mid-height for an empty amplitude range.
    const auto heightOf = [&] (double value)
    {
        const auto v = value / scale;

        if (span == 0.0)
            return height / 2.0;

        // Pixels grow downwards, hence 1 minus the fraction: in a range of -1 to 1 and a height of
        // 200, 0.5 lands at 50. Values above the range stop at the top edge.
        return juce::jmax ((1.0 - (v - minimum) / span) * height, 0.0);
    };

    const auto colour = view.tableColour;
    const auto size = static_cast<double> (view.getTableSize());

    if (view.viewKind == 2)
    {
        if (size <= 0.0)
            return;

        // One handle per point: values the statement leaves out are shown at
        // the height of its largest value.
        const auto listed = juce::jmin (tokens.size() - 5, view.getTableSize());

        for (int p = 0; p < listed; ++p)
        {
            const auto value = numberOf (tokens, p + 5);
            layer.addHandle (p / size, heightOf (value), colour, value == 1.0);
        }

        // Fewer than five tokens make listed negative, so the loop starts from 0 at the lowest.
        // With 8 points and 3 listed values, the handles from 3 / 8 onwards are filled in here.
        for (int p = juce::jmax (0, listed); p < view.getTableSize(); ++p)
            layer.addHandle (p / size, heightOf (largest), colour, false);

        layer.fixEdgePoints (2);
    }
    else if (view.viewKind == 5 || view.viewKind == 7)
    {
        const auto held = size > 0.0 ? size : 1.0;
        layer.addHandle (0.0, heightOf (numberOf (tokens, 5)), colour, false);
        double position = 0.0;

        for (int l = 6; l < tokens.size(); l += 2)
        {
            // Arguments after the first value come in pairs of a length and the value reached at
            // its end, so positions are running sums. In a table of 1024, 0 512 1 512 0 gives
            // handles at 0, 0.5 and 1. A last length without a value reads as 0.
            position += numberOf (tokens, l);
            layer.addHandle (position / held, heightOf (numberOf (tokens, l + 1)), colour, false);
        }

        layer.fixEdgePoints (view.viewKind);
    }
}
} // namespace Vorrist
