// What the editor does for widgets that need the processor or the engine:
// function tables, event-sequencer matrices, file and preset lists and the
// console text.

#include "VorristPluginEditor.h"

#include "LockTurns.h"

#include "VorristPluginProcessor.h"
#include "WidgetFiles.h"

namespace
{
namespace ids = VorristIdentifierIds;
namespace types = VorristWidgetTypes;
using W = WidgetData;

// GEN 5 takes no value at or below 0.
constexpr double smallestExponentialValue = 0.00001;
} // namespace

//==============================================================================
std::vector<double> VorristPluginEditor::getTableFields (const FunctionTableEdit& edit)
{
    // The sign is set aside only for this choice: 7 and -7 build their fields alike, while the
    // signed number goes into the statement, where Csound reads a negative GEN as leaving the
    // table unscaled.
    const auto gen = std::abs (edit.genRoutine);

    // Other routines give an empty vector, which both callers take as nothing to send. A table of
    // GEN 2, 5 or 7 has at least its three head fields, so empty cannot mean a table without
    // values.
    if (gen != 2 && gen != 5 && gen != 7)
        return {};

    // The head of the statement after the table number: start time 0, size, GEN. For size 1024,
    // GEN 7 and pfields 0, 0, 512, 1 the whole result is 0, 1024, 7, 0, 512, 1, 1, 1.
    std::vector<double> fields { 0.0, static_cast<double> (edit.tableSize), static_cast<double> (edit.genRoutine) };

    if (gen == 2)
    {
        // GEN 2 lists plain values with no lengths between them, so the pfields go in unchanged
        // and need no closing segment.
        fields.insert (fields.end(), edit.pfields.begin(), edit.pfields.end());
    }
    else if (edit.pfields.size() > 1)
    {
        // The first length is dropped; a segment of length 1 to the last
        // value closes the table.
        for (int i = 1; i < edit.pfields.size(); ++i)
            fields.push_back (gen == 5 ? juce::jmax (smallestExponentialValue, edit.pfields[i]) : edit.pfields[i]);

        // Read before the closing length is pushed, since fields.back() would then be that length
        // of 1 and not the last value.
        const auto last = fields.back();
        fields.push_back (1.0);
        fields.push_back (last);
    }

    return fields;
}

// The table number is put in front of the shared fields, giving the words of a line such as f 3 0
// 1024 7 and so on. A routine that getTableFields refuses gives no words at all.
juce::StringArray VorristPluginEditor::makeTableStatement (const FunctionTableEdit& edit)
{
    const auto fields = getTableFields (edit);

    if (fields.empty())
        return {};

    juce::StringArray words { "f", juce::String (edit.tableNumber) };

    for (const auto value : fields)
        words.add (EngineProcessor::formatScoreNumber (value));

    return words;
}

// Sends an edited table to the engine and returns the samples to draw. The result is nullopt when
// the routine is not supported, the preview fails or the engine does not take the table, so a
// caller can tell failure from a table with samples.
std::optional<juce::Array<float>> VorristPluginEditor::updatefTableData (const FunctionTableEdit& edit)
{
    const auto fields = getTableFields (edit);

    if (fields.empty())
        return std::nullopt;

    // The preview is built from the very fields the statement carries, so
    // it shows what the engine makes of the statement.
    const auto preview = vorristProcessor.previewFunctionTable (fields);

    // Csound reads only the first fields of a longer statement: such a
    // table is written whole instead, between two blocks.
    if (static_cast<int> (fields.size()) + 1 >= EngineProcessor::getMaxStatementFields())
    {
        // The added 1 in the test above counts the table number, which fields leaves out. Without
        // a preview there is nothing to write, and the write is not tried.
        if (! preview || ! vorristProcessor.writeFunctionTable (edit.tableNumber, *preview))
        {
            // The three head fields are taken off the count, so 1203 fields are reported as 1200
            // values. For GEN 5 and 7 that number includes the segment lengths and the closing
            // pair.
            vorristProcessor.logMessage ("Table " + juce::String (edit.tableNumber) + " could not be rebuilt with "
                                         + juce::String (static_cast<int> (fields.size()) - 3) + " values");
            return std::nullopt;
        }
    }
    else if (! vorristProcessor.sendScoreLine (makeTableStatement (edit).joinIntoString (" ")) || ! preview)
    {
        // The line is sent before the preview is looked at, so nullopt here does not prove that
        // the engine was left without the statement.
        return std::nullopt;
    }

    // The preview holds doubles; the widgets draw floats, so each sample is narrowed on the way
    // out.
    juce::Array<float> samples;
    samples.ensureStorageAllocated (static_cast<int> (preview->size()));

    for (const auto value : *preview)
        samples.add (static_cast<float> (value));

    return samples;
}

