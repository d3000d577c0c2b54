/*
 * Draws a piano keyboard, scrolls it by whole keys and tracks which key each pointer is over or
 * holds. Key geometry starts in getKeyPosition, is shifted by the scroll offset in keySpan and
 * turned to the orientation in keyRectangle; painting and hit testing both build on it. resized
 * derives the scroll offset from lowestVisibleKey and sets the scroll buttons, so it has to run
 * after a change to the first key, the key width or the orientation. Painting highlights the notes
 * in litNotes, not those under the mouse.
 */
#include "MidiKeyboardDisplay.h"

namespace
{
using Keys = juce::MidiKeyboardComponent;
using Buttons = juce::KeyboardComponentBase;

// Semitones above C. White and black keys are kept apart because they are painted one after the
// other and black ones are searched first.
constexpr int whitePitches[] { 0, 2, 4, 5, 7, 9, 11 };
constexpr int blackPitches[] { 1, 3, 6, 8, 10 };
} // namespace

// Scrolls the keyboard by an octave: down (delta -1) to the C below the
// lowest visible key, up (+1) to the next C above it.
class MidiKeyboardDisplay::UpDownButton : public juce::Button
{
public:
    UpDownButton (MidiKeyboardDisplay& keyboard, int direction)
        : juce::Button ({}), owner (keyboard), delta (direction)
    {
    }

    // Overriding this overload hides the one that takes modifier keys; the using-declaration below
    // brings it back.
    void clicked() override
    {
        const auto lowest = static_cast<int> (owner.lowestVisibleKey);
        // From 62, down gives 61 / 12 = 5 and so note 60, up gives 5 + 1 = 6 and so note 72. From
        // 60 exactly, down gives 48, because 1 is taken off first.
        const auto octave = delta < 0 ? (lowest - 1) / 12 : lowest / 12 + 1;
        owner.setLowestVisibleNote (static_cast<float> (octave * 12));
    }

    using juce::Button::clicked;

    void paintButton (juce::Graphics& g, bool isOver, bool isDown) override
    {
        owner.drawUpDownButton (g, getWidth(), getHeight(), isOver, isDown, delta > 0);
    }

private:
    MidiKeyboardDisplay& owner;
    int delta;
};

MidiKeyboardDisplay::MidiKeyboardDisplay()
{
    scrollDown = std::make_unique<UpDownButton> (*this, -1);
    scrollUp = std::make_unique<UpDownButton> (*this, 1);
    // Both buttons are added hidden; resized shows them when there is something to scroll to.
    addChildComponent (*scrollDown);
    addChildComponent (*scrollUp);

    // One slot for each pointer, with -1 meaning no note. updateNoteUnderMouse reads and writes
    // the slots by pointer index, so they must exist before the first mouse event.
    hoveredNotes.insertMultiple (0, -1, maxPointers);
    heldNotes.insertMultiple (0, -1, maxPointers);

    colourChanged();
    setWantsKeyboardFocus (true);
}

MidiKeyboardDisplay::~MidiKeyboardDisplay()
{
    // The buttons call back into this component: they go first.
    scrollDown.reset();
    scrollUp.reset();
}

//==============================================================================
void MidiKeyboardDisplay::setLowestVisibleNote (float note)
{
    note = juce::jlimit (static_cast<float> (lowestNote), static_cast<float> (highestNote), note);

    if (note == lowestVisibleKey)
        return;

    // The first key is kept with a fraction so that small wheel moves add up, but listeners hear
    // only of a new whole key: 60.2 to 60.8 sends nothing, 60.8 to 61.1 does.
    const auto moved = static_cast<int> (lowestVisibleKey) != static_cast<int> (note);
    lowestVisibleKey = note;

    if (moved)
        sendChangeMessage();

    // Works out the scroll offset anew. It may also move the first key back, when the keyboard
    // would otherwise end before its far edge.
    resized();
}

