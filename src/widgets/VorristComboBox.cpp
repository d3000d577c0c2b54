#include "VorristComboBox.h"

#include "FileUtilities.h"
#include "WidgetFiles.h"

#include <algorithm>
#include <utility>

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;

// The colour a combo box's menu starts with, each of red, green and blue
// scaled as stated, alpha kept.
juce::Colour brightened (juce::Colour c)
{
    const auto up = [] (juce::uint8 v) { return static_cast<juce::uint8> (255.0f - (255.0f - v) * 0.5555556f); };
    return juce::Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()), c.getAlpha());
}

juce::Colour colourOf (const juce::ValueTree& tree, const juce::Identifier& identifier)
{
    return juce::Colour::fromString (W::getStringProp (tree, identifier));
}

int countSubMenuItems (const ComboBoxItems& items)
{
    int count = 0;

    for (const auto& subMenu : items.subMenus)
        count += static_cast<int> (subMenu.items.size());

    return count;
}
} // namespace

VorristComboBox::Kind VorristComboBox::kindOf (const juce::ValueTree& widgetTree)
{
    if (W::getStringProp (widgetTree, ids::mode) == "resize")
        return Kind::zoom;

    if (W::getStringProp (widgetTree, ids::filetype).contains ("snaps"))
        return Kind::preset;

    if (W::getStringProp (widgetTree, ids::channeltype) == "string")
        return Kind::string;

    return Kind::numeric;
}

VorristComboBox::VorristComboBox (juce::ValueTree widgetTree, WidgetHost* editor)
    : juce::ComboBox (juce::String()),
      WidgetBase (widgetTree, editor),
      kind (kindOf (widgetData))
{
    applyColours (true);

    tooltipText = W::getStringProp (widgetData, ids::popuptext);
    setTooltip (tooltipText);
    setEditableText (false);
    setWantsKeyboardFocus (false);
    getProperties().set ("isPresetCombo", false);

    initialiseCommonAttributes (this, widgetData);

    if (W::getStringProp (widgetData, ids::filetype).isNotEmpty())
        writeTreeProperty (widgetData, ids::text, "");

    addItemsToCombobox (widgetData);

    // What the tree changes above asked to be read has just been read.
    pendingRead.cancelPendingUpdate();

    if (kind != Kind::zoom && kind != Kind::numeric)
        addListener (this);

    if (kind == Kind::zoom)
        return;

    // Opening the editor writes no channel: the orchestra keeps what the
    // host, a restore or its own writes gave it.
    if (kind == Kind::string)
    {
        // A value that no item shows leaves the first item shown.
        valueText = W::getStringProp (widgetData, ids::value);
        const auto list = getTextList();

        if (const auto index = list.choose (valueText); index >= 0)
            selectText (list.shown[index]);
    }
    else if (kind == Kind::preset)
    {
        getProperties().set ("isPresetCombo", true);
        auto name = W::getStringProp (widgetData, ids::value);

        if (const auto current = getCurrentPresetName(); current.isNotEmpty())
            name = current;

        showPreset (name, false);
    }
    else
    {
        selectItemAt (value - 1);
    }

    if (owner != nullptr)
    {
        lookAndFeel.customFont = owner->getCustomFont();
        lookAndFeel.setPictureSource (owner->pictureLog (widgetData), &owner->getPictureStore());
    }

    setLookAndFeel (&lookAndFeel);
}

VorristComboBox::~VorristComboBox()
{
    pendingRead.cancelPendingUpdate();
    setLookAndFeel (nullptr);
    removeListener (this);
}

//==============================================================================
void VorristComboBox::applyColours (bool fromConstructor)
{
    setColour (juce::ComboBox::backgroundColourId, colourOf (widgetData, ids::colour));
    setColour (juce::ComboBox::textColourId, colourOf (widgetData, ids::fontcolour));

    // The menu window draws with the box's look-and-feel, not the box: its
    // colours go to both.
    const auto setMenuColour = [this] (int colourId, juce::Colour colour)
    {
        setColour (colourId, colour);
        lookAndFeel.setColour (colourId, colour);
    };

    if (! fromConstructor)
    {
        setMenuColour (juce::PopupMenu::backgroundColourId, colourOf (widgetData, ids::menucolour));
        return;
    }

    // The highlighted item looks like the box: its text in `fontColour` on
    // `colour`.
    const auto colour = colourOf (widgetData, ids::colour);
    setMenuColour (juce::PopupMenu::backgroundColourId, brightened (colourOf (widgetData, ids::fontcolour)));
    setMenuColour (juce::PopupMenu::highlightedBackgroundColourId, colour);
    setMenuColour (juce::PopupMenu::textColourId, colour);
    setMenuColour (juce::PopupMenu::highlightedTextColourId, colourOf (widgetData, ids::fontcolour));
    lookAndFeel.menuItemsInGivenColours = true;
}