// Copies what the engine's table holds now, where updatefTableData returns a preview built from an
// edit. A table that cannot be copied gives an empty array.
juce::Array<float, juce::CriticalSection> VorristPluginEditor::getTableFloats (int tableNumber)
{
    juce::Array<float, juce::CriticalSection> samples;

    if (const auto contents = vorristProcessor.copyFunctionTable (tableNumber))
    {
        samples.ensureStorageAllocated (static_cast<int> (contents->size()));

        for (const auto value : *contents)
            samples.add (static_cast<float> (value));
    }

    return samples;
}

// Before a document is compiled the result has no words. Afterwards it has at least one, so a size
// of 1 means that no statement was found for the table.
juce::StringArray VorristPluginEditor::getTableStatement (int tableNumber)
{
    if (! vorristProcessor.isDocumentCompiled())
        return {};

    // The first word is left blank and the statement's fields follow from index 1. Code that
    // indexes the result relies on this offset.
    juce::StringArray words { juce::String() };

    if (const auto fields = vorristProcessor.getFunctionTableStatement (tableNumber))
        for (const auto value : *fields)
            words.add (EngineProcessor::formatScoreNumber (value));

    return words;
}

//==============================================================================
void VorristPluginEditor::createEventMatrix (int columns, int rows, const juce::String& channel)
{
    // Without a compiled document no matrix is stored, and setEventMatrixData returns early under
    // the same condition.
    if (! vorristProcessor.isDocumentCompiled())
        return;

    auto matrix = std::make_unique<MatrixEventSequencer>();
    matrix->channel = channel;

    // The outer array is indexed by column and each column holds its rows, so a cell is
    // events[column][row]. Each cell starts as a single space: 4 columns by 8 rows give 4 arrays
    // of 8 spaces.
    for (int column = 0; column < columns; ++column)
    {
        auto* cells = matrix->events.add (std::make_unique<juce::StringArray>());

        for (int row = 0; row < rows; ++row)
            cells->add (" ");
    }

    // An editor opened again builds its sequencers again: each channel keeps
    // one matrix.
    auto& matrices = vorristProcessor.getMatrixEventSequencers();

    // Walked from the end, because removing an entry shifts the later ones down and a forward walk
    // would skip one. The texts of the former matrix go with it; the new one starts blank.
    for (int i = matrices.size(); --i >= 0;)
        if (matrices[i]->channel == channel)
            matrices.remove (i);

    matrices.add (std::move (matrix));
}

void VorristPluginEditor::setEventMatrixData (int column, int row, const juce::String& channel, const juce::String& text)
{
    // A negative row is refused here because the test against the column's size below would let it
    // through. The column is checked for each matrix, as their widths may differ.
    if (! vorristProcessor.isDocumentCompiled() || vorristProcessor.getMatrixEventSequencers().isEmpty() || row < 0)
        return;

    for (auto* matrix : vorristProcessor.getMatrixEventSequencers())
    {
        if (matrix->channel != channel || ! juce::isPositiveAndBelow (column, matrix->events.size()))
            continue;

        auto& cells = *matrix->events[column];

        // A row inside the column replaces its text; a row past the end adds one cell. In a column
        // of 16 rows, row 15 is replaced and row 16 becomes the seventeenth cell.
        if (row < cells.size())
            cells.set (row, text);
        else
            cells.add (text);
    }
}