void MidiKeyboardDisplay::showWholeFromNote (int note)
{
    note = juce::jlimit (lowestNote, highestNote, note);
    auto start = note;

    if (scrollButtonsShown)
    {
        const auto length = isHorizontal() ? getWidth() : getHeight();
        const auto button = static_cast<float> (juce::jmin (scrollButtonWidth, length / 2));
        const auto noteStart = getKeyPosition (note, keyWidth).getStart();

        // The scroll button covers the first pixels, so the view starts at an earlier key until
        // the wanted one lies clear of it. With a button 12 wide and white keys of 16, note 60
        // needs a start at 59, which puts it 16 pixels in. The search ends at the lowest note at
        // the latest.
        while (start > lowestNote && noteStart - getKeyPosition (start, keyWidth).getStart() < button)
            --start;
    }

    setLowestVisibleNote (static_cast<float> (start));
}

void MidiKeyboardDisplay::setWhiteKeyWidth (float pixels)
{
    changeLayout (keyWidth, pixels);
}

void MidiKeyboardDisplay::setScrollButtonsShown (bool shown)
{
    changeLayout (scrollButtonsShown, shown);
}

void MidiKeyboardDisplay::setKeyboardOrientation (Orientation newOrientation)
{
    changeLayout (orientation, newOrientation);
}

void MidiKeyboardDisplay::setMiddleCOctave (int octave)
{
    middleCOctave = octave;
    // The octave changes only the labels, so the layout can stay.
    repaint();
}

//==============================================================================
juce::Range<float> MidiKeyboardDisplay::getKeyPosition (int note, float whiteKeyWidth) const
{
    const auto w = blackKeyWidthRatio;
    // Where each of the twelve keys starts, in white-key widths from the octave's C. Black keys
    // overlap their white neighbours by differing amounts.
    const float notePositions[] { 0.0f, 1.0f - 0.6f * w, 1.0f, 2.0f - 0.4f * w, 2.0f, 3.0f,
                                  4.0f - 0.7f * w, 4.0f, 5.0f - 0.5f * w, 5.0f, 6.0f - 0.3f * w, 6.0f };
    const auto octave = note / 12;
    const auto pitch = ((note % 12) + 12) % 12;
    // An octave is seven white keys wide. Note 61 with keys of 16 pixels and a black-key ratio of
    // 0.7 starts at (35 + 0.58) × 16 = 569.28 and is 11.2 wide.
    const auto start = (7.0f * static_cast<float> (octave) + notePositions[pitch]) * whiteKeyWidth;
    const auto width = juce::MidiMessage::isMidiNoteBlack (pitch) ? w * whiteKeyWidth : whiteKeyWidth;
    return { start, start + width };
}

juce::Range<float> MidiKeyboardDisplay::keySpan (int note) const
{
    // Shifted so that the lowest note starts at 0 when unscrolled and at minus the scroll offset
    // otherwise.
    return getKeyPosition (note, keyWidth) - (scrollOffset + getKeyPosition (lowestNote, keyWidth).getStart());
}

float MidiKeyboardDisplay::blackKeyLength() const noexcept
{
    return static_cast<float> (isHorizontal() ? getHeight() : getWidth()) * blackKeyLengthRatio;
}

juce::Rectangle<float> MidiKeyboardDisplay::keyRectangle (int note) const
{
    const auto span = keySpan (note);
    const auto x = span.getStart();
    const auto length = span.getLength();
    const auto black = juce::MidiMessage::isMidiNoteBlack (note);
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());

    if (isHorizontal())
        return { x, 0.0f, length, black ? blackKeyLength() : height };

    // A vertical keyboard has its low notes at the bottom: in a height of 300, a key spanning 0 to
    // 20 lies from 280 to 300. Black keys grow from the left edge.
    return { 0.0f, height - x - length, black ? blackKeyLength() : width, length };
}

