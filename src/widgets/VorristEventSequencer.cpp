#include "VorristEventSequencer.h"

#include "FileUtilities.h"

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;

// A cell shows its caret only while it has the keyboard focus: every caret
// runs a timer, and thousands of them keep the message thread busy.
struct Cell : juce::TextEditor
{
    Cell() : juce::TextEditor (juce::String(), static_cast<juce::juce_wchar> (0)) { setCaretVisible (false); }

    void focusGained (FocusChangeType cause) override
    {
        setCaretVisible (true);
        juce::TextEditor::focusGained (cause);
    }

    void focusLost (FocusChangeType cause) override
    {
        juce::TextEditor::focusLost (cause);
        setCaretVisible (false);
    }
};

const juce::Identifier columnProperty ("Column");
const juce::Identifier rowProperty ("Row");

// The spelling a widget line stores, and the one the orchestra may set.
const juce::Identifier lineStepNumbers ("showstepnumbers");
const juce::Identifier stepNumbersProperty (ids::showstepnumbers);

juce::Colour colourOf (const juce::ValueTree& tree, const juce::Identifier& property)
{
    return juce::Colour::fromString (W::getStringProp (tree, property));
}

// A product of sizes, kept inside the range of int.
int product (int a, int b)
{
    return FileUtilities::truncateToInt (static_cast<double> (a) * static_cast<double> (b));
}

// Entry `index` of a list property, or nothing when the list is too short.
juce::String entryOf (const juce::var& list, int index)
{
    const auto* entries = list.getArray();
    return entries != nullptr && juce::isPositiveAndBelow (index, entries->size()) ? entries->getReference (index).toString()
                                                                                  : juce::String();
}

bool isNonEmptyList (const juce::var& value)
{
    const auto* entries = value.getArray();
    return entries != nullptr && ! entries->isEmpty();
}

void accentLabel (juce::Label& label, const juce::ValueTree& tree)
{
    label.setColour (juce::Label::outlineColourId, colourOf (tree, ids::outlinecolour));
    label.setColour (juce::Label::backgroundColourId, colourOf (tree, ids::backgroundcolour));
}
} // namespace

VorristEventSequencer::VorristEventSequencer (juce::ValueTree widgetTree, WidgetHost* editor)
    : WidgetBase (widgetTree, editor)
{
    setName (W::getStringProp (widgetData, ids::name));
    initialiseCommonAttributes (this, widgetData);

    addAndMakeVisible (viewport);
    viewport.setViewedComponent (&container, false);

    numRows = getIntProp (widgetData, ids::matrixrows);
    numColumns = getIntProp (widgetData, ids::matrixcols);
    limitCells();
    orientation = W::getStringProp (widgetData, ids::orientation);

    const auto height = getIntProp (widgetData, ids::height);
    auto cellHeight = getIntProp (widgetData, juce::Identifier (ids::cellheight));
    auto cellWidth = getIntProp (widgetData, juce::Identifier (ids::cellwidth));
    const auto stepEvery = getStepEvery (widgetData);

    // An empty grid has no rows to share the height.
    if (cellHeight == 0)
        cellHeight = numRows >= 1 ? height / numRows : 0;

    if (stepEvery >= 1 && numRows >= 1)
        buildStepNumbers (cellHeight, stepEvery);

    const auto rowsHeight = product (numRows, cellHeight);
    const auto rowsFit = rowsHeight < height;
    const auto stepColumn = stepEvery >= 1 ? stepNumberWidth : 0;
    // The scroll bars take the editor's width once the widget is on it.
    const auto scrollBarWidth = owner != nullptr ? owner->getWidgetLookAndFeel().getDefaultScrollbarWidth()
                                                 : viewport.getScrollBarThickness();
    const auto computedWidth = numColumns >= 1
                                 ? (getIntProp (widgetData, ids::width) - scrollBarWidth - stepColumn) / numColumns
                                 : 0;

    if (cellWidth != 0)
    {
        container.setSize (product (numColumns + 1, cellWidth), rowsHeight);
        viewport.setScrollBarsShown (! rowsFit, ! rowsFit, false, false);

        if (rowsFit)
            cellWidth = computedWidth;
    }
    else
    {
        container.setSize (getWidth(), rowsHeight);
        viewport.setScrollBarsShown (! rowsFit, false, false, false);
        cellWidth = computedWidth;
    }

    if (numColumns >= 1 && numRows >= 1)
        buildCells (cellWidth, cellHeight, stepEvery);

    // The step the channel names lights from the start, also in an editor
    // opened or rebuilt while the orchestra plays.
    currentStep = getIntProp (widgetData, ids::value);
    setColours (widgetData);
    updateCurrentStepPosition();
    seedCell (widgetData);

    // Cells seeded above keep their text on screen; the matrix starts blank.
    if (owner != nullptr)
    {
        owner->createEventMatrix (numColumns, numRows, channel);

        for (int column = 0; column < numColumns; ++column)
            for (int row = 0; row < numRows; ++row)
                owner->setEventMatrixData (column, row, channel, {});
    }
}

