/*
 * Shows Csound function tables and a sound file in one table manager and sends the user's edits to
 * the owner. The constructor reads zoom and amplitude range, then initialiseGenTable() adds the
 * views, either as plain waveforms or with edit mode on. Later tree changes go to rereadTables()
 * or applyChanges(), chosen by the update property. applyChanges() compares several settings with
 * values kept in members, so these must be stored whenever a change is applied. Edits arrive in
 * changeListenerCallback().
 */
#include "VorristGenTable.h"

#include "WidgetFiles.h"

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;
using Vorrist::TableView;

constexpr int largestDrawnTable = 44100;
const juce::Colour defaultTableColour (0xff00ff00);

// A list property as its elements; a single value as a list of one.
juce::Array<juce::var> elementsOf (const juce::var& value)
{
    if (const auto* list = value.getArray())
        return *list;

    // An unset property gives an empty list; wrapped like a single value, it would count as one
    // element and colourAt() would miss its default.
    if (value.isVoid())
        return {};

    return { value };
}

// GEN numbers whose tables a table view edits.
bool isEditableGen (int gen)
{
    // In Csound a negative GEN number leaves the values unscaled, so -7 passes here and 7 does
    // not. The answer only selects long tables for the log; it does not gate enableEditMode().
    return gen == -2 || gen == -5 || gen == -7;
}

double firstNumber (const juce::var& value)
{
    const auto elements = elementsOf (value);
    return elements.isEmpty() ? 0.0 : static_cast<double> (elements.getReference (0));
}
} // namespace

VorristGenTable::VorristGenTable (juce::ValueTree widgetTree, WidgetHost* editor)
    : WidgetBase (widgetTree, editor)
{
    zoom = W::getNumProp (widgetData, ids::zoom);
    scrubberPosition = firstNumber (W::getProperty (widgetData, ids::scrubberposition));
    setName (W::getStringProp (widgetData, ids::name));

    initialiseCommonAttributes (this, widgetData);
    addAndMakeVisible (tableManager);

    // Must be read before the views are built, as initialiseGenTable() passes it to each
    // addTable() call.
    ampRange = W::getProperty (widgetData, ids::amprange);
    initialiseGenTable (widgetData);
}

VorristGenTable::~VorristGenTable()
{
}

juce::Colour VorristGenTable::colourAt (const juce::var& colours, int index)
{
    const auto elements = elementsOf (colours);

    if (elements.isEmpty())
        return defaultTableColour;

    // Only the upper end is clamped: with three colours, index 5 picks entry 2. The index must not
    // be negative here.
    return juce::Colour::fromString (elements[juce::jmin (index, elements.size() - 1)].toString());
}

void VorristGenTable::setSampleView (TableView& view, const juce::Array<float, juce::CriticalSection>& values)
{
    const juce::ScopedLock lock (values.getLock());
    samples.setSize (1, values.size(), false, true, false);
    samples.clear();

    for (int i = 0; i < values.size(); ++i)
        samples.setSample (0, i, values.getUnchecked (i));

    view.setWaveform (samples);
}

