/*
 * Shows a grid of text cells with one step highlighted, and copies cell text into the host's event
 * matrix. The constructor settles the counts and sizes, lays out empty slots, colours them, lights
 * the current step, seeds one cell and then creates the matrix. Cells are built on demand: Grid
 * paints the unbuilt ones from texts, and getCell turns a slot into an editor when it is pressed
 * or reached by key. Typing goes through onTextChange to sendCell, while setCellData serves the
 * Return key and seeding. currentStep is the step asked for and litStep the one on screen;
 * updateCurrentStepPosition brings them together.
 */
#include "VorristEventSequencer.h"

#include "FileUtilities.h"
#include "LookAndFeelShared.h"

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;

// A cell shows its caret only while it has the keyboard focus: every caret
// runs a timer, and thousands of them keep the message thread busy.
struct Cell : juce::TextEditor
{
    // The caret starts hidden because a new cell has no focus yet; the two focus handlers switch
    // it from then on.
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

// A step number on a backdrop of its own, so that it reads on any form: the
// marked ones on the cells' background in an outline, the others on a
// shade of it. The number is drawn whole, in the largest font up to
// maxFontHeight that fits its box, in the text colour unless that is too
// close to the backdrop's.
struct StepNumber : juce::Label
{
    StepNumber (const juce::String& name, const juce::String& number) : juce::Label (name, number) {}

    void paint (juce::Graphics& g) override
    {
        const auto area = getLocalBounds();
        // Made opaque so that the contrast test below compares against the colour really on
        // screen, not one blended with whatever lies behind.
        const auto backdrop = findColour (backgroundColourId).withAlpha (1.0f);
        g.fillAll (backdrop);

        const auto room = area.toFloat().reduced (1.0f);
        auto font = juce::Font (juce::jmin (maxFontHeight, room.getHeight()), marked ? juce::Font::bold : juce::Font::plain);

        // Shrinks the height in proportion to the overflow: a 14 high font whose text is 30 wide
        // in a room of 20 becomes 9.33 high. The test for a positive width keeps the division
        // valid.
        if (const auto width = font.getStringWidthFloat (getText()); width > room.getWidth() && width > 0.0f)
            font.setHeight (font.getHeight() * room.getWidth() / width);

        g.setFont (font);
        g.setColour (LookAndFeelShared::readableOn (findColour (textColourId).withAlpha (1.0f), backdrop));
        g.drawText (getText(), area, juce::Justification::centred, false);

        if (marked)
        {
            g.setColour (findColour (outlineColourId));
            g.drawRect (area);
        }
    }

    static constexpr float maxFontHeight = 14.0f;
    bool marked = false;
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
    // Multiplied as doubles because an int product could overflow before it is limited.
    return FileUtilities::truncateToInt (static_cast<double> (a) * static_cast<double> (b));
}

// Entry `index` of a list property, or nothing when the list is too short.
juce::String entryOf (const juce::var& list, int index)
{
    // getArray gives null for a value that is not a list, which counts here as a list too short.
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

    // The outline and the bold font come from this flag in StepNumber::paint, so it has to change
    // together with the colours. A label of another type just gets the colours.
    if (auto* number = dynamic_cast<StepNumber*> (&label))
        number->marked = true;
}

void plainLabel (juce::Label& label, const juce::ValueTree& tree)
{
    label.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    label.setColour (juce::Label::backgroundColourId, colourOf (tree, ids::backgroundcolour).withAlpha (1.0f).contrasting (0.12f));

    if (auto* number = dynamic_cast<StepNumber*> (&label))
        number->marked = false;
}
} // namespace

//==============================================================================
// The scrolled area: it holds the step numbers and the cells that have been
// built, and draws the others as they look, in the rows it is asked to
// paint. A press on a cell not yet built builds it and hands it the keys.
class VorristEventSequencer::Grid : public juce::Component
{
public:
    // The sequencer owns this component through container, so the reference stays valid for the
    // grid's whole life.
    explicit Grid (VorristEventSequencer& owningSequencer) : sequencer (owningSequencer) {}

