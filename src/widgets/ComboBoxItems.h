#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// What a combo box lists, worked out from its sources without touching the
// box: items with ids from 1 (0 being "nothing selected"), at the top level
// or in named sub-menus, and the plain texts a string box sends.
struct ComboBoxItems
{
    struct Item
    {
        int id;
        juce::String text;
    };

    struct SubMenu
    {
        juce::String name;
        std::vector<Item> items;
    };

    std::vector<Item> items;
    std::vector<SubMenu> subMenus;

    // The plain texts in item order: the texts of a file's lines, of the
    // line's own items without sub-menus, of folder entries; empty otherwise.
    juce::StringArray itemTexts;

    // Texts of the line that come before its first sub-menu header, and so
    // are not listed.
    juce::StringArray droppedTexts;

    // One item per line (line breaks "\n", "\r\n" or "\r"); an empty line
    // adds none but uses its id, so ids are line numbers.
    static ComboBoxItems fromLines (const juce::String& text);

    // The line's own texts (an array; anything else lists nothing). A text
    // holding "subM:" opens a sub-menu named by the header without its first
    // five characters; texts before the first header are then not shown and
    // a header without texts adds nothing. Empty plain texts use their id.
    static ComboBoxItems fromTexts (const juce::var& texts);

    // Folder entries by name without extension, ids 1 to n; the names are
    // the item texts.
    static ComboBoxItems fromFolder (const juce::Array<juce::File>& entries);

    // Preset names, ids 1 to n; no item texts.
    static ComboBoxItems fromPresetNames (const juce::StringArray& names);

    // "50%" to "200%" in steps of 25, ids 1 to 7.
    static ComboBoxItems zoomList();

    // The names without extension of folder entries, in their order.
    static juce::StringArray namesOf (const juce::Array<juce::File>& entries);

    // Replaces what the box lists, without notification.
    void fill (juce::ComboBox& box) const;

    bool operator== (const ComboBoxItems& other) const;
    bool operator!= (const ComboBoxItems& other) const { return ! (*this == other); }
};
