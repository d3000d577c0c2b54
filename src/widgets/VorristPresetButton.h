#pragma once

#include "FlatButtonLookAndFeel.h"
#include "PresetMenu.h"
#include "VorristLauncher.h"
#include "WidgetBase.h"

#include <functional>

// The "presetbutton" widget: a push button whose menu saves the widget
// values as a preset file ("Save": the file last chosen from the menu;
// "Save As": a file chosen in a save dialog), shows the user's preset folder
// in the desktop's file browser ("Preset Folder") and recalls the preset
// files of its user and factory folders (`userFolder` and `factoryFolder`,
// each a folder and a pattern, "*.snaps" when none is given). The file
// chosen or saved goes to the string channel and to `value`; a `value`
// naming an existing file (resolved against the document's folder) recalls
// that file, after the tree change has been handled. With
// `presetNameAsText(1)` the caption shows the recalled preset's name.
// Message thread only.
class VorristPresetButton : public juce::TextButton,
                                                        public WidgetBase,
                            public juce::Button::Listener,
                            public juce::AsyncUpdater
{
public:
    using DirAndExt = PresetMenu::DirAndExt;

    // Draws the preset menu: a plain background, items with a reserved icon
    // column, etched separators, and (only in menus shown for a target
    // component) a dashed line between columns.
    class PopupMenuLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        void drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                                 const juce::PopupMenu::Options&) override;

        void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                const juce::Colour* textColour) override;

        void drawPopupMenuColumnSeparatorWithOptions (juce::Graphics& g, const juce::Rectangle<int>& bounds,
                                                      const juce::PopupMenu::Options& options) override;

        int getPopupMenuColumnSeparatorWidthWithOptions (const juce::PopupMenu::Options&) override { return 10; }
    };

    // What saving and recalling go through: the processor's preset store and
    // the editor's recall unless a test puts others in their place.
    struct PresetStore
    {
        std::function<juce::Result (const juce::String& presetName, const juce::String& filePath)> save;
        std::function<juce::Result (const juce::String& presetName, const juce::String& filePath)> recall;
    };

    VorristPresetButton (juce::ValueTree widgetTree, WidgetHost* editor);
    ~VorristPresetButton() override;

    void setLookAndFeelColours (juce::ValueTree tree);

    void buttonClicked (juce::Button*) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& identifier) override;

    // Lists both folders again and shows the menu at the mouse; its choice
    // comes back to handleMenuResult unless the widget is gone by then.
    void showMenu();

    // Lists both folders again: the menu that handleMenuResult's ids refer to.
    const PresetMenu& listPresets();

    // Saves, shows the preset folder, or recalls the preset of a menu id; 0
    // (dismissed) does nothing.
    void handleMenuResult (int result);

    const PresetMenu& getMenu() const noexcept { return menu; }
    const DirAndExt& getUserFolder() const noexcept { return userFolder; }
    const DirAndExt& getFactoryFolder() const noexcept { return factoryFolder; }
    const juce::File& getCurrentPresetFile() const noexcept { return currentPresetFile; }
    bool isMenuOpen() const noexcept { return menuOpen; }

    VorristLauncher& getLauncher() noexcept { return launcher; }
    void setPresetStore (PresetStore store) { presetStore = std::move (store); }
    FlatButtonLookAndFeel& getFlatLookAndFeel() noexcept { return flatLookAndFeel; }

private:
    void handleAsyncUpdate() override;

    DirAndExt readSection (const juce::Identifier& identifier);
    void applyMenuColours();
    void sendToChannel (const juce::String& sent);
    void setTreeValue (const juce::String& newValue);
    void saveAs();
    void finishSaveAs (const juce::File& chosen);
    // Stores the widget values in a preset file; false after telling the
    // user why it was not.
    bool save (const juce::File& presetFile);
    void recallChosen (const juce::File& presetFile);

    // The file a `value` names: a full path as it is, any other text below
    // the document's folder.
    juce::File resolveValue (const juce::String& valueText) const;
    juce::String getCaptionFromText() const;

    bool presetNameAsText = false;
    juce::File currentPresetFile;
    DirAndExt userFolder;
    DirAndExt factoryFolder;
    FlatButtonLookAndFeel flatLookAndFeel;
    PopupMenuLookAndFeel popupMenuLookAndFeel;

    PresetMenu menu;
    VorristLauncher launcher;
    PresetStore presetStore;
    juce::String pendingRecall;
    // The `value` a choice from the menu wrote: it was recalled already.
    juce::String recalledValue;
    bool menuOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorristPresetButton)
};