    void paint (juce::Graphics& g) override
    {
        const auto& s = sequencer;

        // Guards the divisions below and the upper limits of jlimit, which would be -1 in a grid
        // without rows or columns.
        if (s.cellWidth <= 0 || s.cellHeight <= 0 || s.cells.empty())
            return;

        const auto clip = g.getClipBounds();
        // Limits painting to the cells under the clip. With cellLeft 30 and cellWidth 50, a clip
        // from x 130 to 230 gives columns 2 to 4. The limits keep clips over the step numbers or
        // past the last cell inside the grid.
        const auto firstColumn = juce::jlimit (0, s.numColumns - 1, (clip.getX() - s.cellLeft) / s.cellWidth);
        const auto lastColumn = juce::jlimit (0, s.numColumns - 1, (clip.getRight() - s.cellLeft) / s.cellWidth);
        const auto firstRow = juce::jlimit (0, s.numRows - 1, clip.getY() / s.cellHeight);
        const auto lastRow = juce::jlimit (0, s.numRows - 1, clip.getBottom() / s.cellHeight);
        const juce::Font font (textHeight);

        for (int column = firstColumn; column <= lastColumn; ++column)
        {
            for (int row = firstRow; row <= lastRow; ++row)
            {
                // A built cell is a child component and paints itself on top, so drawing it here
                // would be wasted.
                if (s.cells[static_cast<size_t> (s.cellIndex (column, row))] != nullptr)
                    continue;

                const auto area = s.cellBounds (column, row);
                g.setColour (s.cellBackground (column, row));
                g.fillRect (area);
                g.setColour (s.outlineColour);
                g.drawRect (area);

                if (const auto& text = s.texts[static_cast<size_t> (s.cellIndex (column, row))]; text.isNotEmpty())
                {
                    g.setColour (s.fontColour);
                    g.setFont (font);
                    g.drawText (text, area.withTrimmedLeft (textIndent), juce::Justification::centredLeft, false);
                }
            }
        }
    }

    void mouseDown (const juce::MouseEvent& event) override
    {
        const auto& s = sequencer;

        // Without the test of x, a press just left of the cells would reach column 0, because
        // integer division rounds -5 / 50 to 0.
        if (s.cellWidth <= 0 || s.cellHeight <= 0 || event.x < s.cellLeft)
            return;

        const auto column = (event.x - s.cellLeft) / s.cellWidth;
        const auto row = event.y / s.cellHeight;

        // getCell builds the editor if there is none yet. The press itself went to the grid, so
        // the focus and the caret have to be handed over by hand.
        if (auto* cell = s.isInGrid (column, row) ? s.getCell (column, row) : nullptr)
        {
            cell->grabKeyboardFocus();
            cell->moveCaretToEnd();
        }
    }

    // As a text editor lays out its text.
    static constexpr float textHeight = 14.0f;
    static constexpr int textIndent = 4;

private:
    VorristEventSequencer& sequencer;
};

