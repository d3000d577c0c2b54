/*
 * Builds the rows of a list box from presets, a file, its own texts or a folder, and turns a click
 * on a row into a preset recall, a channel write or a parameter change. addItemsToListbox rebuilds
 * the rows, and clicked acts on them by row number, so `items` has to stay in step with
 * `presetNames` or `folderFiles`. Tree changes arrive in valueTreePropertyChanged, which selects a
 * row at once or leaves file work to `pending`. That work refills the rows before it settles a
 * value, as the value is looked up in them.
 */
#include "VorristListBox.h"

#include "ComboBoxItems.h"
#include "FileUtilities.h"
#include "WidgetFiles.h"

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;

// fileType texts that name the document's preset file, which a list other
// than a preset list does not show.
bool namesPresetFileOnly (const juce::String& fileType)
{
    // Just a string list gets this far with such a text, since kindOf makes any other list with it
    // a preset list. A combined wildcard such as "*.snaps;*.txt" does not match and is listed as a
    // folder.
    return fileType == "preset" || fileType == "*.snaps" || fileType == ".snaps" || fileType == "snaps";
}
} // namespace

VorristListBox::Kind VorristListBox::kindOf (const juce::ValueTree& widgetTree)
{
    // Tested before the file type, so a string list with "*.snaps" stays a string list and recalls
    // no preset.
    if (W::getStringProp (widgetTree, ids::channeltype) == "string")
        return Kind::string;

    const auto fileType = W::getStringProp (widgetTree, ids::filetype);

    if (fileType.contains ("snaps") || fileType == "preset")
        return Kind::preset;

    return Kind::numeric;
}

VorristListBox::VorristListBox (juce::ValueTree widgetTree, WidgetHost* editor)
    : WidgetBase (widgetTree, editor),
      kind (kindOf (widgetData))
{
    getProperties().set ("isPresetCombo", false);
    readColours();
    setName (W::getStringProp (widgetData, ids::name));

    list.setRowHeight (20);
    list.setModel (this);
    addAndMakeVisible (list);

    initialiseCommonAttributes (this, widgetData);

    // The rows must be there before a row is selected below. `isBuilt` is still false here, which
    // listFolder is told.
    addItemsToListbox (widgetData);
    clickCount = getIntProp (widgetData, ids::numberofclicks);
    setLookAndFeel (&lookAndFeel);

    if (kind == Kind::preset)
    {
        getProperties().set ("isPresetCombo", true);
        // A value of 3 selects row 2; 0 or less falls back to the first row, where a numeric list
        // would select none.
        selectQuietly (juce::jmax (0, value - 1));
    }
    else if (kind == Kind::numeric)
    {
        // Opening the editor writes no channel: it shows the value.
        selectQuietly (value - 1);
    }
    else
    {
        if (W::getStringProp (widgetData, ids::filetype).isNotEmpty())
            writeTreeProperty (widgetData, ids::text, "");

        valueText = W::getStringProp (widgetData, ids::value);

        // The row the value names, else the first, shown without sending
        // it: the orchestra keeps the text it reads.
        const auto rows = getTextList();
        // "-1" stands for no selection. For a list without folder entries, the index counts the
        // rows of TextListItems, so its shown text is looked up in `items` to get the row; of
        // equal texts the first is taken.
        const auto index = valueText == "-1" ? -1 : rows.choose (valueText);
        const auto row = index < 0 ? -1 : (rows.files.isEmpty() ? items.indexOf (rows.shown[index]) : index);

        if (row >= 0)
            selectQuietly (row);
    }

    // Nothing read since needs reading again.
    pending.cancelPendingUpdate();
    // Cancelling stops the callback but leaves the flag up; the next value to settle would then
    // list the files again as well.
    pending.refill = false;

    list.setColour (juce::ListBox::backgroundColourId, juce::Colour::fromString (colourText));
    lookAndFeel.setColour (juce::ScrollBar::backgroundColourId, juce::Colours::red);
    resized();

    if (owner != nullptr && owner->hasCustomFontFile())
        if (auto typeface = owner->getFontFileTypeface())
            font = juce::Font (typeface).withHeight (14.0f);

    isBuilt = true;
}

