#pragma once

#include "TextHistory.h"
#include "WidgetBase.h"

// The "texteditor" widget: a field whose text the user sends to the
// orchestra. A send puts the text in the history, writes it (each two
// characters backslash-n turned into a line break) into the tree's `text`
// and into the widget's string channel while the document is compiled.
//
// Single-line (`wrap(0)`): Return sends, the up and down arrows walk the
// history (an empty history leaves the field as it is). Multi-line: Return
// inserts a line break, Ctrl+Return (Cmd+Return on a Mac) sends. The popup
// menu offers "Send text" beside the clipboard; with
// `doubleClickTogglesEdit(1)` a double click switches read-only. A read-only
// field keeps its text: the arrows, Home, End and the page keys only move
// through it.
//
// A text of several lines is shown from its first line, on lines of its own
// also in a single-line field (which keeps its keys); the wheel scrolls a
// text taller or wider than the field, scroll bars or not. A single-line
// field scrolls such a text a line a wheel step, and its view always rests
// on a line of text shown whole (never below the last one).
//
// The field starts with `text`, which holds the contents of `file` from the
// document's load on; a new `file` is read (WidgetFiles) after the tree
// change has been handled, shown and sent. A `text` written from outside
// (the orchestra's, through the channel sync or its identifier, a restore's)
// is shown and never sent: only what the user sends, or the widget reads
// from a file, goes to the channel. Other property changes recolour and set
// `readOnly` (read-only only at 1) but neither reload nor send. Building the
// widget sends nothing: the channel already holds `text`.
//
// The field shows what a text field can draw of the text (ShownText). A
// text too long for it is shown cut, read-only, and logged; the widget keeps
// the whole text, and a send sends it whole.
class VorristTextEditor : public juce::Component,
                                                    public WidgetBase,
                          public juce::TextEditor::Listener,
                          public juce::KeyListener,
                          public juce::AsyncUpdater
{
public:
    class CustomTextEditor : public juce::TextEditor
    {
    public:
        explicit CustomTextEditor (VorristTextEditor& ownerWidget);

        void mouseDoubleClick (const juce::MouseEvent&) override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
        bool keyPressed (const juce::KeyPress& key) override;
        void addPopupMenuItems (juce::PopupMenu& menu, const juce::MouseEvent*) override;
        void performPopupMenuAction (int menuItemID) override;

        bool doubleClickTogglesEdit = false;

    private:
        VorristTextEditor& widget;
    };

    VorristTextEditor (juce::ValueTree widgetTree, WidgetHost* editor);
    ~VorristTextEditor() override;

    void sendTextToCsound();

    void resized() override;
    bool keyPressed (const juce::KeyPress& key, juce::Component*) override;
    using juce::Component::keyPressed;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier) override;

    CustomTextEditor& getField() noexcept { return field; }

    // Whether the single-line field shows a text of several lines.
    bool showsLinesInOneLine() const { return ! multiLine && field.isMultiLine(); }

    // The text the field stands for: the whole text while it shows a cut one.
    juce::String getText() const;
    bool isShowingCutText() const noexcept { return showsCutText; }
    const TextHistory& getHistory() const noexcept { return history; }
    const juce::Font& getFont() const noexcept { return font; }

private:
    void handleAsyncUpdate() override;
    void applyColours();
    void applyReadOnly();

    // A readable `file` is shown and sent, as a send of the field sends it.
    void loadText();

    // Puts a text in the field, cut as ShownText cuts it.
    void showText (const juce::String& text, bool notify = false);

    // Moves the view of a single-line field that shows several lines to the
    // start of the nearest line of text.
    void keepWholeLineInView();

    // Hears the field's text move in its view.
    struct TextMoves : juce::ComponentListener
    {
        explicit TextMoves (VorristTextEditor& owner) : widget (owner) {}
        void componentMovedOrResized (juce::Component&, bool, bool) override { widget.keepWholeLineInView(); }
        VorristTextEditor& widget;
    };

    CustomTextEditor field { *this };
    bool multiLine = false;
    bool writingText = false;
    TextHistory history;
    juce::Font font;
    juce::String wholeText;
    bool showsCutText = false;
    TextMoves textMoves { *this };
    bool movingView = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorristTextEditor)
};