juce::File VorristComboBox::getDocument() const
{
    return owner != nullptr ? owner->getDocument (widgetData) : juce::File();
}

juce::String VorristComboBox::getCurrentPresetName() const
{
    if (owner == nullptr)
        return {};

    return owner->getCurrentPresetName();
}

void VorristComboBox::setTreeValue (const juce::var& newValue)
{
    writeTreeProperty (widgetData, ids::value, newValue);
}

void VorristComboBox::sendString (const juce::String& text)
{
    if (owner != nullptr)
        owner->writeStringChannel (channel, text);
}

//==============================================================================
void VorristComboBox::addItemsToCombobox (juce::ValueTree widgetTree)
{
    const auto align = W::getStringProp (widgetTree, ids::align);
    setJustificationType (align == "left"     ? juce::Justification::centredLeft
                          : align == "centre" ? juce::Justification::centred
                                              : juce::Justification::centredRight);

    if (W::getStringProp (widgetTree, ids::mode) == "resize")
    {
        clear (juce::sendNotificationAsync);
        ComboBoxItems::zoomList().fill (*this);

        auto id = owner != nullptr ? owner->getZoomId() : -1;

        if (id == -1)
            id = getIntProp (widgetTree, ids::value);

        setSelectedId (id, juce::sendNotificationAsync);
        return;
    }

    presetNames.clear();
    folderFiles.clear();

    const auto fileType = W::getStringProp (widgetTree, ids::filetype);

    if (const auto itemFile = W::getStringProp (widgetTree, ids::file); itemFile.isNotEmpty())
    {
        std::optional<juce::String> text;

        if (owner != nullptr)
            text = owner->readItemLines (itemFile, widgetTree);

        show (ComboBoxItems::fromLines (text.value_or (juce::String())));
    }
    else if (fileType.isEmpty())
    {
        show (ComboBoxItems::fromTexts (W::getProperty (widgetTree, ids::text)));
    }
    else if (fileType.contains (".snaps"))
    {
        fillFromPresets (widgetTree);
    }
    else
    {
        fillFromFolder (widgetTree);
    }
}

void VorristComboBox::fillFromPresets (const juce::ValueTree& widgetTree)
{
    presetFile = FileUtilities::locatePresetFile (W::getStringProp (widgetTree, ids::filetype), getDocument(),
                                                     FileUtilities::PresetFileUser::comboBox);
    juce::String problem;
    auto names = owner->readPresetNames (presetFile, problem);

    if (! names.has_value())
    {
        show ({});

        if (problem.isNotEmpty() && owner != nullptr)
            owner->logMessage ("The combo box " + getName() + " lists no presets: " + problem);

        return;
    }

    presetNames = *names;

    if (W::getNumProp (widgetTree, ids::sort) == 1.0f)
        presetNames.sort (true);

    show (ComboBoxItems::fromPresetNames (presetNames));

    if (presetNames.isEmpty() && owner != nullptr)
        owner->setCurrentPresetName ({});

    juce::Array<juce::var> texts;

    for (const auto& name : presetNames)
        texts.add (name);

    writeTreeProperty (widgetData, ids::text, texts);
}

void VorristComboBox::fillFromFolder (const juce::ValueTree& widgetTree)
{
    currentDirectory = FileUtilities::expandDirectoryMacro (W::getStringProp (widgetTree, ids::currentdir));
    listFolder = owner != nullptr ? owner->resolveFolder (currentDirectory, widgetTree)
                                  : juce::File();
    fileTypePattern = W::getStringProp (widgetTree, ids::filetype);

    if (owner != nullptr)
        folderFiles = owner->listFolder (listFolder, fileTypePattern, widgetTree, std::exchange (readFolderAfresh, false));

    show (ComboBoxItems::fromFolder (folderFiles));
}

