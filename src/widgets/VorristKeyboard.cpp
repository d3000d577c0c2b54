/*
 * Shows a playable MIDI keyboard with its own key drawing on top of the framework's component. The
 * constructor copies the tree's settings into fields, sizes the keys and chooses the visible ones;
 * a later tree change re-applies orientation, key width and colours. Painting arrives in
 * drawWhiteNote and drawBlackNote, which call drawNoteOutline for a held key. getNoteOutline then
 * gets corner points from outlinePoints and joins them in outlinePath, using the black key
 * proportions held in the fields.
 */
#include "VorristKeyboard.h"

#include "KeyboardColours.h"

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;

enum class Direction
{
    left,
    right,
    up,
    down,
    none
};

// Horizontal runs are "across" and vertical ones "along"; outlinePath rounds a corner only where a
// run of one kind meets one of the other.
bool isAcross (Direction d) { return d == Direction::left || d == Direction::right; }
bool isAlong (Direction d) { return d == Direction::up || d == Direction::down; }
} // namespace

VorristKeyboard::VorristKeyboard (juce::ValueTree widgetTree, WidgetHost* editor,
                                  juce::MidiKeyboardState& keyboardState)
    : juce::MidiKeyboardComponent (keyboardState, horizontalKeyboard),
      WidgetBase (widgetTree, editor)
{
    // These fields are filled before initialiseCommonAttributes, because a callback during that
    // call already runs updateColours, which passes blackNoteLength on to the base class.
    scrollbars = getIntProp (widgetData, ids::scrollbars);
    keyWidth = W::getNumProp (widgetData, ids::keywidth);
    outlineThickness = W::getNumProp (widgetData, ids::outlinethickness);
    lineThickness = W::getNumProp (widgetData, ids::linethickness);
    blackNoteLength = W::getNumProp (widgetData, ids::blacknotelength);
    blackNoteWidth = W::getNumProp (widgetData, ids::blacknotewidth);
    applyOrientation();

    setName (W::getStringProp (widgetData, ids::name));

    // Listening first: the common set-up's write of `toFront` comes back
    // through valueTreePropertyChanged while this constructor runs.
    initialiseCommonAttributes (this, widgetData);

    setOctaveForMiddleC (getIntProp (widgetData, ids::middlec));
    repaint();
    setKeyPressBaseOctave (getIntProp (widgetData, ids::keypressbaseoctave));

    // This has to follow the common set-up, whose callback sets the width from `keyWidth` alone. A
    // scale above 0 takes precedence: 0.05 on a 400 pixel wide widget asks for keys 20 pixels
    // wide.
    const auto scale = W::getNumProp (widgetData, ids::keywidthscale);
    setKeyWidth (KeyboardColours::usableKeyWidth (scale > 0.0f ? scale * W::getNumProp (widgetData, ids::width)
                                                               : keyWidth));

    setScrollButtonsVisible (scrollbars == 1);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
    updateColours (widgetData);

    // Without scroll buttons this key becomes the start of the available range, so lower keys
    // can't be reached. With them the range stays whole and only the view moves. Values outside
    // the MIDI notes are limited, so -5 gives 0 and 200 gives 127.
    const auto shownFirst = getIntProp (widgetData, ids::value);

    if (scrollbars == 1)
        showFromKey (juce::jlimit (0, 127, shownFirst));
    else
        setAvailableRange (juce::jlimit (0, 127, shownFirst), 127);
}

void VorristKeyboard::showFromKey (int key)
{
    // The scroll-down arrow covers the keyboard's start: the keys begin
    // below the key asked for, by at least the arrow's width, so that the
    // key itself is shown whole (and lit in full) beside the arrow.
    const auto arrow = static_cast<float> (getScrollButtonWidth());
    auto start = key;

    // Steps down one key at a time until the gap is wide enough or key 0 is reached. With white
    // keys 16 pixels wide and an arrow of 12, key 60 gives a start of 59, whose left edge lies 16
    // pixels earlier.
    while (start > 0 && getKeyStartPosition (key) - getKeyStartPosition (start) < arrow)
        --start;

    setLowestVisibleKey (start);
}

VorristKeyboard::~VorristKeyboard()
{
}

void VorristKeyboard::applyOrientation()
{
    setOrientation (KeyboardColours::isHorizontal (widgetData) ? horizontalKeyboard : verticalKeyboardFacingRight);
}

