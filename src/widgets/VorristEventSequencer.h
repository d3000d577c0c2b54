#pragma once

#include "WidgetBase.h"

// The "eventsequencer" widget: a grid of single-line cells in a scrolling
// viewport, one event text per cell, with optional step numbers down the
// left edge. `value` names the current step, a row when `orientation` is
// "vertical" and a column otherwise; its cells show `highlightColour`, from
// construction on and through every colour change. Cells are outlined in
// `outlineColour`, or without one in a shade of their background.
//
// Every change of a cell's text, and Return, sends the text (after the
// cell's `colPrefix`, or else `rowPrefix`, entry when the text is not blank)
// into the processor's event matrix of the widget's channel through the
// editor. The arrow keys move between cells (left and right with Ctrl) and
// wrap at the edges. The widget makes its matrix when it is built and
// blanks it; `celldata` [column, row, text] sets one cell.
//
// The grid is laid out once: later size properties change nothing. A grid
// with no rows or no columns has no cells; a grid of more than maxCells
// keeps its first rows (and columns) up to that many, and the log says so.
// A cell's text editor is built only when it is first needed (clicked,
// reached by the keys, or asked for); until then the grid draws the cell,
// so that an editor of many large grids opens at once. Step numbers are
// drawn whole, each on a backdrop of its own. Message thread only.
class VorristEventSequencer : public juce::Component,
                                                            public WidgetBase,
                              public juce::KeyListener
{
public:
    VorristEventSequencer (juce::ValueTree widgetTree, WidgetHost* editor);
    ~VorristEventSequencer() override;

    void resized() override;

    // Navigation only; the cell itself handles every key afterwards.
    bool keyPressed (const juce::KeyPress& key, juce::Component* component) override;
    using juce::Component::keyPressed;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    // Shows the text (leading blanks removed) in a cell of the grid and sends
    // it, prefixed, to the matrix once. A position outside the grid does
    // nothing.
    void setCellData (int column, int row, const juce::String& text);

    // Lights the cells of currentStep, recolouring (and repainting) only the
    // cells whose colour changes. Trees change on the message thread only:
    // from a thread that neither is it nor holds its lock this does nothing.
    void updateCurrentStepPosition();

    void setColours (const juce::ValueTree& tree);

    // The step-number accent period: the line's `showstepnumbers` when the
    // tree has it, else `showStepNumbers`; below 1 shows no step numbers.
    static int getStepEvery (const juce::ValueTree& tree);

    // The text the matrix receives for a cell: the prefix of its column (or
    // row) before a text that is not blank. A list too short for the cell
    // gives no prefix.
    juce::String getPrefixedText (int column, int row, const juce::String& text) const;

    // The cell at (column, row), built on first use; null outside the grid.
    juce::TextEditor* getCell (int column, int row) const;

    // The cell at (column, row) when it has been built, else null.
    juce::TextEditor* findBuiltCell (int column, int row) const;

    // The text a cell shows, built or not.
    juce::String getCellText (int column, int row) const;

    int getNumColumns() const noexcept { return numColumns; }
    int getNumRows() const noexcept { return numRows; }
    int getCurrentStep() const noexcept { return currentStep; }
    const juce::OwnedArray<juce::Label>& getStepNumbers() const noexcept { return stepNumbers; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::Component& getContainer() noexcept;

    static constexpr int stepNumberWidth = 20;
    static constexpr int maxCells = 4096;

private:
    class Grid;

    void limitCells();
    void buildStepNumbers (int cellHeight, int stepEvery);
    void layOutCells (int cellWidth, int cellHeight, int stepEvery);
    juce::TextEditor* buildCell (int column, int row) const;
    void colourCell (juce::TextEditor& cell, int column, int row) const;
    void seedCell (const juce::ValueTree& tree);
    void sendCell (int column, int row, const juce::String& text);
    void moveTo (int column, int row);
    void repaintStep (int step);
    void paintCell (juce::TextEditor& cell, juce::Colour colour) const;

    int cellIndex (int column, int row) const noexcept { return column * numRows + row; }
    bool isInGrid (int column, int row) const noexcept;
    int stepOf (int column, int row) const noexcept { return stepsAreRows ? row : column; }
    juce::Rectangle<int> cellBounds (int column, int row) const;
    juce::Colour cellBackground (int column, int row) const;

    int numColumns = 0;
    int numRows = 0;
    int currentStep = 0;

    // The step whose cells show the highlight (-1: none), and the colours
    // the cells were given.
    int litStep = -1;
    juce::Colour shownHighlight;
    juce::Colour shownBackground;
    // The colours the cells take, as the last colour change gave them.
    juce::Colour fontColour;
    juce::Colour activeCellColour;
    juce::Colour outlineColour;

    int cellLeft = 0;
    int cellWidth = 0;
    int cellHeight = 0;

    juce::Viewport viewport { "SequencerContainer" };
    std::unique_ptr<Grid> container;
    // Column by column; a cell's editor is null until it is first needed,
    // its text in texts until then.
    mutable std::vector<std::unique_ptr<juce::TextEditor>> cells;
    std::vector<juce::String> texts;
    juce::OwnedArray<juce::Label> stepNumbers;
    // `orientation` is "vertical" at construction: a step is a row.
    bool stepsAreRows = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorristEventSequencer)
};
