/*
 * Turns a list of preset folders into numbered menu data, and that data into a JUCE popup menu.
 * The build step lists each folder that is on, then the folders below it, and files every preset
 * twice in one step: as an item with an id and as an entry in a flat file array. A chosen id leads
 * back to its file only through its position in that array, so the two must grow together. The
 * folder walk identifies folders by device and inode, not by path, which is what ends link loops.
 */
#include "PresetMenu.h"

#include "WidgetFiles.h"

#include <set>
#include <sys/stat.h>
#include <utility>

namespace
{
using FolderIdentity = std::pair<dev_t, ino_t>;

// The device and inode a path leads to (links followed); false when it
// leads nowhere.
bool identityOf (const juce::File& folder, FolderIdentity& identity)
{
    struct stat info {};

    // The directory test is also what drops ordinary files from the "*" listing in
    // collectSubFolders.
    if (::stat (folder.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode))
        return false;

    identity = { info.st_dev, info.st_ino };
    return true;
}

// Walks depth first, with one `seen` set shared by the whole recursion. With levelsLeft at 1 the
// direct sub-folders are added and the calls for them return at once.
void collectSubFolders (const juce::File& folder, int levelsLeft, std::set<FolderIdentity>& seen,
                        juce::Array<juce::File>& found)
{
    if (levelsLeft <= 0)
        return;

    for (const auto& entry : WidgetFiles::listFolder (folder, "*"))
    {
        FolderIdentity identity;

        // The order matters: `identity` is filled only when identityOf succeeds, and insert
        // reports false for a folder met before.
        if (! identityOf (entry, identity) || ! seen.insert (identity).second)
            continue;

        found.add (entry);
        collectSubFolders (entry, levelsLeft - 1, seen, found);
    }
}

void sortByPathIgnoringCase (juce::Array<juce::File>& files)
{
    // Paths that differ only in case compare equal and keep the order of the walk.
    std::stable_sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
                      { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });
}
} // namespace

juce::Array<juce::File> PresetMenu::findSubFolders (const juce::File& folder, int maxDepth)
{
    juce::Array<juce::File> found;
    std::set<FolderIdentity> seen;
    FolderIdentity identity;

    if (folder == juce::File() || ! identityOf (folder, identity))
        return found;

    // The starting folder counts as seen, so a link below that leads back to it is not listed as
    // its own sub-folder.
    seen.insert (identity);
    collectSubFolders (folder, maxDepth, seen, found);
    sortByPathIgnoringCase (found);
    return found;
}

juce::Array<juce::File> PresetMenu::findPresetFiles (const juce::File& folder, const juce::String& patterns)
{
    // An empty pattern matches no file (listFolder would take it for "*").
    if (patterns.trim().isEmpty())
        return {};

    auto files = WidgetFiles::listFolder (folder, patterns);
    // A folder whose name matches the patterns, such as "old.snaps", would otherwise become a menu
    // item.
    files.removeIf ([] (const juce::File& entry) { return ! entry.existsAsFile(); });
    return files;
}

PresetMenu PresetMenu::build (const std::vector<DirAndExt>& folders)
{
    PresetMenu menu;
    auto nextId = firstPresetId;

    // The id and the array index advance together: the first file gets id 4 and index 0, the third
    // id 6 and index 2.
    const auto addItems = [&menu, &nextId] (const juce::Array<juce::File>& files, std::vector<Item>& items)
    {
        for (const auto& file : files)
        {
            items.push_back ({ nextId++, file.getFileNameWithoutExtension() });
            menu.presetFiles.add (file);
        }
    };

    for (const auto& folder : folders)
    {
        // A folder that is off leaves no empty section behind, so positions in `sections` need not
        // match those in `folders`.
        if (! folder.isOn())
            continue;

        Section section;
        const auto root = folder.getFolder();
        addItems (findPresetFiles (root, folder.ext), section.items);

        for (const auto& subFolder : findSubFolders (root))
        {
            const auto files = findPresetFiles (subFolder, folder.ext);

            if (files.isEmpty())
                continue;

            SubMenu subMenu { subFolder.getFileNameWithoutExtension(), {} };
            addItems (files, subMenu.items);
            section.subMenus.push_back (std::move (subMenu));
        }

        menu.sections.push_back (std::move (section));
    }

    return menu;
}

juce::File PresetMenu::getFile (int menuId) const
{
    // The array's operator[] checks its range and returns a default File, so the command ids 1 to
    // 3, which give -3 to -1, yield a null File.
    return presetFiles[menuId - firstPresetId];
}

juce::PopupMenu PresetMenu::toPopupMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (saveId, "Save");
    menu.addItem (saveAsId, "Save As");
    menu.addItem (presetFolderId, "Preset Folder");
    menu.addSeparator();

    for (const auto& section : sections)
    {
        menu.addSeparator();

        for (const auto& item : section.items)
            menu.addItem (item.id, item.text);

        for (const auto& subMenu : section.subMenus)
        {
            juce::PopupMenu sub;

            for (const auto& item : subMenu.items)
                sub.addItem (item.id, item.text);

            menu.addSubMenu (subMenu.name, sub);
        }
    }

    return menu;
}