void VorristKeyboard::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier)
{
    // Everything is read again whichever property changed, so the identifier matters only to
    // handleCommonUpdates. The key width has a floor of 1 pixel, which keeps a zero or negative
    // `keyWidth` from reaching the base class.
    applyOrientation();
    setKeyWidth (static_cast<float> (juce::jmax (1, getIntProp (widgetData, ids::keywidth))));
    updateColours (widgetData);
    handleCommonUpdates (this, widgetData, false, identifier);
}

void VorristKeyboard::updateColours (juce::ValueTree& tree)
{
    // The shared colours go first so that the shadow and label colours set below have the last
    // word.
    KeyboardColours::apply (*this, tree);

    // No shadow along the keys' top edge.
    setColour (shadowColourId, juce::Colours::transparentBlack);
    outlineColour = juce::Colour::fromString (W::getStringProp (tree, ids::mousedownkeyoutlinecolour));
    setColour (textLabelColourId, juce::Colour::fromString (W::getStringProp (tree, ids::fontcolour)));
    setBlackNoteLengthProportion (blackNoteLength);
}

bool VorristKeyboard::mouseDraggedToKey (int, const juce::MouseEvent&)
{
    // The whole keyboard is repainted, which also covers the outer half of a 2 px outline that
    // lies beyond the key's own rectangle. Returning true tells the base class to play the key
    // dragged onto.
    repaint();
    return true;
}

void VorristKeyboard::mouseUpOnKey (int, const juce::MouseEvent&)
{
    repaint();
}

//==============================================================================
float VorristKeyboard::outlineBlackWidth() const noexcept
{
    // This follows the current key width, not the `keyWidth` field: a proportion of 0.7 on 20
    // pixel keys gives 14. A negative proportion counts as 0.
    return juce::jmax (0.0f, blackNoteWidth * getKeyWidth());
}

float VorristKeyboard::outlineBlackLength() const noexcept
{
    // A black key's length runs across the keyboard's depth, which is the height when horizontal
    // and the width when vertical. A depth of 100 and a proportion of 0.65 give 65.
    return juce::jmax (0.0f, static_cast<float> (isHorizontal() ? getHeight() : getWidth())
                                 * getBlackNoteLengthProportion());
}

void VorristKeyboard::drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area, bool isDown,
                                     bool isOver, juce::Colour lineColour, juce::Colour textColour)
{
    // The mouse-over colour replaces the key-down colour.
    g.setColour (isOver ? findColour (mouseOverKeyOverlayColourId)
                        : isDown ? findColour (keyDownOverlayColourId) : juce::Colours::transparentWhite);
    // An idle key gets a transparent fill, so the background painted earlier shows through.
    g.fillRect (area);

    if (isDown)
    {
        g.setColour (outlineColour);

        if (outlineThickness > 0.0f)
            drawNoteOutline (g, midiNoteNumber, area);
    }

    if (const auto text = getWhiteNoteText (midiNoteNumber); text.isNotEmpty())
    {
        g.setColour (textColour);
        // The text height follows the key width up to 12: a `keyWidth` of 10 gives 9, while 20
        // would give 18 and is held at 12.
        g.setFont (juce::Font (juce::jmin (0.9f * keyWidth, 12.0f)).withHorizontalScale (0.8f));
        g.drawText (text, area.withTrimmedLeft (1.0f).withTrimmedBottom (2.0f), juce::Justification::centredBottom,
                    false);
    }

    if (lineColour.getAlpha() == 0)
        return;

    const auto thickness = juce::jmax (0.0f, lineThickness);
    g.setColour (lineColour);
    // Each key draws only the line at its left edge, and the next key's line closes its right
    // side. Key 127 ends the range and has no such neighbour, so it draws both.
    g.fillRect (area.getX(), area.getY(), thickness, area.getHeight());

    if (midiNoteNumber == 127)
        g.fillRect (area.getRight(), area.getY(), thickness, area.getHeight());
}