void VorristEventSequencer::limitCells()
{
    if (numRows < 1 || numColumns < 1 || static_cast<juce::int64> (numRows) * numColumns <= maxCells)
        return;

    const auto asked = juce::String (numRows) + " rows of " + juce::String (numColumns);
    numColumns = juce::jmin (numColumns, maxCells);
    numRows = maxCells / numColumns;

    if (owner != nullptr)
        owner->logMessage ("The event sequencer \"" + getName() + "\" asks for " + asked
                                            + " cells; it shows the first " + juce::String (numRows) + " rows of "
                                            + juce::String (numColumns) + " (a grid has at most "
                                            + juce::String (maxCells) + " cells)");
}

VorristEventSequencer::~VorristEventSequencer()
{
    cells.clear();
    stepNumbers.clear();
}

void VorristEventSequencer::buildStepNumbers (int cellHeight, int stepEvery)
{
    for (int row = 0; row < numRows; ++row)
    {
        const juce::String number (row + 1);
        auto* label = stepNumbers.add (std::make_unique<juce::Label> ("Number" + number, number));

        if (row % stepEvery == 0)
            accentLabel (*label, widgetData);

        label->setBounds (0, product (row, cellHeight), stepNumberWidth, cellHeight);
        container.addAndMakeVisible (label);
    }
}

void VorristEventSequencer::buildCells (int cellWidth, int cellHeight, int stepEvery)
{
    const auto left = stepEvery >= 1 ? stepNumberWidth : 0;

    for (int column = 0; column < numColumns; ++column)
    {
        auto* columnCells = cells.add (std::make_unique<juce::OwnedArray<juce::TextEditor>>());

        for (int row = 0; row < numRows; ++row)
        {
            auto* cell = columnCells->add (std::make_unique<Cell>());
            cell->setMultiLine (false);
            cell->setJustification (juce::Justification::left);
            container.addAndMakeVisible (cell);
            cell->getProperties().set (columnProperty, column);
            cell->getProperties().set (rowProperty, row);
            cell->addKeyListener (this);
            cell->setBounds (product (cellWidth, column) + left, product (row, cellHeight), cellWidth, cellHeight);

            // Every edit the user makes, wherever the caret stands, reaches
            // the matrix once the cell holds it.
            cell->onTextChange = [this, cell, column, row] { sendCell (column, row, cell->getText()); };
        }
    }
}

void VorristEventSequencer::resized()
{
    viewport.setBounds (getLocalBounds());
}

//==============================================================================
int VorristEventSequencer::getStepEvery (const juce::ValueTree& tree)
{
    return getIntProp (tree, tree.hasProperty (lineStepNumbers) ? lineStepNumbers : stepNumbersProperty);
}

juce::TextEditor* VorristEventSequencer::getCell (int column, int row) const
{
    if (! juce::isPositiveAndBelow (column, cells.size()))
        return nullptr;

    const auto* columnCells = cells.getUnchecked (column);
    return juce::isPositiveAndBelow (row, columnCells->size()) ? columnCells->getUnchecked (row) : nullptr;
}

juce::String VorristEventSequencer::getPrefixedText (int column, int row, const juce::String& text) const
{
    if (text.trim().isEmpty())
        return text;

    // With both lists the column's prefix wins.
    const auto columnPrefixes = W::getProperty (widgetData, ids::colprefix);

    if (isNonEmptyList (columnPrefixes))
        return entryOf (columnPrefixes, column) + text;

    const auto rowPrefixes = W::getProperty (widgetData, ids::rowprefix);

    if (isNonEmptyList (rowPrefixes))
        return entryOf (rowPrefixes, row) + text;

    return text;
}

void VorristEventSequencer::sendCell (int column, int row, const juce::String& text)
{
    if (owner != nullptr)
        owner->setEventMatrixData (column, row, channel, getPrefixedText (column, row, text));
}

void VorristEventSequencer::setCellData (int column, int row, const juce::String& text)
{
    auto* cell = getCell (column, row);

    if (cell == nullptr)
        return;

    // Shown without a change message: the text is sent here, once.
    cell->setText (text.trimStart(), false);
    sendCell (column, row, text);
}

void VorristEventSequencer::seedCell (const juce::ValueTree& tree)
{
    const auto data = W::getProperty (tree, ids::celldata);

    if (const auto* elements = data.getArray(); elements != nullptr && elements->size() == 3)
        setCellData (FileUtilities::truncateToInt (static_cast<double> (elements->getReference (0))),
                     FileUtilities::truncateToInt (static_cast<double> (elements->getReference (1))),
                     elements->getReference (2).toString());
}