VorristListBox::~VorristListBox()
{
    // The look-and-feel is a member and is destroyed before the Component base, so the component
    // has to let go of it here; JUCE asserts otherwise.
    pending.cancelPendingUpdate();
    list.setModel (nullptr);
    setLookAndFeel (nullptr);
}

void VorristListBox::resized()
{
    list.setBounds (getLocalBounds());
}

void VorristListBox::readColours()
{
    colourText = W::getStringProp (widgetData, ids::colour);
    highlightColourText = W::getStringProp (widgetData, ids::highlightcolour);
    fontColourText = W::getStringProp (widgetData, ids::fontcolour);
}

juce::File VorristListBox::getDocument() const
{
    return owner != nullptr ? owner->getDocument (widgetData) : juce::File();
}

void VorristListBox::sendNumber (double number)
{
    if (owner != nullptr)
        owner->writeChannel (channel, number);
}

void VorristListBox::sendString (const juce::String& text)
{
    if (owner != nullptr)
        owner->writeStringChannel (channel, text);
}

// Selecting sends nothing because the box acts on the click callbacks and does not override
// selectedRowsChanged.
void VorristListBox::selectQuietly (int row)
{
    // Row -1 (or one past the end) deselects every row.
    list.selectRow (row, false, true);

    if (juce::isPositiveAndBelow (row, getNumRows()))
        list.scrollToEnsureRowIsOnscreen (row);
}

//==============================================================================
void VorristListBox::addItemsToListbox (juce::ValueTree widgetTree)
{
    // The three lists are emptied together, as each source fills just its own; a leftover
    // `folderFiles` would make clicked send paths of a former folder.
    items.clear();
    folderFiles.clear();
    presetNames.clear();

    // Kept as the tree holds it, so that valueTreePropertyChanged can tell by comparison whether
    // the folder has changed since.
    currentDirText = W::getStringProp (widgetTree, ids::currentdir);
    currentDirectory = FileUtilities::expandDirectoryMacro (currentDirText);
    const auto fileType = W::getStringProp (widgetTree, ids::filetype);

    // The first source that applies wins: presets, then `file`, then the line's texts when there
    // is no `fileType`, then the folder.
    if (kind == Kind::preset)
    {
        fillFromPresets (widgetTree);
    }
    else if (const auto itemFile = W::getStringProp (widgetTree, ids::file); itemFile.isNotEmpty())
    {
        if (owner != nullptr)
            if (const auto text = owner->readItemLines (itemFile, widgetTree))
                items.addLines (*text);
    }
    else if (fileType.isEmpty())
    {
        const auto texts = W::getProperty (widgetTree, ids::text);

        // A `text` that is not an array gives no rows. Empty elements are skipped and not counted:
        // "a", "", "b" makes "b" the second row, which a numeric list sends as 2.
        if (const auto* elements = texts.getArray())
            for (const auto& text : *elements)
                if (text.toString().isNotEmpty())
                    items.add (text.toString());
    }
    else if (! namesPresetFileOnly (fileType))
    {
        fillFromFolder (widgetTree);
    }

    const auto align = W::getStringProp (widgetTree, ids::align);
    justification = align == "left"     ? juce::Justification::left
                    : align == "centre" ? juce::Justification::centred
                                        : juce::Justification::right;

    // The ListBox takes its row count anew here; without this, selectRow would check a row against
    // the old count.
    list.updateContent();
    list.repaint();
}

void VorristListBox::fillFromPresets (const juce::ValueTree& widgetTree)
{
    presetFile = FileUtilities::locatePresetFile (W::getStringProp (widgetTree, ids::filetype), getDocument(),
                                                     FileUtilities::PresetFileUser::listBox);
    juce::String problem;

    if (const auto names = owner->readPresetNames (presetFile, problem))
        presetNames = *names;
    else if (problem.isNotEmpty() && owner != nullptr)
        owner->logMessage ("The list box " + getName() + " lists no presets: " + problem);

    // Same order and length, so clicked can recall the preset by the number of the row shown.
    items = presetNames;
}

