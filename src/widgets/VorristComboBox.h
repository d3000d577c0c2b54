#pragma once

#include "ComboBoxItems.h"
#include "TextListItems.h"
#include "MainLookAndFeel.h"
#include "WidgetBase.h"

// The "combobox" widget: a drop-down list of the line's own texts, the lines
// of a `file`, the entries of a folder (`currentDir` and `fileType`), the
// presets of a preset file, or the editor's zoom factors. Its kind is fixed
// when it is built, by one rule (kindOf):
// - zoom (`mode("resize")`): the editor hears the choice and zooms;
// - preset (`fileType` holding "snaps"): a choice sends the name on the
//   string channel and recalls the preset; choosing the preset shown recalls
//   it again;
// - string (`channelType("string")`): a choice sends the item's text, or the
//   file's name with extension, sets `value` to it and tells the host of the
//   item's number;
// - numeric (anything else): the editor hears the choice and sets the host
//   parameter.
// Only the user's choices are sent: a `value` from the tree (the host, the
// orchestra, a restore) and the box's building are shown, never sent.
// Files and folders are read when the box is built, when the editor asks
// (readItemsAgain), and after a tree change that asks for it has been
// handled; never inside the tree callback. Message thread only.
class VorristComboBox : public juce::ComboBox,
                                                public WidgetBase,
                        public juce::ComboBox::Listener,
                        public WidgetHost::FileItemList
{
public:
    enum class Kind
    {
        zoom,
        preset,
        string,
        numeric
    };

    static Kind kindOf (const juce::ValueTree& widgetTree);

    VorristComboBox (juce::ValueTree widgetTree, WidgetHost* editor);
    ~VorristComboBox() override;

    juce::String getTooltip() override { return tooltipText; }

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier) override;
    void comboBoxChanged (juce::ComboBox*) override;

    // Lists the current contents of the box's source again (see
    // ComboBoxItems); selects nothing but the zoom factor.
    void addItemsToCombobox (juce::ValueTree widgetTree);
    void readItemsAgain (juce::ValueTree widgetTree) override
    {
        readFolderAfresh = true;
        addItemsToCombobox (widgetTree);
    }

    void showCurrentPreset() override;

    // A preset box recalls the preset it shows when that is chosen again.
    // A choice gives the keys back to the editor's window (see the .cpp).
    void showPopup() override;

    Kind getKind() const noexcept { return kind; }
    // Whether the editor is to hear the box's choices.
    bool isHeardByEditor() const noexcept { return kind == Kind::zoom || kind == Kind::numeric; }

    const juce::StringArray& getPresetNames() const noexcept { return presetNames; }
    const juce::Array<juce::File>& getFolderFiles() const noexcept { return folderFiles; }
    const juce::File& getPresetFile() const noexcept { return presetFile; }

private:
    void applyColours (bool fromConstructor);
    void fillFromFolder (const juce::ValueTree& widgetTree);
    void fillFromPresets (const juce::ValueTree& widgetTree);
    void show (ComboBoxItems newItems);
    bool readsFiles() const;

    // Selects the item showing text, without notification; false when none
    // does.
    bool selectText (const juce::String& text);
    void selectItemAt (int position);

    // The name shown and the preset chosen: the selected id's preset name.
    juce::String getSelectedPresetName() const;
    // What a string box sends for its selection.
    juce::String getSelectedValueText() const;

    // Shows a preset's name (the first preset's when the file lacks it) and
    // makes it the current preset; sends it only for a change the user made
    // (storing or removing presets), never for the tree's value.
    void showPreset (juce::String name, bool send);
    void applySelectedPreset (bool setCurrentName);
    void setReapplyAction();
    void stringValueChanged();
    // A string box's items as listed, with the texts they send.
    TextListItems getTextList() const;

    juce::String getCurrentPresetName() const;
    void setTreeValue (const juce::var& newValue);
    void sendString (const juce::String& text);
    juce::File getDocument() const;

    Kind kind;
    juce::String tooltipText;
    bool droppedItemsLogged = false;
    juce::String valueText;
    juce::String currentDirectory;
    juce::File listFolder;
    juce::String fileTypePattern;
    juce::Array<juce::File> folderFiles;
    juce::StringArray presetNames;
    juce::File presetFile;
    ComboBoxItems items;

    // The next folder listing reads the folder afresh: the widget was asked
    // to read its files again, not only to show them again.
    bool readFolderAfresh = false;
    // Reads the items again once the tree change that asks for it has been
    // handled. (The framework's combo box is an AsyncUpdater of its own.)
    struct PendingRead : juce::AsyncUpdater
    {
        explicit PendingRead (VorristComboBox& box) : owner (box) {}
        ~PendingRead() override { cancelPendingUpdate(); }
        void handleAsyncUpdate() override { owner.addItemsToCombobox (owner.widgetData); }
        VorristComboBox& owner;
    } pendingRead { *this };
    MainLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorristComboBox)
};