//==============================================================================
VorristEventSequencer::VorristEventSequencer (juce::ValueTree widgetTree, WidgetHost* editor)
    : WidgetBase (widgetTree, editor), container (std::make_unique<Grid> (*this))
{
    // Set before limitCells, whose log message quotes the name.
    setName (W::getStringProp (widgetData, ids::name));
    initialiseCommonAttributes (this, widgetData);

    addAndMakeVisible (viewport);
    // The false leaves ownership with the container pointer; the viewport must not delete the
    // grid.
    viewport.setViewedComponent (container.get(), false);

    numRows = getIntProp (widgetData, ids::matrixrows);
    numColumns = getIntProp (widgetData, ids::matrixcols);
    // Has to come before the sizes below, which are all worked out from the row and column counts.
    limitCells();
    stepsAreRows = W::getStringProp (widgetData, ids::orientation) == "vertical";

    const auto height = getIntProp (widgetData, ids::height);
    auto rowHeight = getIntProp (widgetData, juce::Identifier (ids::cellheight));
    auto columnWidth = getIntProp (widgetData, juce::Identifier (ids::cellwidth));
    const auto stepEvery = getStepEvery (widgetData);

    // An empty grid has no rows to share the height.
    if (rowHeight == 0)
        rowHeight = numRows >= 1 ? height / numRows : 0;

    if (stepEvery >= 1 && numRows >= 1)
        buildStepNumbers (rowHeight, stepEvery);

    const auto rowsHeight = product (numRows, rowHeight);
    // Strictly less: rows that fill the height exactly count as not fitting and get a scroll bar.
    const auto rowsFit = rowsHeight < height;
    const auto stepColumn = stepEvery >= 1 ? stepNumberWidth : 0;
    // The scroll bars take the editor's width once the widget is on it.
    const auto scrollBarWidth = owner != nullptr ? owner->getWidgetLookAndFeel().getDefaultScrollbarWidth()
                                                 : viewport.getScrollBarThickness();
    // Shares what is left of the width among the columns. A widget 500 wide with a bar of 10, a
    // step column of 30 and 4 columns gives (500 - 10 - 30) / 4 = 115.
    const auto computedWidth = numColumns >= 1
                                 ? (getIntProp (widgetData, ids::width) - scrollBarWidth - stepColumn) / numColumns
                                 : 0;

    if (columnWidth != 0)
    {
        // The extra column's width makes room for the step numbers at the left. When the rows fit,
        // both scroll bars are off and columns past the edge could not be reached, so the computed
        // width takes over.
        container->setSize (product (numColumns + 1, columnWidth), rowsHeight);
        viewport.setScrollBarsShown (! rowsFit, ! rowsFit, false, false);

        if (rowsFit)
            columnWidth = computedWidth;
    }
    else
    {
        container->setSize (getWidth(), rowsHeight);
        viewport.setScrollBarsShown (! rowsFit, false, false, false);
        columnWidth = computedWidth;
    }

    // Without this call cells stays empty, which the other methods read as having no grid.
    if (numColumns >= 1 && numRows >= 1)
        layOutCells (columnWidth, rowHeight, stepEvery);

    // The step the channel names lights from the start, also in an editor
    // opened or rebuilt while the orchestra plays.
    currentStep = getIntProp (widgetData, ids::value);
    // Colours come first, because setColours clears litStep and the next call lights the step
    // again. Seeding follows, so that it works on a grid already laid out and coloured.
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
    // The product is taken in 64 bits because two large counts can overflow an int.
    if (numRows < 1 || numColumns < 1 || static_cast<juce::int64> (numRows) * numColumns <= maxCells)
        return;

    const auto asked = juce::String (numRows) + " rows of " + juce::String (numColumns);
    // Columns are limited first, so that the division leaves at least one row. If maxCells were
    // 1000, 300 rows of 10 would become 100 rows of 10.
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
    // The cells and labels are children of the container and go before it. The viewport then lets
    // go of the container, which is still alive here and is destroyed with the members.
    cells.clear();
    stepNumbers.clear();
    viewport.setViewedComponent (nullptr, false);
}

juce::Component& VorristEventSequencer::getContainer() noexcept
{
    return *container;
}

void VorristEventSequencer::buildStepNumbers (int rowHeight, int stepEvery)
{
    for (int row = 0; row < numRows; ++row)
    {
        const juce::String number (row + 1);
        auto* label = stepNumbers.add (std::make_unique<StepNumber> ("Number" + number, number));

        // Marks the first row of each group: with stepEvery 4 the labels 1, 5 and 9 are accented.
        // The caller makes sure that stepEvery is at least 1, since this divides by it.
        if (row % stepEvery == 0)
            accentLabel (*label, widgetData);
        else
            plainLabel (*label, widgetData);

        label->setBounds (0, product (row, rowHeight), stepNumberWidth, rowHeight);
        container->addAndMakeVisible (label);
    }
}

void VorristEventSequencer::layOutCells (int columnWidth, int rowHeight, int stepEvery)
{
    cellLeft = stepEvery >= 1 ? stepNumberWidth : 0;
    cellWidth = columnWidth;
    cellHeight = rowHeight;

    const auto count = static_cast<size_t> (numColumns) * static_cast<size_t> (numRows);
    // Fills cells with null pointers and texts with empty strings, one per cell; no editor is
    // created here. The two vectors share the index that cellIndex gives.
    cells.resize (count);
    texts.resize (count);
}

bool VorristEventSequencer::isInGrid (int column, int row) const noexcept
{
    return ! cells.empty() && juce::isPositiveAndBelow (column, numColumns) && juce::isPositiveAndBelow (row, numRows);
}

juce::Rectangle<int> VorristEventSequencer::cellBounds (int column, int row) const
{
    return { product (cellWidth, column) + cellLeft, product (row, cellHeight), cellWidth, cellHeight };
}

