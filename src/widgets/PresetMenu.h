#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The preset button's menu as data: "Save", "Save As" and "Preset Folder",
// then, per preset folder that is on (the user's, then the factory's), the
// preset files directly in it and one sub-menu per sub-folder holding any.
// Sub-folders at every depth sit side by side, each titled with its own name
// without extension. Preset ids run from 4 down the menu, across both
// sections; id n stands for presetFiles[n - 4].
//
// Reading a section lists the folder tree once: folders reached twice
// (through a link) are listed once and a link loop ends; nothing deeper than
// maxFolderDepth below the section's folder is read.
class PresetMenu
{
public:
    static constexpr int saveId = 1;
    static constexpr int saveAsId = 2;
    static constexpr int presetFolderId = 3;
    static constexpr int firstPresetId = 4;
    static constexpr int maxFolderDepth = 8;

    // The pattern of a section whose line names none.
    static inline const juce::String defaultPattern { "*.snaps" };
    static inline const juce::String undefinedFolder { "undefined" };

    // One preset folder: its full path ("undefined": the section is off) and
    // the wildcard patterns its preset files match (";" or "," between
    // several, case ignored).
    struct DirAndExt
    {
        juce::String dir { undefinedFolder };
        juce::String ext { defaultPattern };

        bool isOn() const { return dir != undefinedFolder && juce::File::isAbsolutePath (dir); }
        juce::File getFolder() const { return isOn() ? juce::File (dir) : juce::File(); }
    };

    struct Item
    {
        int id = 0;
        juce::String text;

        bool operator== (const Item& other) const { return id == other.id && text == other.text; }
    };

    struct SubMenu
    {
        juce::String name;
        std::vector<Item> items;
    };

    struct Section
    {
        std::vector<Item> items;
        std::vector<SubMenu> subMenus;
    };

    // Lists the sections that are on, in the order given.
    static PresetMenu build (const std::vector<DirAndExt>& folders);

    // The preset file of a menu id; a null File for any other id.
    juce::File getFile (int menuId) const;

    // The framework menu: the three commands, a separator, then a separator,
    // the items and the sub-menus of each section.
    juce::PopupMenu toPopupMenu() const;

    // Every folder below folder, maxDepth levels deep at most (1: its own
    // sub-folders), hidden ones too, links to folders followed; a folder
    // reached again is left out. Sorted by full path, case ignored.
    static juce::Array<juce::File> findSubFolders (const juce::File& folder, int maxDepth = maxFolderDepth);

    // The files directly in a folder whose names match the patterns, sorted
    // by full path, case ignored.
    static juce::Array<juce::File> findPresetFiles (const juce::File& folder, const juce::String& patterns);

    std::vector<Section> sections;
    juce::Array<juce::File> presetFiles;
};
