/*
 * Runs a button whose click does the one job picked by its mode text: choosing a file or folder,
 * storing, naming or removing a preset, or simply notifying the host. buttonClicked starts the job
 * and the editor, held in owner, does the outside work: dialogs, channel writes, preset storage
 * and list refreshes. Dialog answers come back through callbacks, which first check that the
 * button and its owner still exist. Jobs end by telling the host, except when the name prompt
 * yields no name. The helpers that use owner untested rely on the check made in buttonClicked or
 * in the callback.
 */
#include "VorristFileButton.h"

#include "VorristButton.h"
#include "FileUtilities.h"
#include "WidgetFiles.h"

namespace
{
namespace ids = VorristIdentifierIds;
namespace types = VorristWidgetTypes;
using W = WidgetData;
using User = FileUtilities::PresetFileUser;

// The folder holding a chosen entry, from the path as the dialog gave it
// (which may be another system's path).
juce::String folderOf (const juce::String& path)
{
    // A path that is not absolute on this system is cut as plain text at its last slash: on macOS
    // or Linux, C:/Presets/a.txt gives C:/Presets.
    if (juce::File::isAbsolutePath (path))
        return juce::File (path).getParentDirectory().getFullPathName();

    return path.upToLastOccurrenceOf ("/", false, false);
}
} // namespace

VorristFileButton::VorristFileButton (juce::ValueTree widgetTree, WidgetHost* editor)
    : WidgetBase (widgetTree, editor)
{
    initialiseCommonAttributes (this, widgetData);

    setLookAndFeelColours (widgetData);

    tooltipText = W::getStringProp (widgetData, ids::popuptext);

    if (tooltipText.isNotEmpty())
        setTooltip (tooltipText);

    updateCaption();
    // The dialog wants its wildcards separated by semicolons, so "*.wav *.aif" becomes
    // "*.wav;*.aif". The pattern is built here once, whereas getPresetFile reads the same property
    // afresh on each call.
    filePattern = W::getStringProp (widgetData, ids::filetype).replace (" ", ";");

    for (const auto* kind : { "buttonon", "buttonoff" })
        setImgProperties (*this, widgetData, kind);

    // The button listens to itself, which is how a click reaches buttonClicked; the destructor
    // undoes this.
    addListener (this);
    ButtonFamily::applyOutline (*this, widgetData);

    // Read once: valueTreePropertyChanged does not read it again, so a later change of the
    // property leaves the button's job as it was.
    mode = W::getStringProp (widgetData, ids::mode);

    const auto formStyle = owner != nullptr ? owner->getFormStyle() : juce::String();

    if (formStyle != "legacy" && ButtonFamily::isFlatCase (widgetData))
    {
        flatLookAndFeel.customFont = ButtonFamily::styledEditorFont (owner, widgetData);
        setLookAndFeel (&flatLookAndFeel);
    }
}

VorristFileButton::~VorristFileButton()
{
    // The component keeps only a reference to flatLookAndFeel, a member that dies before the
    // Component base does, so it must be detached first.
    setLookAndFeel (nullptr);
    removeListener (this);
}

void VorristFileButton::setLookAndFeelColours (juce::ValueTree tree)
{
    ButtonFamily::applyColours (*this, tree);
    repaint();
}

void VorristFileButton::updateCaption()
{
    // The caption arrives with a line break written as the two characters backslash and n; each
    // such pair becomes a real line break.
    setButtonText (currentText.replace ("\\n", "\n"));
}

// The tree passed in is ignored in favour of widgetData. Colours, caption and tooltip are redone
// whichever property changed, and an empty popup text clears the tooltip here, while the
// constructor merely skips it.
void VorristFileButton::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier)
{
    setLookAndFeelColours (widgetData);
    handleCommonUpdates (this, widgetData, false, identifier);
    updateCaption();
    setTooltip (getCurrentPopupText (widgetData));
}

void VorristFileButton::sendString (const juce::String& channelText)
{
    if (owner != nullptr)
        owner->writeStringChannel (channel, channelText);
}

