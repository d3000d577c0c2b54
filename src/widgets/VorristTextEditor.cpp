#include "VorristTextEditor.h"

#include "ShownText.h"
#include "WidgetFiles.h"

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;

enum MenuItem
{
    cutItem = 1,
    copyItem,
    pasteItem,
    selectAllItem,
    sendItem
};

// The framework's keys for moving through a text, on a field that must not
// change: every key that would edit it does nothing.
struct ReadOnlyKeys
{
    juce::TextEditor& field;

    bool moveCaretLeft (bool words, bool selecting) { return field.moveCaretLeft (words, selecting); }
    bool moveCaretRight (bool words, bool selecting) { return field.moveCaretRight (words, selecting); }
    bool moveCaretUp (bool selecting) { return field.moveCaretUp (selecting); }
    bool moveCaretDown (bool selecting) { return field.moveCaretDown (selecting); }
    bool pageUp (bool selecting) { return field.pageUp (selecting); }
    bool pageDown (bool selecting) { return field.pageDown (selecting); }
    bool scrollDown() { return field.scrollDown(); }
    bool scrollUp() { return field.scrollUp(); }
    bool moveCaretToTop (bool selecting) { return field.moveCaretToTop (selecting); }
    bool moveCaretToStartOfLine (bool selecting) { return field.moveCaretToStartOfLine (selecting); }
    bool moveCaretToEnd (bool selecting) { return field.moveCaretToEnd (selecting); }
    bool moveCaretToEndOfLine (bool selecting) { return field.moveCaretToEndOfLine (selecting); }
    bool copyToClipboard() { return field.copyToClipboard(); }
    bool selectAll() { return field.selectAll(); }
    bool cutToClipboard() { return false; }
    bool pasteFromClipboard() { return false; }
    bool deleteBackwards (bool) { return false; }
    bool deleteForwards (bool) { return false; }
    bool undo() { return false; }
    bool redo() { return false; }
};

// The framework's view of a text field's text.
juce::Viewport* viewOf (const juce::TextEditor& field)
{
    for (auto* child : field.getChildren())
        if (auto* view = dynamic_cast<juce::Viewport*> (child))
            return view;

    return nullptr;
}

// The index of a text's last line ("\r\n", "\r" and "\n" end lines; a
// break at the end starts no line).
int lastLineOf (const juce::String& text)
{
    int breaks = 0;
    auto previous = static_cast<juce::juce_wchar> (0);

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (c == '\r' || (c == '\n' && previous != '\r'))
            ++breaks;

        previous = c;
    }

    const auto endsWithBreak = text.endsWithChar ('\n') || text.endsWithChar ('\r');
    return juce::jmax (0, endsWithBreak ? breaks - 1 : breaks);
}

// Pixels per wheel step, as the framework's viewport counts them.
int wheelDistance (float delta, float stepSize)
{
    if (delta == 0.0f)
        return 0;

    const auto distance = delta * 14.0f * stepSize;
    return juce::roundToInt (distance < 0.0f ? juce::jmin (distance, -1.0f) : juce::jmax (distance, 1.0f));
}
} // namespace

VorristTextEditor::CustomTextEditor::CustomTextEditor (VorristTextEditor& ownerWidget)
    : juce::TextEditor ({}, 0),
      widget (ownerWidget)
{
}

void VorristTextEditor::CustomTextEditor::mouseDoubleClick (const juce::MouseEvent&)
{
    // Replaces the word selection of a double click. A cut text stays
    // read-only: editing it would lose what is not shown.
    if (doubleClickTogglesEdit && ! widget.isShowingCutText())
        setReadOnly (! isReadOnly());
}

void VorristTextEditor::CustomTextEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The framework's viewport scrolls only while it shows a scroll bar;
    // the field scrolls its text without one.
    const auto modified = e.mods.isAltDown() || e.mods.isCtrlDown() || e.mods.isCommandDown();
    auto* view = viewOf (*this);

    if (isMultiLine() && ! modified && view != nullptr)
    {
        const auto step = getFont().getHeight();
        const auto before = view->getViewPosition();
        auto position = before;
        position.x -= wheelDistance (wheel.deltaX, 16.0f);

        // A single-line field moves its lines one at a time.
        if (! widget.showsLinesInOneLine())
            position.y -= wheelDistance (wheel.deltaY, step);
        else if (wheel.deltaY != 0.0f)
            position.y -= juce::roundToInt (wheel.deltaY > 0.0f ? step : -step);

        view->setViewPosition (position);

        if (view->getViewPosition() != before)
            return;
    }

    juce::TextEditor::mouseWheelMove (e, wheel);
}

