#include "VorristPresetButton.h"

#include "VorristButton.h"
#include "FileUtilities.h"
#include "WidgetFiles.h"

#include <utility>

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;

// The name a text gives as a path: its last part without extension (a
// name starting with its only dot is kept whole, as juce::File does).
juce::String nameWithoutExtension (const juce::String& path)
{
    const auto name = path.fromLastOccurrenceOf ("/", false, false);
    const auto dot = name.lastIndexOfChar ('.');
    return dot > 0 ? name.substring (0, dot) : name;
}
} // namespace

VorristPresetButton::VorristPresetButton (juce::ValueTree widgetTree, WidgetHost* editor)
    : WidgetBase (widgetTree, editor)
{
    presetStore.save = [this] (const juce::String& name, const juce::String& path)
    {
        return owner != nullptr ? owner->addPreset (name, path, false)
                                : juce::Result::fail ("No preset store");
    };
    presetStore.recall = [this] (const juce::String& name, const juce::String& path)
    {
        return owner != nullptr ? owner->restorePreset (name, path) : juce::Result::fail ("No preset store");
    };

    // Listening first: the common set-up's write of `toFront` comes back
    // through valueTreePropertyChanged while this constructor runs.
    initialiseCommonAttributes (this, widgetData);
    setLookAndFeelColours (widgetData);

    if (const auto tooltip = W::getStringProp (widgetData, ids::popuptext); tooltip.isNotEmpty())
        setTooltip (tooltip);

    // Built, the button shows the preset its value names without recalling it.
    const auto valueText = W::getStringProp (widgetData, ids::value);

    if (valueText.isEmpty())
        setButtonText (getCaptionFromText());
    else if (const auto presetFile = resolveValue (valueText); presetFile.existsAsFile())
        setButtonText (presetFile.getFileNameWithoutExtension());
    else
        setButtonText (valueText);

    presetNameAsText = W::getNumProp (widgetData, ids::presetnameastext) == 1.0f;

    for (const auto* kind : { "buttonon", "buttonoff" })
        setImgProperties (*this, widgetData, kind);

    addListener (this);

    // `fontStyle` styles a copy of the editor's font: later widgets keep the
    // editor's own. A legacy form draws the button with the editor's style.
    const auto formStyle = owner != nullptr ? owner->getFormStyle() : juce::String();

    if (formStyle != "legacy" && ButtonFamily::isFlatCase (widgetData))
    {
        flatLookAndFeel.customFont = ButtonFamily::styledEditorFont (owner, widgetData);
        setLookAndFeel (&flatLookAndFeel);
    }

    // Every form style reads both folders; a folder the line does not name
    // is off.
    userFolder = readSection (ids::userFolder);
    factoryFolder = readSection (ids::factoryFolder);
}

VorristPresetButton::~VorristPresetButton()
{
    cancelPendingUpdate();

    // The open menu draws with a look-and-feel of this widget.
    if (menuOpen)
        juce::PopupMenu::dismissAllActiveMenus();

    setLookAndFeel (nullptr);
    removeListener (this);
}

//==============================================================================
VorristPresetButton::DirAndExt VorristPresetButton::readSection (const juce::Identifier& identifier)
{
    DirAndExt section;
    auto list = W::getProperty (widgetData, identifier);
    auto* elements = list.getArray();

    if (elements == nullptr || elements->isEmpty())
        return section;

    const auto expanded = FileUtilities::expandDirectoryMacro (elements->getReference (0).toString());

    // The tree keeps the expanded folder (the array is the tree's own).
    if (owner != nullptr)
    {
        owner->changeWidgetTree ([list, expanded]
                                 {
                                     if (auto* shared = list.getArray(); shared != nullptr && ! shared->isEmpty())
                                         shared->set (0, expanded);
                                 });
    }
    else
    {
        elements->set (0, expanded);
    }

    juce::File folder;

    if (owner != nullptr)
        folder = owner->resolveFolder (expanded, widgetData);
    else if (juce::File::isAbsolutePath (csdFile))
        folder = juce::File (csdFile).getParentDirectory().getChildFile (expanded);

    if (folder != juce::File())
        section.dir = folder.getFullPathName();

    if (elements->size() >= 2)
        if (const auto pattern = elements->getReference (1).toString().trim(); pattern.isNotEmpty())
            section.ext = pattern;

    return section;
}

void VorristPresetButton::setLookAndFeelColours (juce::ValueTree tree)
{
    ButtonFamily::applyColours (*this, tree);
    ButtonFamily::applyOutline (*this, tree);
    repaint();
}

void VorristPresetButton::applyMenuColours()
{
    const std::pair<int, juce::Identifier> colours[] {
        { juce::PopupMenu::backgroundColourId, ids::backgroundcolour },
        { juce::PopupMenu::textColourId, ids::textcolour },
        { juce::PopupMenu::highlightedTextColourId, ids::highlightedtextcolour },
        { juce::PopupMenu::highlightedBackgroundColourId, ids::highlighteditemcolour },
    };

    for (const auto& [colourId, identifier] : colours)
        popupMenuLookAndFeel.setColour (colourId, juce::Colour::fromString (W::getStringProp (widgetData, identifier)));
}

juce::String VorristPresetButton::getCaptionFromText() const
{
    return currentText.replace ("\\n", "\n");
}