void VorristListBox::fillFromFolder (const juce::ValueTree& widgetTree)
{
    // Remembered for later values, which are looked up as names inside this folder.
    listedFolder = owner != nullptr ? owner->resolveFolder (currentDirText, widgetTree)
                                    : juce::File();
    if (owner != nullptr)
        folderFiles = owner->listFolder (listedFolder, W::getStringProp (widgetTree, ids::filetype), widgetTree,
                                         isBuilt);

    // A row number is also used as an index into `folderFiles`, so the names must keep the order
    // of the entries.
    items = ComboBoxItems::namesOf (folderFiles);
}

TextListItems VorristListBox::getTextList() const
{
    if (! folderFiles.isEmpty())
        return TextListItems::fromFolder (folderFiles, true);

    return TextListItems::fromTexts (items);
}

// Decides whether a refill waits for `pending` or runs at once inside the tree callback, which it
// may when the rows come from `text` alone.
bool VorristListBox::readsFiles() const
{
    return kind == Kind::preset || W::getStringProp (widgetData, ids::file).isNotEmpty()
           || W::getStringProp (widgetData, ids::filetype).isNotEmpty();
}

//==============================================================================
void VorristListBox::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    if (clickCount == 1)
        clicked (row);
}

void VorristListBox::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    // With a count of 2, the first click just moves the highlight.
    if (clickCount == 2)
        clicked (row);
}

void VorristListBox::clicked (int row)
{
    if (kind == Kind::preset)
    {
        // The preset is recalled before the number is sent, so a recall that touches the channel
        // does not have the last word.
        if (owner != nullptr)
            owner->restorePreset (presetNames[row], presetFile.getFullPathName());

        sendNumber (row + 1);
    }
    else if (kind == Kind::string)
    {
        // A folder row sends the entry's full path, though the list shows its name; other rows
        // send their text.
        const auto text = juce::isPositiveAndBelow (row, folderFiles.size())
                              ? folderFiles.getReference (row).getFullPathName()
                              : items[row];
        valueText = text;
        sendString (text);
        // If this write comes back through valueTreePropertyChanged, it selects the row and sends
        // nothing, so no loop arises.
        writeTreeProperty (widgetData, ids::value, text);

        // The channel has the text; the parameter that carries the value
        // takes the item's number.
        if (owner != nullptr)
            if (const auto item = getTextList().find (text); item >= 0)
                owner->bindControl (getName()).report (static_cast<float> (item + 1));
    }
    else if (owner != nullptr && owner->bindControl (getName()).isBound())
    {
        // The number goes where the host's own changes go: the parameter
        // writes the channel, and the state and presets read it there.
        owner->bindControl (getName()).change (static_cast<float> (row + 1));
    }
    else
    {
        sendNumber (row + 1);
    }
}

void VorristListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    g.fillAll (juce::Colour::fromString (selected ? highlightColourText : colourText));
    g.setColour (juce::Colour::fromString (fontColourText));
    g.setFont (font);
    // StringArray gives an empty string for a row out of range, so a repaint with an outdated row
    // number draws no text.
    g.drawFittedText (items[row], 0, 0, width, height, justification, 0, 0.0f);
}

//==============================================================================
int VorristListBox::findFolderRow (const juce::File& entry) const
{
    return entry == juce::File() ? -1 : folderFiles.indexOf (entry);
}

void VorristListBox::stringValueChanged()
{
    valueText = W::getStringProp (widgetData, ids::value).removeCharacters ("\"");

    // An empty value leaves the selection as it is; "-1" below is what clears it.
    if (valueText.isEmpty())
        return;

    if (valueText == "-1")
    {
        list.deselectAllRows();
        return;
    }

    const auto folderText = FileUtilities::expandDirectoryMacro (W::getStringProp (widgetData, ids::currentdir));

    // Without a folder the value can just be a row's text; an unknown one keeps the current
    // selection.
    if (folderText.isEmpty())
    {
        if (const auto row = items.indexOf (valueText); row >= 0)
            selectQuietly (row);

        return;
    }

    // The folder was listed when the rows were read: the value is looked up
    // there, as this runs inside the tree callback. What it does not hold is
    // looked up on disk once the change has been handled.
    const auto named = owner != nullptr ? owner->resolveFile (valueText, widgetData)
                                        : juce::File();

    // First the value as a path of its own, whose folder becomes `currentDir`; then, below, as a
    // name inside the listed folder, which leaves `currentDir` alone.
    if (const auto row = findFolderRow (named); row >= 0)
    {
        showStringValue (row, named.getParentDirectory().getFullPathName());
        return;
    }

    if (listedFolder != juce::File())
    {
        if (const auto row = findFolderRow (listedFolder.getChildFile (valueText)); row >= 0)
        {
            showStringValue (row, {});
            return;
        }
    }

    pending.settleValue = true;
    pending.triggerAsyncUpdate();
}