void VorristComboBox::show (ComboBoxItems newItems)
{
    // The same items again keep the selection. Folder entries are compared
    // in sorted order: the order in which a folder lists them means nothing.
    if (newItems == items && getNumItems() == static_cast<int> (newItems.items.size()) + countSubMenuItems (newItems))
        return;

    items = std::move (newItems);
    items.fill (*this);

    // Said once for the widget, not at every refill of the same items.
    if (! items.droppedTexts.isEmpty() && ! droppedItemsLogged && owner != nullptr)
    {
        droppedItemsLogged = true;
        owner->logMessage ("The combo box " + getName() + " does not list the " + juce::String (items.droppedTexts.size())
                           + " item(s) before its first sub-menu (\"" + items.droppedTexts.joinIntoString ("\", \"")
                           + "\"): only items after a \"subM:\" header are listed");
    }
}

//==============================================================================
bool VorristComboBox::selectText (const juce::String& text)
{
    // The items shown, in the box's order, are looked up in `items`: each
    // of the box's own lookups walks its whole menu.
    const auto select = [&] (const std::vector<ComboBoxItems::Item>& list)
    {
        const auto found = std::find_if (list.begin(), list.end(), [&] (const auto& item) { return item.text == text; });

        if (found != list.end())
            setSelectedId (found->id, juce::dontSendNotification);

        return found != list.end();
    };

    return select (items.items)
           || std::any_of (items.subMenus.begin(), items.subMenus.end(),
                           [&] (const auto& subMenu) { return select (subMenu.items); });
}

void VorristComboBox::selectItemAt (int position)
{
    if (juce::isPositiveAndBelow (position, getNumItems()))
        setSelectedItemIndex (position, juce::dontSendNotification);
    else
        setSelectedId (0, juce::dontSendNotification);
}

juce::String VorristComboBox::getSelectedPresetName() const
{
    return presetNames[getSelectedId() - 1];
}

juce::String VorristComboBox::getSelectedValueText() const
{
    if (W::getStringProp (widgetData, ids::filetype).isNotEmpty())
    {
        const auto index = getSelectedId() - 1;
        return juce::isPositiveAndBelow (index, folderFiles.size()) ? folderFiles.getReference (index).getFileName()
                                                                     : juce::String();
    }

    const auto index = getSelectedItemIndex();
    return index >= 0 ? getItemText (index) : juce::String();
}

void VorristComboBox::showPreset (juce::String name, bool send)
{
    if (! presetNames.contains (name) && ! presetNames.isEmpty())
        name = presetNames[0];

    if (owner != nullptr)
        owner->setCurrentPresetName (name);

    if (send)
        sendString (name);

    if (! selectText (name))
        selectItemAt (0);
}

void VorristComboBox::applySelectedPreset (bool setCurrentName)
{
    const auto name = getSelectedPresetName();
    sendString (name);

    if (setCurrentName && owner != nullptr)
        owner->setCurrentPresetName (name);

    setTreeValue (name);

    if (owner != nullptr)
        owner->restorePreset (name, presetFile.getFullPathName());
}

void VorristComboBox::setReapplyAction()
{
    const auto selected = getSelectedId();

    for (juce::PopupMenu::MenuItemIterator item (*getRootMenu(), true); item.next();)
    {
        auto& entry = item.getItem();

        if (entry.itemID != selected || selected == 0)
        {
            entry.action = nullptr;
            continue;
        }

        // The menu runs this when the item shown is chosen again, which
        // changes no selection.
        entry.action = [safe = juce::Component::SafePointer<VorristComboBox> (this)]
        {
            if (safe != nullptr)
                safe->applySelectedPreset (false);
        };
    }
}