//==============================================================================
juce::Result VorristPluginEditor::restorePluginStateFrom (const juce::String& presetName,
                                                          const juce::String& presetFilePath)
{
    return vorristProcessor.restorePluginPreset (presetName, presetFilePath);
}

namespace
{
// The list of a list box widget: the widget itself or its child.
juce::ListBox* findListBox (juce::Component& widget)
{
    // The widget itself is tried first, then its direct children; a list nested deeper is not
    // found. The pointer stays owned by the widget tree.
    if (auto* list = dynamic_cast<juce::ListBox*> (&widget))
        return list;

    for (auto* child : widget.getChildren())
        if (auto* list = dynamic_cast<juce::ListBox*> (child))
            return list;

    return nullptr;
}
} // namespace

// Works in two passes: the combo and list boxes are gathered from builtTrees, then each one is
// reread and its preset shown. The argument is not used, so every call refreshes all of them.
void VorristPluginEditor::refreshComboListBoxContents (const juce::String&)
{
    juce::Array<juce::ValueTree> lists;

    for (const auto& child : builtTrees)
    {
        const auto type = W::getStringProp (child, ids::type);

        if (type == types::combobox || type == types::listbox)
            lists.add (child);
    }

    for (const auto& list : lists)
    {
        // The tree and its component are matched by name. A tree without a component is passed
        // over and does not end the refresh.
        auto* widget = findWidget (W::getStringProp (list, ids::name));

        if (widget == nullptr)
            continue;

        // Items are read again before the preset is shown below, so the row count used there is
        // that of the fresh list.
        if (W::getStringProp (list, ids::filetype).isNotEmpty())
            if (auto* items = dynamic_cast<FileItemList*> (widget))
                items->readItemsAgain (list);

        // A property that was never set reads as false, so plain file lists stop here with their
        // items reread and their selection not touched by this loop.
        if (! static_cast<bool> (widget->getProperties()["isPresetCombo"]))
            continue;

        if (auto* comboBox = dynamic_cast<juce::ComboBox*> (widget))
        {
            // Shown, not applied: a preset is recalled only when the user
            // chooses it, so values not yet stored survive a refresh. The
            // channel gets the name shown.
            if (auto* presets = dynamic_cast<FileItemList*> (comboBox))
                presets->showCurrentPreset();
        }
        else if (auto* listBox = findListBox (*widget))
        {
            // A list without a model and a list without rows both come to -1 and select nothing;
            // five rows give row 4.
            const auto lastRow = listBox->getModel() != nullptr ? listBox->getModel()->getNumRows() - 1 : -1;

            if (lastRow >= 0)
            {
                // The flags let the list scroll to the row and clear any other selected row first.
                listBox->selectRow (lastRow, false, true);
                listBox->scrollToEnsureRowIsOnscreen (lastRow);
            }
        }
    }
}

//==============================================================================
juce::String VorristPluginEditor::getCsoundOutputFromProcessor()
{
    // Without an engine neither the console text nor the failure state is asked for.
    if (! vorristProcessor.hasEngine())
        return {};

    // The processor keeps what the engine prints in a bounded store, so an
    // orchestra that prints on every control period costs no memory while
    // no console asks.
    const auto console = vorristProcessor.takeConsoleText();

    // Only the logged copy loses its trailing line breaks; the caller gets the text as it was
    // taken and can append it directly.
    if (console.isNotEmpty())
        vorristProcessor.logMessage (console.trimEnd());

    // Checked after the text was taken, so the messages printed up to the failure still reach the
    // log and the console. The processor then stays suspended until a compile.
    if (vorristProcessor.hasPerformanceFailed())
        vorristProcessor.suspendUntilCompiled (true);

    return console;
}