int MidiKeyboardDisplay::noteAtPoint (juce::Point<float> position)
{
    // A point on a visible scroll button belongs to the button, not to the key beneath it.
    if (! reallyContains (position.toInt(), false))
        return -1;

    // Turns a vertical keyboard's point into the horizontal layout, x along the keys and y across
    // them, which is what the search expects.
    auto onKeyboard = isHorizontal() ? position : juce::Point<float> (static_cast<float> (getHeight()) - position.y,
                                                                       position.x);
    // remappedXYToNote takes the offset off again, as it expects places on the unscrolled
    // keyboard.
    onKeyboard.x += scrollOffset;
    float depth = 0.0f;
    return remappedXYToNote (onKeyboard, depth);
}

int MidiKeyboardDisplay::remappedXYToNote (juce::Point<float> position, float& depthFraction) const
{
    const auto along = position.x - scrollOffset;
    const auto blackLength = blackKeyLength();

    const auto search = [this, along] (const auto& pitches) -> int
    {
        // Starts at the C at or below the lowest note; the range check then skips keys of that
        // octave that the keyboard does not have.
        for (int octaveBase = 12 * (lowestNote / 12); octaveBase <= highestNote; octaveBase += 12)
            for (const auto pitch : pitches)
            {
                const auto note = octaveBase + pitch;

                if (note >= lowestNote && note <= highestNote)
                    if (const auto span = keySpan (note); span.getStart() <= along && along < span.getEnd())
                        return note;
            }

        return -1;
    };

    // Black keys lie over the white ones, so they are tried first, and only as far across as they
    // are long.
    if (position.y < blackLength)
        if (const auto note = search (blackPitches); note >= 0)
        {
            depthFraction = juce::jmax (0.0f, position.y / blackLength);
            return note;
        }

    if (const auto note = search (whitePitches); note >= 0)
    {
        const auto whiteLength = static_cast<float> (isHorizontal() ? getHeight() : getWidth());
        // The depth runs from 0 at the keys' base towards 1 at their tip, measured against the
        // length of the kind of key that was hit: y = 30 on a white key of 120 gives 0.25.
        depthFraction = juce::jmax (0.0f, position.y / whiteLength);
        return note;
    }

    depthFraction = 0.0f;
    return -1;
}

void MidiKeyboardDisplay::repaintNote (int note)
{
    // Callers pass -1 for no note, which is ignored here. The area is widened to whole pixels so
    // that fractional key edges are redrawn too.
    if (note >= lowestNote && note <= highestNote)
        repaint (keyRectangle (note).getSmallestIntegerContainer());
}

//==============================================================================
void MidiKeyboardDisplay::resized()
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    const auto length = isHorizontal() ? getWidth() : getHeight();
    const auto lengthF = static_cast<float> (length);

    // When the whole keyboard fits, it goes back to its lowest note. The difference of the two
    // spans does not depend on the scroll offset, which is still the old one here.
    if (static_cast<int> (lowestVisibleKey) != lowestNote
        && keySpan (highestNote).getEnd() - keySpan (lowestNote).getStart() <= lengthF)
    {
        lowestVisibleKey = static_cast<float> (lowestNote);
        sendChangeMessage();
        repaint();
    }

    scrollDown->setVisible (scrollButtonsShown && lowestVisibleKey > static_cast<float> (lowestNote));
    // Cleared before the spans below are read: both the last possible start and the new offset are
    // measured on the unscrolled keyboard, and an old offset would falsify them.
    scrollOffset = 0.0f;

    if (scrollButtonsShown)
    {
        // At most half the length each, so the two buttons never overlap.
        const auto buttonWidth = juce::jmin (scrollButtonWidth, length / 2);
        auto area = getLocalBounds();

        if (isHorizontal())
        {
            scrollDown->setBounds (area.removeFromLeft (buttonWidth));
            scrollUp->setBounds (area.removeFromRight (buttonWidth));
        }
        else
        {
            scrollDown->setBounds (area.removeFromBottom (buttonWidth));
            scrollUp->setBounds (area.removeFromTop (buttonWidth));
        }

        // The highest first key that still fills the keyboard's length.
        float depth = 0.0f;
        // With keys 1000 pixels long in all and 300 visible, the key at 700 is looked up and the
        // one after it is the last start. If the keys are shorter than the view, the place is
        // negative, the search gives -1 and the start becomes 0.
        const auto lastStart = 1 + remappedXYToNote ({ keySpan (highestNote).getEnd() - lengthF, 0.0f }, depth);

        if (static_cast<int> (lowestVisibleKey) > lastStart)
        {
            lowestVisibleKey = static_cast<float> (juce::jlimit (lowestNote, highestNote, lastStart));
            sendChangeMessage();
        }

        // Only the whole part of the first key counts, so the view moves key by key.
        scrollOffset = keySpan (static_cast<int> (lowestVisibleKey)).getStart();
    }
    else
    {
        // Without scroll buttons the keyboard stays at its lowest note, whatever first key was
        // asked for.
        lowestVisibleKey = static_cast<float> (lowestNote);
    }

    // Must follow the new scroll offset, because keySpan depends on it.
    scrollUp->setVisible (scrollButtonsShown && keySpan (highestNote).getStart() > lengthF);
    repaint();
}