void VorristListBox::showStringValue (int row, const juce::String& folderText)
{
    // A value naming an entry by its path makes the entry's folder the
    // current one; known now, it needs no listing again.
    if (folderText.isNotEmpty() && folderText != W::getStringProp (widgetData, ids::currentdir))
    {
        // Set before the tree is written: the callback compares `currentDir` with this text, and
        // an outdated one would ask for a refill.
        currentDirText = folderText;
        currentDirectory = folderText;
        writeTreeProperty (widgetData, ids::currentdir, folderText);
    }

    if (row >= 0)
        selectQuietly (row);
}

void VorristListBox::settleValueOnDisk()
{
    // Checked again because the value or the folder may have changed between the request and this
    // call.
    if (owner == nullptr || valueText.isEmpty() || valueText == "-1"
        || W::getStringProp (widgetData, ids::currentdir).isEmpty())
        return;

    const auto named = owner->resolveFile (valueText, widgetData);

    if (named != juce::File() && named.exists())
    {
        // Another folder: listed now, as its entry's folder.
        const auto folderText = named.getParentDirectory().getFullPathName();
        // As in showStringValue, this precedes the write so that no second listing is requested;
        // the rows are read right below, outside the callback.
        currentDirText = folderText;
        writeTreeProperty (widgetData, ids::currentdir, folderText);
        addItemsToListbox (widgetData);
        // An entry that the wildcard leaves out has no row: findFolderRow gives -1 and
        // showStringValue selects nothing.
        showStringValue (findFolderRow (named), {});
        return;
    }

    auto row = -1;
    const auto inFolder = listedFolder.getChildFile (valueText);

    // Rows show names without extension, so a value of "take.wav" is searched as "take". Should
    // two entries share that name, the first is selected.
    if (listedFolder != juce::File() && inFolder.exists())
        row = items.indexOf (inFolder.getFileNameWithoutExtension());

    showStringValue (row, {});
}

void VorristListBox::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier)
{
    if (identifier == ids::value)
    {
        // A value of 1 selects row 0, and 0 gives row -1, which deselects. A preset list ignores
        // the new value.
        if (kind == Kind::numeric)
            selectQuietly (getIntProp (widgetData, ids::value) - 1);
        else if (kind == Kind::string)
            stringValueChanged();

        return;
    }

    handleCommonUpdates (this, widgetData, false, identifier);
    readColours();

    // The folder is compared whatever property changed, so a new `currentDir` is noticed even when
    // it is reported under another one.
    auto refill = identifier == ids::populate || identifier == ids::text
                  || W::getStringProp (widgetData, ids::currentdir) != currentDirText;

    if (getIntProp (widgetData, ids::refreshfiles) == 1)
    {
        // Put back to 0 so that the next 1 is a change again; a ValueTree does not report a
        // property set to the value it has.
        writeTreeProperty (widgetData, ids::refreshfiles, 0);
        refill = true;
    }

    // Files are read after the change has been handled, outside the
    // callback; the line's own texts at once.
    if (refill && readsFiles())
    {
        // Several changes before the callback runs end in one refill, since the flag is merely
        // raised again and an AsyncUpdater merges its triggers.
        pending.refill = true;
        pending.triggerAsyncUpdate();
    }
    else if (refill)
    {
        addItemsToListbox (widgetData);
    }

    list.repaint();
}