bool VorristTextEditor::CustomTextEditor::keyPressed (const juce::KeyPress& key)
{
    // The framework ignores every key but copy and select-all on a
    // read-only field; its text can still be read through.
    if (isReadOnly())
    {
        ReadOnlyKeys keys { *this };
        return juce::TextEditorKeyMapper<ReadOnlyKeys>::invokeKeyFunction (keys, key);
    }

    return juce::TextEditor::keyPressed (key);
}

void VorristTextEditor::CustomTextEditor::addPopupMenuItems (juce::PopupMenu& menu, const juce::MouseEvent*)
{
    menu.addItem (cutItem, "Cut");
    menu.addItem (copyItem, "Copy");
    menu.addItem (pasteItem, "Paste");
    menu.addItem (selectAllItem, "Select All");
    menu.addSeparator();
    menu.addItem (sendItem, "Send text");
}

void VorristTextEditor::CustomTextEditor::performPopupMenuAction (int menuItemID)
{
    switch (menuItemID)
    {
        case cutItem: cutToClipboard(); break;
        case copyItem: copyToClipboard(); break;
        case pasteItem: pasteFromClipboard(); break;
        case selectAllItem: selectAll(); break;
        case sendItem: widget.sendTextToCsound(); break;
        default: break;
    }
}

//==============================================================================
VorristTextEditor::VorristTextEditor (juce::ValueTree widgetTree, WidgetHost* editor)
    : WidgetBase (widgetTree, editor)
{
    multiLine = getIntProp (widgetData, ids::wrap) != 0;
    field.setMultiLine (multiLine, true);
    applyReadOnly();

    const auto height = juce::jlimit (0.1f, 10000.0f, static_cast<float> (getIntProp (widgetData, ids::fontsize)));
    const auto typeface = owner != nullptr ? owner->getFontFileTypeface() : nullptr;
    font = typeface != nullptr ? juce::Font (typeface).withHeight (height) : juce::Font (height);
    field.setFont (font);
    field.applyFontToAllText (font);
    field.setInputRestrictions (ShownText::maxCharacters);

    field.doubleClickTogglesEdit = W::getNumProp (widgetData, ids::doubleclicktogglesedit) != 0.0f;
    addAndMakeVisible (field);
    field.setScrollbarsShown (W::getNumProp (widgetData, ids::scrollbars) != 0.0f);
    field.addListener (this);
    field.addKeyListener (this);

    if (auto* view = viewOf (field); view != nullptr && view->getViewedComponent() != nullptr)
        view->getViewedComponent()->addComponentListener (&textMoves);

    applyColours();
    field.setColour (juce::CaretComponent::caretColourId,
                     juce::Colour::fromString (W::getStringProp (widgetData, ids::caretcolour)));

    setName (W::getStringProp (widgetData, ids::name));
    initialiseCommonAttributes (this, widgetData);

    // The processor read the file into `text` when it loaded the document.
    showText (getCurrentText (widgetData));
    setWantsKeyboardFocus (false);
}

VorristTextEditor::~VorristTextEditor()
{
    cancelPendingUpdate();

    if (auto* view = viewOf (field); view != nullptr && view->getViewedComponent() != nullptr)
        view->getViewedComponent()->removeComponentListener (&textMoves);

    field.removeKeyListener (this);
    field.removeListener (this);
}

void VorristTextEditor::resized()
{
    field.setBounds (getLocalBounds());
}

void VorristTextEditor::applyColours()
{
    const auto fontColour = juce::Colour::fromString (W::getStringProp (widgetData, ids::fontcolour));
    const auto outline = juce::Colour::fromString (W::getStringProp (widgetData, ids::outlinecolour));

    field.applyColourToAllText (fontColour, true);
    field.setColour (juce::TextEditor::backgroundColourId,
                     juce::Colour::fromString (W::getStringProp (widgetData, ids::colour)));
    field.setColour (juce::TextEditor::outlineColourId, outline);
    field.setColour (juce::TextEditor::focusedOutlineColourId, outline);
    field.setColour (juce::TextEditor::highlightColourId, fontColour.contrasting (0.5f));
}

void VorristTextEditor::applyReadOnly()
{
    field.setReadOnly (getIntProp (widgetData, ids::readonly) == 1 || showsCutText);
}

