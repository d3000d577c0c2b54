#pragma once

#include <juce_data_structures/juce_data_structures.h>

class EngineProcessor;

// The items of a combo box or list box that sends texts (a text list:
// `channelType("string")`, listing no presets), and the text each item
// sends: its own text, or for a folder entry the file name with extension
// (combo box) or the full path (list box). The processor and the widgets
// choose by these same rules, so the orchestra reads the same text whether
// the editor is open or not.
struct TextListItems
{
    juce::StringArray shown;
    juce::StringArray sent;

    // The folder entries, item by item; empty for a list of texts.
    juce::Array<juce::File> files;

    static bool isTextList (const juce::ValueTree& widget);

    // Lists the widget's items: the lines of its `file`, the entries of its
    // folder (`currentDir`, `fileType`), else the line's own texts. Reads
    // files: never under the callback lock, and from a copy of a tree that
    // the orchestra shares.
    static TextListItems read (const juce::ValueTree& widget, EngineProcessor& processor);

    // Texts that are empty or open a sub-menu are no items.
    static TextListItems fromTexts (const juce::StringArray& texts);
    static TextListItems fromFolder (const juce::Array<juce::File>& entries, bool sendsFullPaths);

    int size() const noexcept { return sent.size(); }

    // The item a value names: by the text it sends or shows; a folder entry
    // also by its file name, or its name without extension, at the end of
    // the value. -1 when none does.
    int find (const juce::String& value) const;

    // The item a value chooses: the one it names, else the first; -1
    // without items.
    int choose (const juce::String& value) const;

    // What the orchestra reads for a value: the chosen item's text; the
    // value itself when there are no items.
    juce::String chosenText (const juce::String& value) const;
};