//==============================================================================
void MidiKeyboardDisplay::paint (juce::Graphics& g)
{
    // This is the body of the white keys; drawWhiteNote adds only highlights, labels and
    // separators on top.
    g.fillAll (findColour (Keys::whiteNoteColourId));

    const auto lineColour = findColour (Keys::keySeparatorLineColourId);
    const auto textColour = findColour (Keys::textLabelColourId);

    // White keys come first, then the shadow and the edge line, then the black keys, which must
    // cover what they overlap. Lit notes are passed as the hover state and so take the mouse-over
    // colour.
    for (int octaveBase = 0; octaveBase < 128; octaveBase += 12)
        for (const auto pitch : whitePitches)
            if (const auto note = octaveBase + pitch; note >= lowestNote && note <= highestNote)
                drawWhiteNote (note, g, keyRectangle (note), false, litNotes.contains (note), lineColour, textColour);

    const auto end = keySpan (highestNote).getEnd();
    const auto shadow = findColour (Keys::shadowColourId);

    if (shadow.getAlpha() != 0)
    {
        const auto fadeEnd = isHorizontal() ? juce::Point<float> (0.0f, 5.0f) : juce::Point<float> (5.0f, 0.0f);
        g.setGradientFill (juce::ColourGradient (shadow, {}, shadow.withAlpha (0.0f), fadeEnd, false));
        g.fillRect (isHorizontal() ? juce::Rectangle<float> (0.0f, 0.0f, end, 5.0f)
                                   : juce::Rectangle<float> (0.0f, 0.0f, 5.0f, end));
    }

    if (lineColour.getAlpha() != 0)
    {
        g.setColour (lineColour);
        g.fillRect (isHorizontal() ? juce::Rectangle<float> (0.0f, static_cast<float> (getHeight()) - 1.0f, end, 1.0f)
                                   : juce::Rectangle<float> (static_cast<float> (getWidth()) - 1.0f, 0.0f, 1.0f, end));
    }

    const auto blackColour = findColour (Keys::blackNoteColourId);

    for (int octaveBase = 0; octaveBase < 128; octaveBase += 12)
        for (const auto pitch : blackPitches)
            if (const auto note = octaveBase + pitch; note >= lowestNote && note <= highestNote)
                drawBlackNote (note, g, keyRectangle (note), false, litNotes.contains (note), blackColour);
}