void VorristTextEditor::showText (const juce::String& text, bool notify)
{
    const auto shown = ShownText::of (text, font.getHeight());
    showsCutText = shown.isCut;
    wholeText = shown.isCut ? text : juce::String();

    // A single-line field centres its text: one of several lines would be
    // shown from its middle line, with no way up. Its lines are laid out
    // as they are (no wrapping) instead.
    if (const auto lines = multiLine || shown.text.containsAnyOf ("\r\n"); lines != field.isMultiLine())
        field.setMultiLine (lines, multiLine);

    field.setText (shown.text, notify);
    applyReadOnly();

    if (shown.isCut && owner != nullptr)
        owner->logMessage ("The widget " + getName() + " shows " + shown.describeCut (font.getHeight())
                           + ": the field is read-only while it shows a cut text, which is kept and sent whole");
}

void VorristTextEditor::keepWholeLineInView()
{
    auto* view = viewOf (field);

    if (movingView || ! showsLinesInOneLine() || view == nullptr || view->getViewedComponent() == nullptr)
        return;

    // Line n of the text starts n line heights below the first: the view
    // rests there, between the first line and the last line of text. (At
    // the view's lowest position the last line shows whole at the bottom.)
    // The text's own place is read: the view hears of a move after this.
    const auto lineHeight = juce::jmax (1.0f, field.getFont().getHeight());
    const auto position = -view->getViewedComponent()->getPosition();
    const auto line = juce::jlimit (0, lastLineOf (field.getText()),
                                    juce::roundToInt (static_cast<float> (position.y) / lineHeight));
    const auto y = juce::roundToInt (static_cast<float> (line) * lineHeight);

    if (y != position.y)
    {
        const juce::ScopedValueSetter<bool> moving (movingView, true);
        view->setViewPosition (position.x, y);
    }
}

juce::String VorristTextEditor::getText() const
{
    return showsCutText ? wholeText : field.getText();
}

void VorristTextEditor::loadText()
{
    if (owner == nullptr)
        return;

    // A new file's text is shown and sent, as a send of the field sends it:
    // the widget read it, no one else has.
    if (const auto contents = owner->readText (W::getStringProp (widgetData, ids::file), widgetData))
    {
        showText (*contents);
        sendTextToCsound();
    }
}

//==============================================================================
bool VorristTextEditor::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (multiLine)
    {
        if (key.getKeyCode() == juce::KeyPress::returnKey && key.getModifiers().isCommandDown())
            sendTextToCsound();
    }
    else if (field.isReadOnly() || history.isEmpty())
    {
        // A read-only field (a cut text among them) keeps what it shows,
        // and an empty history has nothing to show.
    }
    else if (key.getKeyCode() == juce::KeyPress::upKey)
    {
        showText (history.up(), true);
    }
    else if (key.getKeyCode() == juce::KeyPress::downKey)
    {
        showText (history.down(), true);
    }

    // The field handles every key as usual afterwards.
    return false;
}

void VorristTextEditor::textEditorReturnKeyPressed (juce::TextEditor&)
{
    if (multiLine)
        field.insertTextAtCaret ("\n");
    else
        sendTextToCsound();
}

void VorristTextEditor::sendTextToCsound()
{
    const auto typed = getText();
    history.add (typed);
    currentText = typed;

    const auto text = typed.replace ("\\n", "\n");

    if (text != typed)
        showText (text);

    field.moveCaretToEnd();

    {
        // Our own write: the listener below must not send it again.
        const juce::ScopedValueSetter<bool> ownWrite (writingText, true);
        writeTreeProperty (widgetData, ids::text, text);
    }

    if (owner != nullptr)
        owner->writeStringChannel (channel, text);
}

void VorristTextEditor::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier)
{
    applyColours();
    repaint();
    handleCommonUpdates (this, widgetData, false, identifier);
    applyReadOnly();

    if (identifier == ids::text && ! writingText)
    {
        // A text the orchestra, the channel sync or a restore gave: shown,
        // never sent back (the channel has it, or a newer one).
        if (const auto text = getCurrentText (widgetData); text != getText())
            showText (text);
    }
    else if (identifier == ids::file)
    {
        // Files are never read inside a tree callback, which may run under
        // the processor's callback lock.
        triggerAsyncUpdate();
    }
}

void VorristTextEditor::handleAsyncUpdate()
{
    loadText();
}