juce::File VorristPresetButton::resolveValue (const juce::String& valueText) const
{
    if (owner != nullptr)
        return owner->resolveFile (valueText, widgetData);

    return juce::File::isAbsolutePath (valueText) ? juce::File (valueText) : juce::File();
}

void VorristPresetButton::sendToChannel (const juce::String& sent)
{
    if (owner != nullptr)
        owner->writeStringChannel (channel, sent);
}

void VorristPresetButton::setTreeValue (const juce::String& newValue)
{
    writeTreeProperty (widgetData, ids::value, newValue);
}

//==============================================================================
void VorristPresetButton::buttonClicked (juce::Button*)
{
    showMenu();
}

const PresetMenu& VorristPresetButton::listPresets()
{
    menu = PresetMenu::build ({ userFolder, factoryFolder });
    return menu;
}

void VorristPresetButton::showMenu()
{
    listPresets();
    applyMenuColours();

    auto popup = menu.toPopupMenu();
    popup.setLookAndFeel (&popupMenuLookAndFeel);
    menuOpen = true;

    // At the mouse, for no target component.
    popup.showMenuAsync (juce::PopupMenu::Options().withDeletionCheck (*this),
                         [safe = juce::Component::SafePointer<VorristPresetButton> (this)] (int result)
                         {
                             if (safe == nullptr)
                                 return;

                             safe->menuOpen = false;
                             safe->handleMenuResult (result);
                         });
}

void VorristPresetButton::handleMenuResult (int result)
{
    if (result == PresetMenu::saveId)
    {
        // Nothing chosen yet: nothing to store in.
        if (currentPresetFile == juce::File())
            sendToChannel ({});
        else if (save (currentPresetFile))
            sendToChannel (currentPresetFile.getFullPathName());
    }
    else if (result == PresetMenu::saveAsId)
    {
        saveAs();
    }
    else if (result == PresetMenu::presetFolderId)
    {
        // Only the user's folder is shown, and only when it exists.
        if (userFolder.isOn())
            launcher.revealFolder (userFolder.getFolder());
    }
    else if (result >= PresetMenu::firstPresetId)
    {
        if (const auto presetFile = menu.getFile (result); presetFile != juce::File())
            recallChosen (presetFile);
    }
}

void VorristPresetButton::recallChosen (const juce::File& presetFile)
{
    const auto path = presetFile.getFullPathName();
    sendToChannel (path);
    presetStore.recall (presetFile.getFileNameWithoutExtension(), path);
    recalledValue = path;
    setTreeValue (path);
    currentPresetFile = presetFile;

    if (presetNameAsText)
        setButtonText (presetFile.getFileNameWithoutExtension());
}

bool VorristPresetButton::save (const juce::File& presetFile)
{
    const auto result = presetStore.save (presetFile.getFileNameWithoutExtension(), presetFile.getFullPathName());

    if (result.wasOk())
        return true;

    if (owner != nullptr)
        owner->getDialogs().tell ("Preset not saved", "The preset was not saved.\n" + result.getErrorMessage(), "OK");

    return false;
}

void VorristPresetButton::saveAs()
{
    if (owner == nullptr)
        return;

    EditorDialogs::FileRequest request;
    request.title = "Save as";
    request.startFolder = userFolder.isOn() ? userFolder.getFolder()
                                            : owner->resolveFolder ({}, widgetData);
    request.patterns = userFolder.ext;
    request.flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                    | juce::FileBrowserComponent::warnAboutOverwriting;

    owner->getDialogs().chooseFile (request,
                                    [safe = juce::Component::SafePointer<VorristPresetButton> (this)] (const juce::String& chosen)
                                    {
                                        if (safe == nullptr || chosen.isEmpty())
                                            return;

                                        if (const auto presetFile = safe->resolveValue (chosen); presetFile != juce::File())
                                            safe->finishSaveAs (presetFile);
                                    });
}

void VorristPresetButton::finishSaveAs (const juce::File& chosen)
{
    // A file the store refuses (not a preset file) stays as it was, and so
    // does `value`.
    if (! save (chosen))
        return;

    sendToChannel (chosen.getFullPathName());
    // The value's change recalls the file just saved; "Save" still stores in
    // the file last chosen from the menu.
    setTreeValue (chosen.getFullPathName());
}

//==============================================================================
void VorristPresetButton::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& identifier)
{
    if (identifier == ids::value)
    {
        const auto valueText = W::getStringProp (tree, ids::value);

        if (presetNameAsText)
            setButtonText (nameWithoutExtension (valueText));

        // A choice from the menu was recalled when it was made: its own
        // `value` does not recall it again.
        if (valueText == std::exchange (recalledValue, {}))
            return;

        // The file is looked at and read once this change has been handled:
        // tree changes may come while the processor's callback lock is held.
        pendingRecall = valueText;
        triggerAsyncUpdate();
        return;
    }

    setLookAndFeelColours (tree);
    setTooltip (getCurrentPopupText (tree));
    handleCommonUpdates (this, tree, false, identifier);

    if (identifier == ids::text)
        setButtonText (getCaptionFromText());
}

void VorristPresetButton::handleAsyncUpdate()
{
    if (const auto presetFile = resolveValue (pendingRecall); presetFile.existsAsFile())
        presetStore.recall (presetFile.getFileNameWithoutExtension(), presetFile.getFullPathName());
}