juce::Colour VorristEventSequencer::cellBackground (int column, int row) const
{
    // A litStep of -1 means no step is lit. Built and unbuilt cells both take their colour from
    // here, so they look alike.
    return litStep >= 0 && stepOf (column, row) == litStep ? shownHighlight : shownBackground;
}

// Fills an empty slot with an editor that takes over the text and colours Grid was painting. From
// then on the editor holds the cell's text and the entry in texts is no longer read, which is why
// getCellText and setCellData look for a built cell first.
juce::TextEditor* VorristEventSequencer::buildCell (int column, int row) const
{
    auto& slot = cells[static_cast<size_t> (cellIndex (column, row))];
    auto cell = std::make_unique<Cell>();
    cell->setMultiLine (false);
    cell->setJustification (juce::Justification::left);
    // keyPressed receives just the component, and finds out from these two properties which cell
    // it is.
    cell->getProperties().set (columnProperty, column);
    cell->getProperties().set (rowProperty, row);
    cell->setBounds (cellBounds (column, row));
    colourCell (*cell, column, row);
    // Set silently and before onTextChange is attached, so building a cell sends nothing to the
    // matrix.
    cell->setText (texts[static_cast<size_t> (cellIndex (column, row))], false);

    // getCell is const although it builds on demand; the listener and the callback need a
    // non-const sequencer.
    auto* self = const_cast<VorristEventSequencer*> (this);
    cell->addKeyListener (self);
    auto* built = cell.get();

    // Every edit the user makes, wherever the caret stands, reaches the
    // matrix once the cell holds it.
    cell->onTextChange = [self, built, column, row] { self->sendCell (column, row, built->getText()); };

    // built was taken before the move and stays valid, as the editor itself does not move. The
    // callback keeps the same pointer, which is sound because the editor owns the callback.
    slot = std::move (cell);
    container->addAndMakeVisible (built);
    return built;
}

void VorristEventSequencer::colourCell (juce::TextEditor& cell, int column, int row) const
{
    cell.setColour (juce::TextEditor::backgroundColourId, cellBackground (column, row));
    cell.setColour (juce::TextEditor::textColourId, fontColour);
    // setColour affects text typed later; what the cell already holds has to be recoloured
    // separately.
    cell.applyColourToAllText (fontColour, true);
    cell.setColour (juce::TextEditor::highlightColourId, activeCellColour);
    cell.setColour (juce::TextEditor::outlineColourId, outlineColour);
    cell.setColour (juce::CaretComponent::caretColourId, fontColour);
}

void VorristEventSequencer::resized()
{
    viewport.setBounds (getLocalBounds());
}

//==============================================================================
int VorristEventSequencer::getStepEvery (const juce::ValueTree& tree)
{
    // The widget line's spelling wins when both are present. A result below 1 means no step
    // numbers.
    return getIntProp (tree, tree.hasProperty (lineStepNumbers) ? lineStepNumbers : stepNumbersProperty);
}

juce::TextEditor* VorristEventSequencer::getCell (int column, int row) const
{
    if (! isInGrid (column, row))
        return nullptr;

    if (auto* built = findBuiltCell (column, row))
        return built;

    // The lookup has a side effect: it creates the editor. Code that merely wants to read or
    // recolour should use findBuiltCell or getCellText, or a pass over the grid would build all of
    // it.
    return buildCell (column, row);
}

juce::TextEditor* VorristEventSequencer::findBuiltCell (int column, int row) const
{
    return isInGrid (column, row) ? cells[static_cast<size_t> (cellIndex (column, row))].get() : nullptr;
}

juce::String VorristEventSequencer::getCellText (int column, int row) const
{
    if (auto* built = findBuiltCell (column, row))
        return built->getText();

    return isInGrid (column, row) ? texts[static_cast<size_t> (cellIndex (column, row))] : juce::String();
}

juce::String VorristEventSequencer::getPrefixedText (int column, int row, const juce::String& text) const
{
    // Blank text goes out without a prefix, so that an emptied cell does not turn into an event
    // made of the prefix alone.
    if (text.trim().isEmpty())
        return text;

    // With both lists the column's prefix wins.
    const auto columnPrefixes = W::getProperty (widgetData, ids::colprefix);

    // A column list that is too short gives an empty prefix for the columns beyond it; the row
    // list is not consulted then. With a list of two entries, column 2 gets its text unchanged.
    if (isNonEmptyList (columnPrefixes))
        return entryOf (columnPrefixes, column) + text;

    const auto rowPrefixes = W::getProperty (widgetData, ids::rowprefix);

    if (isNonEmptyList (rowPrefixes))
        return entryOf (rowPrefixes, row) + text;

    return text;
}