void VorristKeyboard::drawBlackNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area, bool isDown,
                                     bool isOver, juce::Colour noteFillColour)
{
    // A fully transparent mouse-over colour is ignored here, otherwise a black key would vanish
    // under the mouse.
    const auto overColour = findColour (mouseOverKeyOverlayColourId);
    const auto fill = isOver && overColour.getAlpha() > 0 ? overColour : noteFillColour;

    // The rim: half of it lies outside the key and stays visible.
    if (lineThickness > 0.0f)
    {
        juce::Path rim;
        rim.addRectangle (area);
        g.setColour (findColour (keySeparatorLineColourId));
        g.strokePath (rim, juce::PathStrokeType (lineThickness, juce::PathStrokeType::mitered));
    }

    // Filling after the rim hides the rim's inner half: a line thickness of 2 leaves 1 pixel
    // visible around the key.
    g.setColour (fill);
    g.fillRect (area);

    if (isDown)
    {
        g.setColour (outlineColour);

        if (outlineThickness > 0.0f)
            drawNoteOutline (g, midiNoteNumber, getBlackNoteOutlineArea (midiNoteNumber, area));

        return;
    }

    const auto width = area.getWidth();
    const auto height = area.getHeight();
    g.setColour (fill);
    // The inner face is centred and starts at the top edge. A key of 16 by 80 gets a face 12 wide
    // and 70 high, 2 pixels in from the left. A held key has already returned and gets none.
    g.fillRect (area.getX() + width / 8.0f, area.getY(), juce::jmax (0.0f, width * 0.75f),
                juce::jmax (0.0f, height * 7.0f / 8.0f));
}

juce::Rectangle<float> VorristKeyboard::getBlackNoteOutlineArea (int midiNoteNumber,
                                                                 juce::Rectangle<float> keyArea) const
{
    // A black key is never the last of the range, so the next key has a
    // rectangle.
    const auto width = outlineBlackWidth();
    // With the next key starting at 100 and a black width of 14, the outline begins at 93. Only
    // the horizontal extent is recomputed; top and height stay those of the drawn key.
    const auto x = getRectangleForKey (midiNoteNumber + 1).getX() - width / 2.0f;
    return { x, keyArea.getY(), width, keyArea.getHeight() };
}