void VorristGenTable::initialiseGenTable (juce::ValueTree widgetTree)
{
    const auto colours = W::getProperty (widgetTree, ids::tablecolour);
    const auto fileName = W::getStringProp (widgetTree, ids::file);
    const auto hasFile = fileName.isNotEmpty();

    if (hasFile)
    {
        // Added before the sound is read, so an unreadable file still leaves a view numbered 0,
        // which the colour offset and layout entry below count on.
        tableManager.addTable (colourAt (colours, 0), 1, ampRange, 0, this);

        if (const auto sound = owner->readSound (fileName, widgetTree))
            if (auto* view = tableManager.findView (0))
                view->setWaveform (sound->samples);
    }

    tableNumbers = W::getProperty (widgetTree, ids::tablenumber);
    const auto numbers = elementsOf (tableNumbers);
    const auto compiled = owner->isDocumentCompiled();

    for (int i = 0; i < numbers.size(); ++i)
    {
        const auto number = static_cast<int> (numbers.getReference (i));
        points = owner->getTableFloats (number);

        if (number <= 0 || points.isEmpty() || ! compiled)
            continue;

        const auto tokens = owner->getTableStatement (number);
        // Token 4 is the GEN number of an f statement: f, 1, 0, 1024, -7 gives -7. A statement
        // with fewer than five tokens counts as GEN 0.
        const auto gen = tokens.size() >= 5 ? tokens[4].getIntValue() : 0;
        // GEN 1 and -1 load sound files, so they are drawn as waveforms at any length. A table of
        // 50000 points made with GEN -7 is too, is added as GEN 1 and lands in tooLongToEdit.
        const auto sampleView = std::abs (gen) == 1 || points.size() > largestDrawnTable;
        // The sound file, shown first, takes the first colour; the tables
        // the ones after it, as a later change of the colours gives them.
        tableManager.addTable (colourAt (colours, hasFile ? i + 1 : i), points.size() > largestDrawnTable ? 1 : gen,
                               ampRange, number, this);

        if (points.size() > largestDrawnTable && isEditableGen (gen))
            tooLongToEdit.emplace_back (number, points.size());

        if (sampleView)
        {
            if (auto* view = tableManager.findView (number))
                setSampleView (*view, points);

            tableManager.setZoomFactor (zoom);
        }
        else
        {
            tableManager.setWaveform (points, number, true);

            if (zoom != 0.0f)
                tableManager.setZoomFactor (zoom);

            tableManager.enableEditMode (tokens, number);
        }

        for (auto* view : tableManager.tables)
            view->outlineThickness = W::getNumProp (widgetTree, ids::outlinethickness);
    }

    tableColours = colours;

    auto layout = elementsOf (W::getProperty (widgetTree, ids::tableconfig));

    // The sound file's view has table number 0, so a configured layout of 1, 2 becomes 0, 1, 2.
    if (hasFile)
        layout.insert (0, 0);

    tableManager.tableLayout = layout;
    tableManager.resized();

    const auto count = tableManager.tables.size();

    for (auto* view : tableManager.tables)
    {
        // Leaves room for the buttons: three views with table buttons give 20 * 3 + 50 = 110. It
        // is set before resized() so that the layout can use it.
        view->scrollBarRightMargin = tableManager.showTableButtons ? 20 * count + 50
                                     : tableManager.showZoomButtons ? 50
                                                                    : 0;

        if (view->tableNumber == 0)
            view->toFront (false);

        view->resized();
    }

    // Has to follow the loop, where toFront() may have raised the sound file's view above the
    // buttons.
    tableManager.bringButtonsToFront();

    const auto start = W::getNumProp (widgetTree, ids::startpos);
    const auto end = W::getNumProp (widgetTree, ids::endpos);

    if (start > -1.0f && end > 0.0f)
        showRange (start, end);

    tableManager.setGridColour (hasFile ? juce::Colours::transparentBlack
                                        : juce::Colour::fromString (W::getStringProp (widgetTree, ids::tablegridcolour)));
    tableManager.backgroundColour = juce::Colour::fromString (W::getStringProp (widgetTree, ids::tablebackgroundcolour));

    const auto filled = W::getNumProp (widgetTree, ids::fill) != 0.0f;
    const auto colourList = elementsOf (colours);
    // Runs from corner to corner at the manager's present size. An empty list gives index -1 here,
    // but colourAt() returns the default before using it.
    juce::ColourGradient gradient (colourAt (colours, 0), 0.0f, 0.0f, colourAt (colours, colourList.size() - 1),
                                   static_cast<float> (tableManager.getWidth()),
                                   static_cast<float> (tableManager.getHeight()), false);

    for (int k = 1; k < colourList.size() - 1; ++k)
        gradient.addColour (static_cast<double> (k) / colourList.size(), colourAt (colours, k));

    for (auto* view : tableManager.tables)
    {
        view->fill = filled;
        view->barGradient = gradient;

        if (W::getNumProp (widgetTree, ids::active) != 1.0f)
            view->getHandleViewer().setVisible (false);
    }

    if (W::getNumProp (widgetTree, ids::active) == 1.0f)
        logTablesTooLongToEdit();
}

void VorristGenTable::logTablesTooLongToEdit()
{
    if (owner == nullptr)
        return;

    for (const auto& [number, size] : tooLongToEdit)
        owner->logMessage ("The widget " + getName() + " shows table " + juce::String (number) + " of " + juce::String (size)
                           + " points, more than the " + juce::String (largestDrawnTable)
                           + " a table may have to be edited: edits to it are ignored");

    // Said once for each table.
    tooLongToEdit.clear();
}

void VorristGenTable::showRange (double start, double end)
{
    // Start and end count table points; dividing by the sample rate turns them into seconds. An
    // end before the start gives an empty range: with 200 and 100, both ends become 200 /
    // sampleRate. Sample views are left out.
    for (auto* view : tableManager.tables)
        if (! view->isSampleView())
            view->setRange ({ start / TableView::sampleRate, juce::jmax (end, start) / TableView::sampleRate }, false);
}

void VorristGenTable::resized()
{
    tableManager.setBounds (getLocalBounds());
}

void VorristGenTable::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier)
{
    // Values other than 0 and 1 do nothing. Settings changed while update is 1 are caught up by
    // the next applyChanges(), which reads them from the tree instead of going by the identifier.
    const auto update = W::getNumProp (widgetData, ids::update);

    if (update == 1.0f)
        rereadTables();
    else if (update == 0.0f)
        applyChanges (identifier);
}

void VorristGenTable::rereadTables()
{
    for (const auto& element : elementsOf (tableNumbers))
    {
        const auto number = static_cast<int> (element);
        const auto read = owner->getTableFloats (number);
        auto* view = tableManager.getViewFor (number);

        if (view == nullptr)
            return;

        // Nothing read (the engine was busy): the view keeps what it shows.
        if (read.isEmpty())
            continue;

        points = read;

        if (view->getTableSize() <= largestDrawnTable && ! view->isSampleView())
        {
            tableManager.setWaveform (points, number, false);
            tableManager.enableEditMode (owner->getTableStatement (number), number);
        }
        else
        {
            setSampleView (*view, points);
        }
    }
}