void VorristEventSequencer::sendCell (int column, int row, const juce::String& text)
{
    // The prefix exists in the matrix alone. The cell goes on showing what was typed, so sending
    // it again does not add the prefix twice.
    if (owner != nullptr)
        owner->setEventMatrixData (column, row, channel, getPrefixedText (column, row, text));
}

void VorristEventSequencer::setCellData (int column, int row, const juce::String& text)
{
    if (! isInGrid (column, row))
        return;

    // Shown without a change message: the text is sent here, once.
    if (auto* cell = findBuiltCell (column, row))
    {
        cell->setText (text.trimStart(), false);
    }
    else
    {
        texts[static_cast<size_t> (cellIndex (column, row))] = text.trimStart();
        // There is no editor to show the new text, so the grid has to paint that area again.
        container->repaint (cellBounds (column, row));
    }

    sendCell (column, row, text);
}

void VorristEventSequencer::seedCell (const juce::ValueTree& tree)
{
    const auto data = W::getProperty (tree, ids::celldata);

    // Expects exactly column, row and text; a list of another length is ignored. A position
    // outside the grid is turned away by setCellData.
    if (const auto* elements = data.getArray(); elements != nullptr && elements->size() == 3)
        setCellData (FileUtilities::truncateToInt (static_cast<double> (elements->getReference (0))),
                     FileUtilities::truncateToInt (static_cast<double> (elements->getReference (1))),
                     elements->getReference (2).toString());
}

//==============================================================================
bool VorristEventSequencer::keyPressed (const juce::KeyPress& key, juce::Component* component)
{
    // Handles the keys that move between cells. False is returned in each case, so the key also
    // goes on to its usual handling.
    auto* cell = dynamic_cast<juce::TextEditor*> (component);

    if (cell == nullptr || numRows < 1 || numColumns < 1)
        return false;

    auto column = static_cast<int> (cell->getProperties()[columnProperty]);
    auto row = static_cast<int> (cell->getProperties()[rowProperty]);
    // Left and right change the column just with ctrl held; without it they are left to the editor
    // for moving the caret.
    const auto ctrl = key.getModifiers().isCtrlDown();
    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::returnKey)
    {
        // Sends the text even if it was not edited, so Return can repeat a cell's event. The move
        // to the next row comes after, since row still names the cell being sent.
        setCellData (column, row, cell->getText());
        // The remainder wraps around: in 8 rows, row 7 goes on to 0. Going up adds numRows - 1
        // instead of subtracting 1, so row 0 gives 7 and never a negative index.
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
    // Builds the target if needed, and before the loop below, so that its new editor is among the
    // cells whose selection is set.
    auto* target = getCell (column, row);

    if (target == nullptr)
        return;

    // Cells not yet built have nothing selected.
    for (const auto& cell : cells)
        if (cell != nullptr)
            cell->setHighlightedRegion (cell.get() == target ? juce::Range<int> (0, cell->getTotalNumChars()) : juce::Range<int>());

    // A target in the upper half of the view's height scrolls to the top. Further down, two cell
    // heights are kept free below it: with a height of 200, cells 20 high and top 160, the view
    // starts at 160 + 60 - 200 = 20 and the cell ends at 160 of 200.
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
    // Kept because litStep is overwritten just below, while the old step still needs its plain
    // background back.
    const auto previous = litStep;
    const auto everyCell = background != shownBackground || highlight != shownHighlight;

    // These three are set before any cell is painted, as cellBackground reads them. A call that
    // returned early above leaves them alone, so the next call on the right thread still sees the
    // difference and catches up.
    litStep = currentStep;
    shownHighlight = highlight;
    shownBackground = background;

    // Only cells whose colour changes are touched: those of the step lit
    // before and of the new one, or all of them for new colours.
    if (everyCell)
    {
        // Built cells get the colour set on their editors; the repaint of the container covers the
        // others.
        for (int column = 0; column < numColumns && ! cells.empty(); ++column)
            for (int row = 0; row < numRows; ++row)
                if (auto* cell = findBuiltCell (column, row))
                    paintCell (*cell, cellBackground (column, row));

        container->repaint();
    }
    else if (previous != litStep)
    {
        // litStep already names the new step, so the same call darkens the old line and lights the
        // new one.
        repaintStep (previous);
        repaintStep (litStep);
    }
}