//==============================================================================
juce::File VorristFileButton::getStartFolder() const
{
    if (owner == nullptr)
        return {};

    // Resolved at each click, so a changed currentdir counts from the next dialog on.
    return owner->resolveFolder (W::getStringProp (widgetData, ids::currentdir), widgetData);
}

juce::File VorristFileButton::getPresetFile() const
{
    if (owner == nullptr)
        return {};

    return FileUtilities::locatePresetFile (W::getStringProp (widgetData, ids::filetype),
                                               owner->getDocument (widgetData), User::fileButton);
}

// Tells whether a preset of this name may be overwritten or removed. It first gathers the combo
// and list boxes that protect presets, then compares the name with the leading names in the preset
// file of each. With protecteditems 2 and stored names Init, Bass, Lead, the first two are refused
// and Lead is allowed.
bool VorristFileButton::allowPresetChanges (const juce::String& presetName) const
{
    if (owner == nullptr)
        return true;

    // What one box contributes: the three values needed to locate its preset file, and how many
    // leading names it protects.
    struct Protector
    {
        juce::String fileType;
        User user;
        int count;
        juce::File document;
    };

    std::vector<Protector> protectors;

    {
        for (const auto& child : owner->copyWidgetTrees())
        {
            const auto type = W::getStringProp (child, ids::type);
            const auto fileType = W::getStringProp (child, ids::filetype);
            const auto count = getIntProp (child, ids::protecteditems);

            if ((type == types::combobox || type == types::listbox) && fileType.contains ("snaps") && count >= 1)
                protectors.push_back ({ fileType, type == types::combobox ? User::comboBox : User::listBox, count,
                                        owner->getDocument (child) });
        }
    }

    // The presets a box protects are the first of its preset file as stored,
    // whatever order the box shows them in.
    for (const auto& protector : protectors)
    {
        juce::String problem;
        const auto names = owner->readPresetNames (
            FileUtilities::locatePresetFile (protector.fileType, protector.document, protector.user), problem);

        // Refuses whatever the name when the protected names cannot be established: the file gave
        // no list, or holds fewer names than the count, such as two names for protecteditems 3.
        // This also keeps the index below within the list.
        if (! names.has_value() || names->size() < protector.count)
            return false;

        for (int i = 0; i < protector.count; ++i)
            if ((*names)[i] == presetName)
                return false;
    }

    return true;
}

//==============================================================================
void VorristFileButton::buttonClicked (juce::Button*)
{
    if (owner == nullptr)
        return;

    // Matching is exact, and a mode not listed here only tells the host. The snapshot and preset
    // modes store under an empty name and pass the current preset name as the one to keep on
    // failure.
    if (mode == "file")
        chooseFile ("Choose File", juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles);
    else if (mode == "save")
        chooseFile ("Choose File", juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                       | juce::FileBrowserComponent::warnAboutOverwriting);
    else if (mode == "directory")
        chooseFile ("Open Directory",
                    juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories);
    else if (mode == "snapshot" || mode == "preset")
        storePreset ({}, getCurrentPresetName());
    else if (mode == "remove preset")
        removePreset();
    else if (mode == "named preset" || mode == "named snapshot")
        askForName();
    else
        tellHost();
}

void VorristFileButton::chooseFile (const juce::String& title, int dialogFlags)
{
    auto start = getStartFolder();
    const auto lastFolder = owner->getLastOpenedDirectory();

    // The last folder used wins over currentdir unless ignorelastdir is set. It is skipped when
    // empty, as after a cancelled dialog, or when it is not an absolute path on this system.
    if (getIntProp (widgetData, ids::ignorelastdir) == 0 && juce::File::isAbsolutePath (lastFolder))
        start = juce::File (lastFolder);

    // The answer may come after the button is gone, so the callback holds a guarded pointer
    // instead of a bare one.
    owner->getDialogs().chooseFile ({ title, start, filePattern, dialogFlags },
                                    [safe = SafeButton (this)] (const juce::String& path)
                                    {
                                        if (safe == nullptr || safe->owner == nullptr)
                                            return;

                                        auto& button = *safe.getComponent();
                                        auto* editor = button.owner;
                                        // The channel and the file property both get forward
                                        // slashes, and folderOf relies on them for its text cut. A
                                        // cancelled dialog gives an empty path and leaves both
                                        // values untouched.
                                        const auto chosen = path.replace ("\\", "/");

                                        if (chosen.isNotEmpty())
                                        {
                                            button.sendString (chosen);
                                            button.writeTreeProperty (button.widgetData, ids::file, chosen);
                                        }

                                        // Chosen or not: a cancelled dialog forgets the folder.
                                        editor->setLastOpenedDirectory (chosen.isNotEmpty() ? folderOf (chosen)
                                                                                            : juce::String());

                                        if (button.mode == "save")
                                            button.refreshLists();

                                        button.tellHost();
                                    });
}