//==============================================================================
bool VorristEventSequencer::keyPressed (const juce::KeyPress& key, juce::Component* component)
{
    auto* cell = dynamic_cast<juce::TextEditor*> (component);

    if (cell == nullptr || numRows < 1 || numColumns < 1)
        return false;

    auto column = static_cast<int> (cell->getProperties()[columnProperty]);
    auto row = static_cast<int> (cell->getProperties()[rowProperty]);
    const auto ctrl = key.getModifiers().isCtrlDown();
    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::returnKey)
    {
        setCellData (column, row, cell->getText());
        row = (row + 1) % numRows;
    }
    else if (code == juce::KeyPress::upKey)
        row = (row + numRows - 1) % numRows;
    else if (code == juce::KeyPress::downKey)
        row = (row + 1) % numRows;
    else if (code == juce::KeyPress::leftKey && ctrl)
        column = (column + numColumns - 1) % numColumns;
    else if (code == juce::KeyPress::rightKey && ctrl)
        column = (column + 1) % numColumns;
    else
        return false;

    moveTo (column, row);
    return false;
}

void VorristEventSequencer::moveTo (int column, int row)
{
    auto* target = getCell (column, row);

    if (target == nullptr)
        return;

    for (auto* columnCells : cells)
        for (auto* cell : *columnCells)
            cell->setHighlightedRegion (cell == target ? juce::Range<int> (0, cell->getTotalNumChars()) : juce::Range<int>());

    const auto top = target->getY();
    const auto visibleHeight = getHeight();
    viewport.setViewPosition (0, top > visibleHeight / 2 ? top + 3 * target->getHeight() - visibleHeight : 0);
    target->grabKeyboardFocus();
}

//==============================================================================
void VorristEventSequencer::updateCurrentStepPosition()
{
    // The cells belong to the message thread, or to a thread that holds its
    // lock (a plug-in host builds editors so); waiting for the lock here
    // could deadlock against the processor's callback lock.
    if (! juce::MessageManager::existsAndIsLockedByCurrentThread())
        return;

    const auto highlight = colourOf (widgetData, ids::highlightcolour);
    const auto background = colourOf (widgetData, ids::backgroundcolour);

    // Only cells whose colour changes are touched: those of the step lit
    // before and of the new one, or all of them for a new background.
    if (background != shownBackground)
    {
        for (int column = 0; column < cells.size(); ++column)
            for (int row = 0; row < cells.getUnchecked (column)->size(); ++row)
                paintCell (column, row, background);
    }
    else if (litStep != currentStep || highlight != shownHighlight)
    {
        paintStep (litStep, background);
    }

    paintStep (currentStep, highlight);
    litStep = currentStep;
    shownHighlight = highlight;
    shownBackground = background;
}

void VorristEventSequencer::paintStep (int step, juce::Colour colour)
{
    if (orientation == "vertical")
    {
        for (int column = 0; column < numColumns; ++column)
            paintCell (column, step, colour);
    }
    else
    {
        for (int row = 0; row < numRows; ++row)
            paintCell (step, row, colour);
    }
}

void VorristEventSequencer::paintCell (int column, int row, juce::Colour colour)
{
    auto* cell = getCell (column, row);

    if (cell == nullptr || (cell->isColourSpecified (juce::TextEditor::backgroundColourId)
                            && cell->findColour (juce::TextEditor::backgroundColourId) == colour))
        return;

    // A text editor does not repaint for a new colour by itself.
    cell->setColour (juce::TextEditor::backgroundColourId, colour);
    cell->repaint();
}

void VorristEventSequencer::setColours (const juce::ValueTree& tree)
{
    const auto background = colourOf (tree, ids::backgroundcolour);
    const auto font = colourOf (tree, ids::fontcolour);
    const auto activeCell = colourOf (tree, ids::activecellcolour);
    // Without an outline colour of its own the grid shows in a shade of its
    // background, so that cells of one colour do not melt into one box.
    const auto outline = tree.hasProperty (ids::outlinecolour) ? colourOf (tree, ids::outlinecolour)
                                                               : background.contrasting (0.25f);

    // Every cell takes the background; updateCurrentStepPosition lights the
    // step again.
    litStep = -1;
    shownBackground = background;

    for (auto* columnCells : cells)
    {
        for (auto* cell : *columnCells)
        {
            cell->setColour (juce::TextEditor::backgroundColourId, background);
            cell->applyColourToAllText (font, true);
            cell->setColour (juce::TextEditor::highlightColourId, activeCell);
            cell->setColour (juce::TextEditor::outlineColourId, outline);
            cell->setColour (juce::CaretComponent::caretColourId, font);
            cell->repaint();
        }
    }

    // Step numbers turned off later keep their labels, without accents.
    const auto stepEvery = getStepEvery (tree);

    for (int i = 0; i < stepNumbers.size(); ++i)
    {
        auto* label = stepNumbers.getUnchecked (i);
        label->setColour (juce::Label::textColourId, colourOf (tree, ids::textcolour));

        if (stepEvery >= 1 && i % stepEvery == 0)
            accentLabel (*label, tree);
    }
}

void VorristEventSequencer::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property == ids::value)
    {
        currentStep = getIntProp (widgetData, ids::value);
        updateCurrentStepPosition();
    }
    else if (property == ids::celldata)
    {
        seedCell (tree);
    }
    else
    {
        repaint();
        handleCommonUpdates (this, tree, false, property);
        setColours (tree);
        // The step the channel names stays lit in the new colours.
        updateCurrentStepPosition();
    }
}