void VorristKeyboard::drawNoteOutline (juce::Graphics& g, int midiNoteNumber, juce::Rectangle<float> area)
{
    g.strokePath (getNoteOutline (midiNoteNumber, area),
                  juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

juce::Path VorristKeyboard::getNoteOutline (int midiNoteNumber, juce::Rectangle<float> area) const
{
    const auto halfWidth = outlineBlackWidth() / 2.0f;
    const auto blackLength = outlineBlackLength();
    const auto pitch = midiNoteNumber % 12;
    // E and B (4 and 11) have no black key above them, so they use the one below: 64 gives 63,
    // while 60 gives 61.
    const auto adjacent = pitch == 4 || pitch == 11 ? midiNoteNumber - 1 : midiNoteNumber + 1;

    // The vertical centre of the adjacent black key's rectangle, plus half
    // its length. That key may lie outside the range, where the framework
    // gives no rectangle: its place is worked out the same way here.
    auto notchDepth = blackLength;

    if (! isHorizontal())
    {
        const auto along = getKeyStartPosition (adjacent);
        const auto width = getKeyPosition (adjacent, getKeyWidth()).getLength();
        // Key positions run upwards from the bottom here, hence the subtraction from the height.
        // With a height of 400, a start of 100, a key width of 14 and a black length of 60, the
        // depth is 400 - 100 - 7 + 30 = 323.
        notchDepth = static_cast<float> (getHeight()) - along - width / 2.0f + blackLength / 2.0f;
    }

    return outlinePath (outlinePoints (midiNoteNumber, area, halfWidth, notchDepth));
}

std::vector<VorristKeyboard::OutlinePoint> VorristKeyboard::outlinePoints (int midiNoteNumber,
                                                                           juce::Rectangle<float> area,
                                                                           float halfBlackWidth, float notchDepth)
{
    const auto L = area.getX();
    const auto T = area.getY();
    const auto R = area.getRight();
    const auto B = area.getBottom();
    const auto hw = halfBlackWidth;
    const auto NY = notchDepth;

    // The two ends of the usual range get rounded outer corners.
    if (midiNoteNumber == 83)
        return { { L + hw, T, 0 }, { R, T, 15 },  { R, B, 15 },      { L, B, 0 },
                 { L, NY, 0 },     { L + hw, NY, 10 }, { L + hw, T, 0 }, { L + hw + 10, T, 0 } };

    // Keys 83 and 53 are tested before the switch, since their pitches 11 and 5 would otherwise
    // pick the plain shapes below.
    if (midiNoteNumber == 53)
        return { { L + 10, T, 0 }, { R - hw, T, 0 }, { R - hw, NY, 10 }, { R, NY, 0 },
                 { R, B, 0 },      { L, B, 15 },     { L, T, 15 },       { L + 20, T, 0 } };

    // Adding 12 before the second remainder keeps the pitch within 0 to 11 for negative notes too:
    // -1 gives 11.
    switch (((midiNoteNumber % 12) + 12) % 12)
    {
        // C and F step in on the right only. For a 40 by 100 area at the origin, a half width of
        // 12 and a depth of 60, the path runs (0, 0), (28, 0), (28, 50), curves to (38, 60), then
        // (40, 60), (40, 100), (0, 100) and back. The last point only tells outlinePath which way
        // the final corner turns.
        case 0:
        case 5:
            return { { L, T, 0 }, { R - hw, T, 0 }, { R - hw, NY, 10 }, { R, NY, 0 },
                     { R, B, 0 }, { L, B, 0 },      { L, T, 0 },        { L + 10, T, 0 } };
        // D, G and A lie between two black keys and step in on both sides.
        case 2:
        case 7:
        case 9:
            return { { L + hw, T, 0 }, { R - hw, T, 0 }, { R - hw, NY, 10 }, { R, NY, 0 },
                     { R, B, 0 },      { L, B, 0 },      { L, NY, 0 },       { L + hw, NY, 10 },
                     { L + hw, T, 0 }, { L + 30, T, 0 } };
        // E and B step in on the left only, so the outline starts to the right of that step.
        case 4:
        case 11:
            return { { L + hw, T, 0 }, { R, T, 0 },       { R, B, 0 },      { L, B, 0 },
                     { L, NY, 0 },     { L + hw, NY, 10 }, { L + hw, T, 0 }, { L + hw + 10, T, 0 } };
        default:
            return { { L, T, 0 }, { R, T, 0 }, { R, B, 10 }, { L, B, 10 }, { L, T, 0 } };
    }
}

juce::Path VorristKeyboard::outlinePath (const std::vector<OutlinePoint>& points)
{
    juce::Path path;

    if (points.empty())
        return path;

    // Vertical needs exactly equal x values; a slanting pair counts as horizontal. Larger y is
    // further down, and only coinciding points give none.
    const auto directionTo = [] (const OutlinePoint& from, const OutlinePoint& to)
    {
        if (to.x == from.x && to.y > from.y)
            return Direction::down;

        if (to.x == from.x && to.y < from.y)
            return Direction::up;

        if (to.x > from.x)
            return Direction::right;

        if (to.x < from.x)
            return Direction::left;

        return Direction::none;
    };

    path.startNewSubPath (points[0].x + points[0].radius, points[0].y);

    if (points.size() < 2)
        return path;

    auto running = directionTo (points[0], points[1]);

    for (size_t i = 1; i < points.size(); ++i)
    {
        const auto& p = points[i];
        const auto r = p.radius;

        if (i + 1 == points.size())
        {
            // Only a vertical run (the black key's) closes with a line.
            if (isAlong (running))
                path.lineTo (p.x, p.y);

            break;
        }

        const auto next = directionTo (p, points[i + 1]);

        // A point that coincides with the next is skipped and the running direction kept. With a
        // half black width of 0 the step's two points fall together, and the key's side becomes
        // one straight edge.
        if (next == Direction::none)
            continue;

        if (isAcross (running) && isAlong (next))
        {
            // The line stops one radius short of the corner and the curve ends one radius past it,
            // with both control points on the corner. Going right into (40, 0) with radius 15 and
            // then down, the line ends at (25, 0) and the curve at (40, 15).
            path.lineTo (running == Direction::right ? p.x - r : p.x + r, p.y);
            path.cubicTo (p.x, p.y, p.x, p.y, p.x, next == Direction::down ? p.y + r : p.y - r);
        }
        else if (isAlong (running) && isAcross (next))
        {
            path.lineTo (p.x, running == Direction::up ? p.y + r : p.y - r);
            path.cubicTo (p.x, p.y, p.x, p.y, next == Direction::right ? p.x + r : p.x - r, p.y);
        }

        // Points that continue in the same direction draw nothing themselves; the line to the next
        // turn passes through them.
        running = next;
    }

    return path;
}