//==============================================================================
bool VorristPluginEditor::writeChannel (const juce::String& channel, double value)
{
    return vorristProcessor.writeWidgetChannel (channel, value);
}

bool VorristPluginEditor::writeStringChannel (const juce::String& channel, const juce::String& text)
{
    return vorristProcessor.writeWidgetStringChannel (channel, text);
}

// Takes the value in the widget's own range and leaves the conversion to the host parameter. An id
// without a parameter is ignored.
void VorristPluginEditor::showParameterValue (const juce::String& parameterId, float widgetValue)
{
    if (auto* wrapper = vorristProcessor.findVorristParameter (parameterId))
        wrapper->hostParameter->setWidgetValue (widgetValue);
}

// One notice carries three flags: latency, parameter info and program. Hosts differ in which they
// act on, so all are raised together.
void VorristPluginEditor::tellHostOfChanges()
{
    vorristProcessor.updateHostDisplay (juce::AudioProcessorListener::ChangeDetails()
                                            .withLatencyChanged (true)
                                            .withParameterInfoChanged (true)
                                            .withProgramChanged (true));
}

// The array is a copy, but a juce::ValueTree is a handle to shared data: adding or removing
// entries leaves the editor's list alone, while setting a property on a tree changes the editor's
// tree too.
juce::Array<juce::ValueTree> VorristPluginEditor::copyWidgetTrees()
{
    return builtTrees;
}

void VorristPluginEditor::logMessage (const juce::String& message)
{
    vorristProcessor.logMessage (message);
}

//==============================================================================
juce::File VorristPluginEditor::resolveFile (const juce::String& name, const juce::ValueTree& widgetTree)
{
    return WidgetFiles::resolve (name, widgetTree, vorristProcessor);
}

juce::File VorristPluginEditor::resolveFolder (const juce::String& folderText, const juce::ValueTree& widgetTree)
{
    return WidgetFiles::resolveFolder (folderText, widgetTree, vorristProcessor);
}

juce::File VorristPluginEditor::getDocument (const juce::ValueTree& widgetTree)
{
    return WidgetFiles::getDocument (widgetTree, vorristProcessor);
}

juce::Array<juce::File> VorristPluginEditor::listFolder (const juce::File& folder, const juce::String& patterns,
                                                         const juce::ValueTree& widgetTree, bool afresh)
{
    // The flag is turned round on the way: afresh true is passed on as false. Keep the negation
    // when changing either signature.
    return WidgetFiles::listFolder (folder, patterns, widgetTree, vorristProcessor, ! afresh);
}

std::optional<juce::String> VorristPluginEditor::readText (const juce::String& name, const juce::ValueTree& widgetTree)
{
    return WidgetFiles::readText (name, widgetTree, vorristProcessor);
}

std::optional<juce::String> VorristPluginEditor::readItemLines (const juce::String& name,
                                                                const juce::ValueTree& widgetTree)
{
    return WidgetFiles::readItemLines (name, widgetTree, vorristProcessor);
}

// Reading by name and decodeImage below use the same pictureStore, the one getPictureStore hands
// out, so pictures from both routes meet in one place.
juce::Image VorristPluginEditor::readImage (const juce::String& name, const juce::ValueTree& widgetTree)
{
    return WidgetFiles::readImage (name, widgetTree, vorristProcessor, pictureStore);
}

juce::Image VorristPluginEditor::decodeImage (const juce::MemoryBlock& bytes, const juce::String& source,
                                              const juce::ValueTree& widgetTree)
{
    return WidgetFiles::decodeImage (bytes, source, widgetTree, vorristProcessor, pictureStore);
}

std::optional<WidgetFiles::Sound> VorristPluginEditor::readSound (const juce::String& name,
                                                                  const juce::ValueTree& widgetTree)
{
    return WidgetFiles::readSound (name, widgetTree, vorristProcessor);
}