void MidiKeyboardDisplay::drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown,
                                         bool isOver, juce::Colour lineColour, juce::Colour textColour)
{
    // Starts fully transparent, so a key that is neither down nor lit leaves the background as it
    // is.
    auto fill = juce::Colours::transparentWhite;

    if (isDown)
        fill = findColour (Keys::keyDownOverlayColourId);

    if (isOver)
        fill = fill.overlaidWith (findColour (Keys::mouseOverKeyOverlayColourId));

    g.setColour (fill);
    g.fillRect (area);

    if (const auto text = getWhiteNoteText (note); text.isNotEmpty())
    {
        g.setColour (textColour);
        // The text shrinks with the key: keys 10 pixels wide give a height of 9, wide ones at most
        // 12.
        g.setFont (juce::Font (juce::jmin (12.0f, keyWidth * 0.9f)).withHorizontalScale (0.8f));

        if (isHorizontal())
            g.drawText (text, area.withTrimmedLeft (1.0f).withTrimmedBottom (2.0f), juce::Justification::centredBottom,
                        false);
        else
            g.drawText (text, area.reduced (2.0f), juce::Justification::centredRight, false);
    }

    if (lineColour.getAlpha() == 0)
        return;

    g.setColour (lineColour);
    // Each white key draws the line at its own start, which is the left edge when horizontal and
    // the bottom edge when vertical.
    g.fillRect (isHorizontal() ? area.withWidth (1.0f) : area.withTop (area.getBottom() - 1.0f));

    // No key follows the highest one, so it draws the line at its far end as well.
    if (note == highestNote)
        g.fillRect (isHorizontal() ? juce::Rectangle<float> (area.getRight(), area.getY(), 1.0f, area.getHeight())
                                   : juce::Rectangle<float> (area.getX(), area.getY() - 1.0f, area.getWidth(), 1.0f));
}

void MidiKeyboardDisplay::drawBlackNote (int, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                                         juce::Colour fillColour)
{
    auto fill = fillColour;

    if (isDown)
        fill = fill.overlaidWith (findColour (Keys::keyDownOverlayColourId));

    if (isOver)
        fill = fill.overlaidWith (findColour (Keys::mouseOverKeyOverlayColourId));

    g.setColour (fill);
    g.fillRect (area);

    // A pressed key gets an outline instead of the raised highlight below.
    if (isDown)
    {
        g.setColour (fillColour);
        g.drawRect (area);
        return;
    }

    // The highlight leaves an eighth free on both sides and at the tip: a horizontal key of 16 by
    // 80 gets one of 12 by 70.
    const auto width = area.getWidth();
    const auto height = area.getHeight();
    g.setColour (fill.brighter());

    if (isHorizontal())
        g.fillRect (area.reduced (width / 8.0f, 0.0f).removeFromTop (height * 7.0f / 8.0f));
    else
        g.fillRect (area.reduced (0.0f, height / 8.0f).removeFromLeft (width * 7.0f / 8.0f));
}

juce::String MidiKeyboardDisplay::getWhiteNoteText (int note)
{
    // Only the Cs are named. With a middle C octave of 3, note 60 reads C3 and note 48 reads C2.
    if (note >= 0 && note <= 127 && note % 12 == 0)
        return juce::MidiMessage::getMidiNoteName (note, true, true, middleCOctave);

    return {};
}

void MidiKeyboardDisplay::drawUpDownButton (juce::Graphics& g, int width, int height, bool isOver, bool isDown,
                                            bool movesUp)
{
    g.fillAll (findColour (Buttons::upDownButtonBackgroundColourId));

    // Fractions of a clockwise turn of a triangle that points right.
    const auto turn = isHorizontal() ? (movesUp ? 0.0f : 0.5f) : (movesUp ? 0.75f : 0.25f);

    juce::Path arrow;
    arrow.addTriangle (0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.5f);
    // The triangle is turned about the middle of its unit square, then scaled in proportion to fit
    // the button with a margin of one pixel.
    arrow.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::twoPi * turn, 0.5f, 0.5f));

    g.setColour (findColour (Buttons::upDownButtonArrowColourId).withAlpha (isDown ? 1.0f : (isOver ? 0.6f : 0.4f)));
    g.fillPath (arrow, arrow.getTransformToScaleToFit (1.0f, 1.0f, static_cast<float> (width) - 2.0f,
                                                       static_cast<float> (height) - 2.0f, true));
}

//==============================================================================
bool MidiKeyboardDisplay::mouseDownOnKey (int, const juce::MouseEvent&)
{
    // True lets mouseDown go on to record the key as held; with false the press would leave no
    // trace.
    return true;
}