// Callers may already have made the new name current, so they pass the earlier one to be put back
// on failure. The host is told either way.
void VorristFileButton::storePreset (const juce::String& name, const juce::String& previousName)
{
    const auto result = owner->addPreset (name, getPresetFile().getFullPathName(), false);

    if (result.failed())
    {
        // Nothing was stored: the preset in use is still the one before.
        owner->setCurrentPresetName (previousName);
        tellRefusal (result);
    }
    else
    {
        refreshLists();
    }

    tellHost();
}

// Protection is checked before the question is asked, so a protected preset never reaches the
// confirmation.
void VorristFileButton::removePreset()
{
    const auto name = getCurrentPresetName();

    if (! allowPresetChanges (name))
    {
        owner->getDialogs().tell ("Preset", "This preset cannot be removed", "Ok");
        tellHost();
        return;
    }

    // The preset removed is the one the user was asked about, whatever the
    // current preset has become meanwhile.
    owner->getDialogs().confirm ("Preset", "Are you sure you wish to remove this preset?", "Yes", "No",
                                 [safe = SafeButton (this), name, file = getPresetFile()] (bool yes)
                                 {
                                     if (safe == nullptr || safe->owner == nullptr)
                                         return;

                                     auto& button = *safe.getComponent();

                                     if (yes)
                                     {
                                         // The last argument selects removal; storePreset makes
                                         // the same call with false to store.
                                         const auto result = button.owner->addPreset (
                                             name, file.getFullPathName(), true);

                                         if (result.failed())
                                             button.tellRefusal (result);
                                         else
                                             button.refreshLists();
                                     }

                                     button.tellHost();
                                 });
}

void VorristFileButton::askForName()
{
    owner->getDialogs().askText ("Preset", "(will overwrite previous preset of same name)", "enter preset name", "OK",
                                 "Cancel",
                                 [safe = SafeButton (this)] (std::optional<juce::String> typed)
                                 {
                                     if (safe == nullptr || safe->owner == nullptr)
                                         return;

                                     auto& button = *safe.getComponent();
                                     const auto name = typed.value_or (juce::String());

                                     // Cancel and an empty entry both end up here as an empty
                                     // name: nothing is stored and the host is not told.
                                     if (name.isEmpty())
                                         return;

                                     // Storing under an existing name overwrites it, so protected
                                     // names are refused here just as they are for removal.
                                     if (! button.allowPresetChanges (name))
                                     {
                                         button.owner->getDialogs().tell ("Preset", "You can not remove this preset",
                                                                          "OK");
                                         button.tellHost();
                                         return;
                                     }

                                     // Must be read before the next line replaces it, or
                                     // storePreset would have no earlier name to restore.
                                     const auto previousName = button.getCurrentPresetName();
                                     button.owner->setCurrentPresetName (name);
                                     button.sendString (name);
                                     button.storePreset (name, previousName);
                                 });
}

juce::String VorristFileButton::getCurrentPresetName() const
{
    return owner->getCurrentPresetName();
}

void VorristFileButton::refreshLists()
{
    owner->refreshFileLists();
}

void VorristFileButton::tellHost()
{
    owner->tellHostOfChanges();
}

// Meant for failed results only, since the text appends the error message that explains the
// refusal.
void VorristFileButton::tellRefusal (const juce::Result& result)
{
    owner->getDialogs().tell ("Preset", "The preset file was not changed. " + result.getErrorMessage(), "Ok");
}