std::function<void (const juce::String&)> VorristPluginEditor::pictureLog (const juce::ValueTree& widgetTree)
{
    return WidgetFiles::pictureLog (widgetTree, vorristProcessor);
}

// A reference to the editor's own member, so it must not be kept beyond the editor's life.
PictureStore& VorristPluginEditor::getPictureStore()
{
    return pictureStore;
}

//==============================================================================
std::optional<juce::StringArray> VorristPluginEditor::readPresetNames (const juce::File& file, juce::String& problem)
{
    // The total is filled in beside the names because the returned list may be shorter: 300
    // presets with 200 names returned sets off the message below.
    int total = 0;
    auto names = VorristPluginProcessor::readPresetNames (file, problem, &total);

    // A list shows the first ones; the log says so once per file.
    if (names.has_value() && total > names->size() && ! reportedPresetFiles.contains (file.getFullPathName()))
    {
        // Paths are remembered in the editor, so several lists on one file, or repeated refreshes,
        // log once; a newly made editor starts with its own record.
        reportedPresetFiles.add (file.getFullPathName());
        logMessage ("The preset file " + file.getFullPathName() + " holds " + juce::String (total)
                    + " presets; preset lists show the first " + juce::String (names->size()));
    }

    return names;
}

juce::Result VorristPluginEditor::addPreset (const juce::String& presetName, const juce::String& presetFilePath,
                                             bool remove)
{
    return vorristProcessor.addPluginPreset (presetName, presetFilePath, remove);
}

juce::Result VorristPluginEditor::restorePreset (const juce::String& presetName, const juce::String& presetFilePath)
{
    return restorePluginStateFrom (presetName, presetFilePath);
}

juce::String VorristPluginEditor::getCurrentPresetName()
{
    return vorristProcessor.getCurrentPresetName();
}

void VorristPluginEditor::setCurrentPresetName (const juce::String& name)
{
    vorristProcessor.setCurrentPresetName (name);
}

// Relies on the default argument of the refresh, which does not read it.
void VorristPluginEditor::refreshFileLists()
{
    refreshComboListBoxContents();
}

//==============================================================================
bool VorristPluginEditor::compilesDocument() const
{
    return vorristProcessor.compilesDocument();
}

bool VorristPluginEditor::isDocumentCompiled() const
{
    return vorristProcessor.isDocumentCompiled();
}

double VorristPluginEditor::getEngineSampleRate() const
{
    return static_cast<double> (vorristProcessor.getEngineSampleRate());
}

// JUCE reports 0 here until a rate has been set on the processor, so a caller that divides by it
// has to check first.
double VorristPluginEditor::getHostSampleRate() const
{
    return vorristProcessor.getSampleRate();
}

// Registers a reader of the console text; closeConsoleOutput takes one off again, so each open
// needs its matching close.
void VorristPluginEditor::openConsoleOutput()
{
    vorristProcessor.addCsoundOutputReader();
}

void VorristPluginEditor::closeConsoleOutput()
{
    vorristProcessor.removeCsoundOutputReader();
}

// More than a getter: it also logs the text and may suspend the processor after a failed
// performance.
juce::String VorristPluginEditor::getConsoleText()
{
    return getCsoundOutputFromProcessor();
}

//==============================================================================
void VorristPluginEditor::enableXYAutomator (const juce::String& name, bool enable, juce::Line<float> line)
{
    vorristProcessor.enableXYAutomator (name, enable, line);
}

void VorristPluginEditor::detachXYPad (juce::ChangeListener& pad)
{
    vorristProcessor.detachXYPad (pad);
}

// The id counts from 1 and is passed on unchecked; getZoomFactor turns it into a factor and falls
// back to 1.0 outside its table.
int VorristPluginEditor::getZoomId() const
{
    return vorristProcessor.getCurrentZoomId();
}