// Does nothing: a drag only changes the notes recorded as hovered and held.
void MidiKeyboardDisplay::mouseDraggedToKey (int, const juce::MouseEvent&)
{
}

void MidiKeyboardDisplay::mouseUpOnKey (int, const juce::MouseEvent&)
{
}

void MidiKeyboardDisplay::updateNoteUnderMouse (juce::Point<float> position, bool held, int pointer)
{
    if (pointer < 0 || pointer >= maxPointers)
        return;

    const auto note = noteAtPoint (position);

    if (note != hoveredNotes[pointer])
    {
        // Both the key left and the key entered are redrawn, as the slot can name only one of
        // them.
        repaintNote (hoveredNotes[pointer]);
        repaintNote (note);
        hoveredNotes.set (pointer, note);
    }

    if (held && note != heldNotes[pointer])
    {
        // The pointer's own slot is cleared first, so the check below sees only the other
        // pointers. If pointer 0 holds note 60 and pointer 1 is dragged onto it, pointer 1 holds
        // nothing.
        heldNotes.set (pointer, -1);

        if (note >= 0 && ! heldNotes.contains (note))
            heldNotes.set (pointer, note);
    }
    else if (! held)
    {
        heldNotes.set (pointer, -1);
    }
}

void MidiKeyboardDisplay::mouseMove (const juce::MouseEvent& e)
{
    updateNoteUnderMouse (e.getEventRelativeTo (this).position, false, e.source.getIndex());
}

void MidiKeyboardDisplay::mouseEnter (const juce::MouseEvent& e)
{
    mouseMove (e);
}

void MidiKeyboardDisplay::mouseExit (const juce::MouseEvent& e)
{
    // Outside the component noteAtPoint gives -1, so this clears the pointer's hovered note.
    mouseMove (e);
}

void MidiKeyboardDisplay::mouseDown (const juce::MouseEvent& e)
{
    const auto position = e.getEventRelativeTo (this).position;

    if (const auto note = noteAtPoint (position); note >= 0 && mouseDownOnKey (note, e))
        updateNoteUnderMouse (position, true, e.source.getIndex());
}

void MidiKeyboardDisplay::mouseDrag (const juce::MouseEvent& e)
{
    const auto position = e.getEventRelativeTo (this).position;

    if (const auto note = noteAtPoint (position); note >= 0)
        mouseDraggedToKey (note, e);

    // Also called when the drag has left the keys, so that the note held until then is let go.
    updateNoteUnderMouse (position, true, e.source.getIndex());
}

void MidiKeyboardDisplay::mouseUp (const juce::MouseEvent& e)
{
    const auto position = e.getEventRelativeTo (this).position;
    // The held note is cleared before mouseUpOnKey is called, so the hook finds it already
    // released.
    updateNoteUnderMouse (position, false, e.source.getIndex());

    if (const auto note = noteAtPoint (position); note >= 0)
        mouseUpOnKey (note, e);
}

void MidiKeyboardDisplay::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // A vertical wheel is reversed here and again by the subtraction below: with keys of 16
    // pixels, a deltaY of 0.1 moves the first key up by 1.6. A horizontal keyboard uses a sideways
    // movement when there is one.
    const auto amount = isHorizontal() && wheel.deltaX != 0.0f ? wheel.deltaX : -wheel.deltaY;
    setLowestVisibleNote (lowestVisibleKey - amount * keyWidth);
}

void MidiKeyboardDisplay::focusLost (FocusChangeType)
{
    // Forgets the notes of every pointer, so that no key stays held once the focus is gone.
    hoveredNotes.fill (-1);
    heldNotes.fill (-1);
}

void MidiKeyboardDisplay::colourChanged()
{
    // paint fills the whole area with this colour first, so the component may count as opaque only
    // when the colour is; otherwise what lies behind it must be drawn too.
    setOpaque (findColour (Keys::whiteNoteColourId).getAlpha() == 255);
    repaint();
}