void VorristComboBox::showPopup()
{
    // The menu's item for the preset shown runs the recall: choosing it
    // changes no selection, so no change message would.
    if (kind == Kind::preset)
        setReapplyAction();

    auto* const modalBefore = juce::Component::getCurrentlyModalComponent();
    juce::ComboBox::showPopup();

    // A click on an item gives the menu's window the X focus, and when that
    // window goes the focus falls to the screen's root. The framework's LV2
    // host, regaining the focus at the next click into the editor, moves it
    // to a window of its own, and a menu open then closes at once (a menu
    // closes when no part of the plug-in has the keys): without a window
    // manager every other choice was lost. After a choice the editor's
    // window takes the focus back before anything else runs. A menu closed
    // otherwise (Escape, a click elsewhere, another program) leaves it.
    if (auto* menu = juce::Component::getCurrentlyModalComponent(); menu != nullptr && menu != modalBefore)
        juce::ModalComponentManager::getInstance()->attachCallback (
            menu, juce::ModalCallbackFunction::create ([safe = juce::Component::SafePointer<VorristComboBox> (this)] (int chosen)
                                                       {
                                                           if (chosen != 0 && safe != nullptr && safe->isShowing())
                                                               if (auto* window = safe->getPeer())
                                                                   window->grabFocus();
                                                       }));
}

void VorristComboBox::comboBoxChanged (juce::ComboBox*)
{
    if (kind == Kind::preset)
    {
        applySelectedPreset (true);
        setReapplyAction();
    }
    else if (kind == Kind::string)
    {
        // The user's choice: its text to the channel (the text the item
        // sends), to the tree, and its number to the host.
        const auto text = getSelectedValueText();
        const auto list = getTextList();
        const auto item = list.find (text);
        valueText = text;
        sendString (item >= 0 ? list.sent[item] : text);
        setTreeValue (text);

        if (owner != nullptr && item >= 0)
            owner->bindControl (getName()).report (static_cast<float> (item + 1));
    }
}

//==============================================================================
void VorristComboBox::stringValueChanged()
{
    valueText = W::getStringProp (widgetData, ids::value).removeCharacters ("\"");
    currentDirectory = FileUtilities::expandDirectoryMacro (W::getStringProp (widgetData, ids::currentdir));

    // A value the host, the orchestra or a restore gave is shown, never
    // sent back: the channel has it already, or a newer one. The items were
    // listed when they were read: the value is looked up there rather than
    // on disk, as this runs inside the tree callback.
    const auto list = getTextList();

    if (const auto index = list.find (valueText); index >= 0)
        selectText (list.shown[index]);
}

TextListItems VorristComboBox::getTextList() const
{
    if (W::getStringProp (widgetData, ids::filetype).isNotEmpty())
        return TextListItems::fromFolder (folderFiles, false);

    return TextListItems::fromTexts (items.itemTexts);
}

void VorristComboBox::showCurrentPreset()
{
    if (kind == Kind::preset)
        showPreset (getCurrentPresetName(), true);
}

void VorristComboBox::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier)
{
    if (identifier == ids::value)
    {
        if (kind == Kind::preset)
        {
            if (const auto current = getCurrentPresetName(); current.isNotEmpty())
                showPreset (current, false);
        }
        else if (kind == Kind::string)
        {
            stringValueChanged();
        }
        else
        {
            // A value the host, the orchestra or a restore gave: shown, not
            // sent back to the host as the user's choice.
            selectItemAt (getIntProp (widgetData, ids::value) - 1);
        }

        repaint();
        return;
    }

    applyColours (false);
    setTooltip (getCurrentPopupText (widgetData));

    auto refill = false;

    if ((identifier == ids::currentdir || identifier == ids::populate || identifier == ids::update)
        && kind != Kind::preset)
    {
        refill = true;
        readFolderAfresh = readFolderAfresh || identifier != ids::update;
    }

    if (identifier == ids::text && (kind == Kind::string || getIntProp (widgetData, ids::automatable) == 0))
        refill = true;

    if (getIntProp (widgetData, ids::refreshfiles) == 1)
    {
        writeTreeProperty (widgetData, ids::refreshfiles, 0);
        refill = true;
        readFolderAfresh = true;
    }

    // Files are read after the change has been handled, outside the
    // callback; the line's own texts at once.
    if (refill && readsFiles())
        pendingRead.triggerAsyncUpdate();
    else if (refill)
        addItemsToCombobox (widgetData);

    handleCommonUpdates (this, widgetData, false, identifier);
    repaint();
}

bool VorristComboBox::readsFiles() const
{
    return W::getStringProp (widgetData, ids::mode) != "resize"
           && (W::getStringProp (widgetData, ids::file).isNotEmpty()
               || W::getStringProp (widgetData, ids::filetype).isNotEmpty());
}