void VorristEventSequencer::repaintStep (int step)
{
    // A step of -1, or one past the end, has no line to repaint; the channel may hold such a
    // value.
    if (cells.empty() || step < 0 || step >= (stepsAreRows ? numRows : numColumns))
        return;

    const auto vertical = stepsAreRows;
    // The length of the line across the steps. In a grid of 4 columns and 8 rows a vertical step
    // is a row of 4 cells, a horizontal one a column of 8.
    const auto count = vertical ? numColumns : numRows;

    for (int i = 0; i < count; ++i)
    {
        const auto column = vertical ? i : step;
        const auto row = vertical ? step : i;

        if (auto* cell = findBuiltCell (column, row))
            paintCell (*cell, cellBackground (column, row));
    }

    // The union of the first and last cell covers the whole line, and one repaint of it serves the
    // cells not yet built.
    const auto first = vertical ? cellBounds (0, step) : cellBounds (step, 0);
    const auto last = vertical ? cellBounds (numColumns - 1, step) : cellBounds (step, numRows - 1);
    container->repaint (first.getUnion (last));
}

void VorristEventSequencer::paintCell (juce::TextEditor& cell, juce::Colour colour) const
{
    // Skips cells that already have the colour. The first test makes sure that the colour was set
    // on the cell itself and is not just the look-and-feel's default, which may happen to be
    // equal.
    if (cell.isColourSpecified (juce::TextEditor::backgroundColourId)
        && cell.findColour (juce::TextEditor::backgroundColourId) == colour)
        return;

    // A text editor does not repaint for a new colour by itself.
    cell.setColour (juce::TextEditor::backgroundColourId, colour);
    cell.repaint();
}

void VorristEventSequencer::setColours (const juce::ValueTree& tree)
{
    // Takes over the tree's colours for cells, grid and step numbers. It leaves shownHighlight
    // alone, so that updateCurrentStepPosition, which has to follow, still notices a new highlight
    // colour.
    const auto background = colourOf (tree, ids::backgroundcolour);
    fontColour = colourOf (tree, ids::fontcolour);
    activeCellColour = colourOf (tree, ids::activecellcolour);
    // Without an outline colour of its own the grid shows in a shade of its
    // background, so that cells of one colour do not melt into one box.
    outlineColour = tree.hasProperty (ids::outlinecolour) ? colourOf (tree, ids::outlinecolour) : background.contrasting (0.25f);

    // Every cell takes the background; updateCurrentStepPosition lights the
    // step again.
    litStep = -1;
    // Set before the loop, because colourCell gets its background through cellBackground. With
    // litStep at -1 the whole grid comes out plain.
    shownBackground = background;

    for (int column = 0; column < numColumns && ! cells.empty(); ++column)
    {
        for (int row = 0; row < numRows; ++row)
        {
            if (auto* cell = findBuiltCell (column, row))
            {
                colourCell (*cell, column, row);
                cell->repaint();
            }
        }
    }

    container->repaint();

    // Step numbers turned off later keep their labels, without accents.
    const auto stepEvery = getStepEvery (tree);

    for (int i = 0; i < stepNumbers.size(); ++i)
    {
        auto* label = stepNumbers.getUnchecked (i);
        label->setColour (juce::Label::textColourId, colourOf (tree, ids::textcolour));

        // The first test also protects the remainder from a division by zero when step numbers are
        // off.
        if (stepEvery >= 1 && i % stepEvery == 0)
            accentLabel (*label, tree);
        else
            plainLabel (*label, tree);

        label->repaint();
    }
}

void VorristEventSequencer::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property == ids::value)
    {
        // A new value moves the highlight and does nothing else, which keeps this path short while
        // the orchestra plays.
        currentStep = getIntProp (widgetData, ids::value);
        updateCurrentStepPosition();
    }
    else if (property == ids::celldata)
    {
        // Goes through setCellData, so the text reaches both the screen and the matrix.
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
