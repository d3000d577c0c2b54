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
    field.setText (shown.text, notify);
    applyReadOnly();

    if (shown.isCut && owner != nullptr)
        owner->logMessage ("The widget " + getName() + " shows " + shown.describeCut (font.getHeight())
                           + ": the field is read-only while it shows a cut text, which is kept and sent whole");
}

juce::String VorristTextEditor::getText() const
{
    return showsCutText ? wholeText : field.getText();
}

void VorristTextEditor::loadText()
{
    if (owner == nullptr)
        return;

    // A new file's text is shown and sent, as any new `text`.
    if (const auto contents = owner->readText (W::getStringProp (widgetData, ids::file), widgetData))
        writeTreeProperty (widgetData, ids::text, *contents);
}

//==============================================================================
bool VorristTextEditor::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (multiLine)
    {
        if (key.getKeyCode() == juce::KeyPress::returnKey && key.getModifiers().isCommandDown())
            sendTextToCsound();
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
        showText (getCurrentText (widgetData));
        sendTextToCsound();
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