void VorristGenTable::applyChanges (const juce::Identifier& identifier)
{
    auto& views = tableManager.tables;

    tableManager.setGridColour (juce::Colour::fromString (W::getStringProp (widgetData, ids::tablegridcolour)));
    tableManager.backgroundColour = juce::Colour::fromString (W::getStringProp (widgetData, ids::tablebackgroundcolour));

    for (auto* view : views)
        view->fill = W::getNumProp (widgetData, ids::fill) != 0.0f;

    tableManager.repaint();

    const auto scrubber = elementsOf (W::getProperty (widgetData, ids::scrubberposition));

    // The list holds a position in points and a table number, and only a changed position is acted
    // on. With 11025 and a table 2 of 44100 points, every view's scrubber goes to 0.25; with -1,
    // only the first view moves, measured by its own size.
    if (scrubber.size() >= 2 && static_cast<double> (scrubber.getReference (0)) != scrubberPosition)
    {
        scrubberPosition = scrubber.getReference (0);
        const auto table = static_cast<int> (scrubber.getReference (1));
        // A missing view counts as size 0, so the tests below rule out both a null pointer and a
        // division by zero.
        const auto sizeOf = [] (const TableView* view) { return view != nullptr ? view->getTableSize() : 0; };

        if (table == -1)
        {
            if (auto* first = views.getFirst(); first != nullptr && sizeOf (first) > 0)
                first->setScrubberPos (scrubberPosition / sizeOf (first));
        }
        else if (const auto size = sizeOf (tableManager.getViewFor (table)); size > 0)
        {
            for (auto* view : views)
                view->setScrubberPos (scrubberPosition / size);
        }
    }

    const auto editable = W::getNumProp (widgetData, ids::active) != 0.0f;

    for (auto* view : views)
        view->getHandleViewer().setVisible (editable);

    if (editable)
        logTablesTooLongToEdit();

    const auto newRange = W::getProperty (widgetData, ids::amprange);

    if (newRange != ampRange)
    {
        ampRange = newRange;

        // The third element names the table, -1 meaning all views: 0, 1, 2 sets the range of table
        // 2 only. A shorter list is stored but not applied.
        if (const auto* list = ampRange.getArray(); list != nullptr && list->size() >= 3)
        {
            const auto table = static_cast<int> (list->getReference (2));

            if (table == -1)
            {
                for (auto* view : views)
                    view->setAmpRanges (ampRange);
            }
            else if (auto* view = tableManager.getViewFor (table))
            {
                view->setAmpRanges (ampRange);
            }

            tableManager.enableEditMode ({ "" }, table);
        }
    }

    const auto start = W::getNumProp (widgetData, ids::startpos);
    const auto end = W::getNumProp (widgetData, ids::endpos);

    if (start != startPosition || end != endPosition)
    {
        if (start > -1.0f && end > 0.0f)
            showRange (start, end);

        // Kept even when the pair was not shown, so it is not tried again until one of the two
        // changes.
        startPosition = start;
        endPosition = end;
    }

    const auto newZoom = W::getNumProp (widgetData, ids::zoom);

    if (newZoom != zoom)
    {
        zoom = newZoom;
        tableManager.setZoomFactor (zoom);

        for (auto* view : views)
        {
            // The scroll bar and zoom buttons exist only for a zoom above 0. The height is set
            // before resized() so that the layout can use it.
            view->showScrollBar = zoom > 0.0f;
            view->scrollBarHeight = zoom > 0.0f ? 15 : 0;
            view->resized();
        }

        tableManager.showZoomButtons = zoom > 0.0f;
        tableManager.zoomInButton.setVisible (zoom > 0.0f);
        tableManager.zoomOutButton.setVisible (zoom > 0.0f);
        tableManager.resized();
    }

    const auto colours = W::getProperty (widgetData, ids::tablecolour);

    if (colours != tableColours)
    {
        tableColours = colours;

        // j is the view's place, not its table number. With two colours and three views, the
        // entries used are 0, 1 and 1.
        for (int j = 0; j < views.size(); ++j)
        {
            views[j]->tableColour = colourAt (colours, j);
            views[j]->repaint();
        }
    }

    handleCommonUpdates (this, widgetData, false, identifier);
}

void VorristGenTable::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* view = dynamic_cast<TableView*> (source);

    if (view == nullptr || view->getMessage() != "updateFunctionTable")
        return;

    WidgetHost::FunctionTableEdit edit;
    edit.tableNumber = view->tableNumber;
    edit.tableSize = view->getTableSize();
    edit.genRoutine = view->genNumber;
    edit.pfields = view->getPfields();

    // The view shows what the owner returns for the edit, not the values it sent. When nothing
    // comes back, its waveform is left as it is.
    if (const auto contents = owner->updatefTableData (edit))
    {
        juce::Array<float, juce::CriticalSection> shown;
        shown.addArray (*contents);
        view->setWaveform (shown, false);
    }
}
