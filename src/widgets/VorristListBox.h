#pragma once

#include "TextListItems.h"
#include "WidgetBase.h"

#include <utility>

// The "listbox" widget: a scrolling list whose rows are the lines of a
// `file`, the line's own `text` elements, the entries of a folder
// (`currentDir` and the wildcard `fileType`), or, for a preset list, the
// presets of its preset file. What a choice does is fixed when the list is
// built (kindOf):
// - preset (`fileType` holding "snaps" or being "preset", not a string
//   list): the row's preset is recalled and the row number sent;
// - string (`channelType("string")`): `value` becomes the row's text or the
//   entry's full path, which is sent;
// - numeric (anything else): the row number (first row 1) is sent.
// Only the user's choices are sent: a `value` from the tree (the host, the
// orchestra, a restore) selects its row, and may list another folder, but
// sends nothing. `numberOfClicks` 1 chooses with a click, 2 with a double
// click, anything else never. Files and folders are read when the list is
// built, when the editor asks (readItemsAgain), and after a tree change that
// asks for it has been handled; never inside the tree callback. Message
// thread only.
class VorristListBox : public juce::Component,
                       public juce::ListBoxModel,
                                              public WidgetBase,
                       public WidgetHost::FileItemList
{
public:
    enum class Kind
    {
        preset,
        string,
        numeric
    };

    static Kind kindOf (const juce::ValueTree& widgetTree);

    VorristListBox (juce::ValueTree widgetTree, WidgetHost* editor);
    ~VorristListBox() override;

    void resized() override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier) override;

    int getNumRows() override { return items.size(); }
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;

    // Lists the rows anew from the tree's source and refreshes the list.
    void addItemsToListbox (juce::ValueTree widgetTree);
    void readItemsAgain (juce::ValueTree widgetTree) override { addItemsToListbox (widgetTree); }

    // The choice of a row, as a click makes it.
    void clicked (int row);

    Kind getKind() const noexcept { return kind; }
    const juce::StringArray& getItems() const noexcept { return items; }
    const juce::StringArray& getPresetNames() const noexcept { return presetNames; }
    const juce::Array<juce::File>& getFolderFiles() const noexcept { return folderFiles; }
    const juce::File& getPresetFile() const noexcept { return presetFile; }
    juce::ListBox& getList() noexcept { return list; }

private:
    void readColours();
    void fillFromPresets (const juce::ValueTree& widgetTree);
    void fillFromFolder (const juce::ValueTree& widgetTree);
    void selectQuietly (int row);
    bool readsFiles() const;

    // Shows a string list's `value`: its row selected, nothing sent.
    void stringValueChanged();
    // A string list's rows as listed, with the texts they send.
    TextListItems getTextList() const;
    // The row of a value among the listed folder entries: by the entry it
    // names, else by the name without extension of an entry it names; -1.
    int findFolderRow (const juce::File& entry) const;
    // What the value names once the files on disk have been looked at.
    void settleValueOnDisk();
    void showStringValue (int row, const juce::String& folderText);

    void sendNumber (double number);
    void sendString (const juce::String& text);
    juce::File getDocument() const;

    Kind kind;
    juce::Font font;
    juce::String colourText, highlightColourText, fontColourText;
    juce::Justification justification { juce::Justification::centred };
    juce::String currentDirectory; // `currentDir` as last listed, macros expanded
    juce::String currentDirText;   // and as the tree held it
    juce::File listedFolder;
    juce::String valueText;
    juce::Array<juce::File> folderFiles;
    juce::StringArray items;
    juce::StringArray presetNames;
    juce::File presetFile;
    int clickCount = 1;

    // File reads asked for by a tree change run once it has been handled.
    struct PendingWork : juce::AsyncUpdater
    {
        explicit PendingWork (VorristListBox& box) : owner (box) {}
        ~PendingWork() override { cancelPendingUpdate(); }

        void handleAsyncUpdate() override
        {
            if (std::exchange (refill, false))
                owner.addItemsToListbox (owner.widgetData);

            if (std::exchange (settleValue, false))
                owner.settleValueOnDisk();
        }

        VorristListBox& owner;
        bool refill = false;
        bool settleValue = false;
    } pending { *this };

    juce::LookAndFeel_V4 lookAndFeel;
    juce::ListBox list;

    // Once built, the box lists its folder afresh whenever it is asked to.
    bool isBuilt = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorristListBox)
};
