#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <bitset>

// A piano keyboard of the MIDI notes 0 to 127 that lights the notes it is
// told to and scrolls by two octave buttons and the mouse wheel. It plays
// nothing: it is bound to no keyboard state and has no timer. Its geometry,
// layout and drawing are the framework keyboard's; every lit note is drawn
// in the mouse-over style, and hovering or clicking keys only tracks the key
// under each pointer. Colours are looked up under the framework keyboard's
// colour ids, so unset ones come from the look-and-feel. Message thread only.
class MidiKeyboardDisplay : public juce::Component,
                            public juce::MidiKeyboardState::Listener,
                            public juce::ChangeBroadcaster
{
public:
    enum class Orientation
    {
        horizontal,
        // Low notes at the bottom, black keys along the left edge.
        vertical
    };

    MidiKeyboardDisplay();
    ~MidiKeyboardDisplay() override;

    // Clamped to the note range; re-lays the keyboard out when it changed.
    void setLowestVisibleNote (float note);
    float getLowestVisibleNote() const noexcept { return lowestVisibleKey; }

    // Scrolls so that the note is shown whole beside the scroll-down button,
    // which covers the keyboard's start: the keys begin below the note by at
    // least the button's width.
    void showWholeFromNote (int note);

    void setWhiteKeyWidth (float pixels);
    float getWhiteKeyWidth() const noexcept { return keyWidth; }

    void setScrollButtonsShown (bool shown);
    void setKeyboardOrientation (Orientation newOrientation);
    bool isHorizontal() const noexcept { return orientation == Orientation::horizontal; }

    void setMiddleCOctave (int octave);

    int getLowestNote() const noexcept { return lowestNote; }
    int getHighestNote() const noexcept { return highestNote; }
    float getScrollOffset() const noexcept { return scrollOffset; }

    // Start and end of a key along the keyboard for a white-key width,
    // before scrolling.
    virtual juce::Range<float> getKeyPosition (int note, float whiteKeyWidth) const;

    // A key's start and end along the keyboard as drawn (scrolled), and its
    // rectangle in the component.
    juce::Range<float> keySpan (int note) const;
    juce::Rectangle<float> keyRectangle (int note) const;

    // The note under a point of the component, or -1 where the point is
    // outside it or covered by a scroll button or another component. Black
    // keys win over the white keys they lie on.
    int noteAtPoint (juce::Point<float> position);

    // The note at a point in keyboard coordinates (along, depth), or -1;
    // depthFraction gets how deep the point lies in the key.
    int remappedXYToNote (juce::Point<float> position, float& depthFraction) const;

    // Repaints a note's key (nothing for a note outside the range).
    virtual void repaintNote (int note);

    // The notes hovered by each pointer and held down by each pointer (-1
    // for none).
    int getHoveredNote (int pointer) const { return hoveredNotes[pointer]; }
    int getHeldNote (int pointer) const { return heldNotes[pointer]; }

    juce::Button& getScrollDownButton() noexcept { return *scrollDown; }
    juce::Button& getScrollUpButton() noexcept { return *scrollUp; }

    //==========================================================================
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void focusLost (FocusChangeType) override;
    void resized() override;
    void colourChanged() override;

    void handleNoteOn (juce::MidiKeyboardState*, int, int, float) override {}
    void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override {}

    virtual void drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                                juce::Colour lineColour, juce::Colour textColour);
    virtual void drawBlackNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                                juce::Colour fillColour);
    virtual juce::String getWhiteNoteText (int note);
    virtual void drawUpDownButton (juce::Graphics& g, int width, int height, bool isOver, bool isDown, bool movesUp);
    virtual bool mouseDownOnKey (int note, const juce::MouseEvent&);
    virtual void mouseDraggedToKey (int note, const juce::MouseEvent&);
    virtual void mouseUpOnKey (int note, const juce::MouseEvent&);

    static constexpr int maxPointers = 32;

protected:
    // The notes drawn lit (in the mouse-over style), in order; and the keys
    // last repainted as lit.
    juce::Array<int> litNotes;
    std::bitset<128> drawnLit;

private:
    class UpDownButton;

    float blackKeyLength() const noexcept;

    // Sets a layout setting and lays the keys out again, when it changed.
    template <typename Value>
    void changeLayout (Value& setting, Value newValue)
    {
        if (setting != newValue)
        {
            setting = newValue;
            resized();
        }
    }

    void updateNoteUnderMouse (juce::Point<float> position, bool held, int pointer);

    float blackKeyLengthRatio = 0.7f;
    float blackKeyWidthRatio = 0.7f;
    float scrollOffset = 0.0f;
    float keyWidth = 16.0f;
    int scrollButtonWidth = 12;
    Orientation orientation = Orientation::horizontal;
    juce::Array<int> hoveredNotes;
    juce::Array<int> heldNotes;
    int lowestNote = 0;
    int highestNote = 127;
    float lowestVisibleKey = 48.0f;
    bool scrollButtonsShown = true;
    std::unique_ptr<juce::Button> scrollDown;
    std::unique_ptr<juce::Button> scrollUp;
    int middleCOctave = 3;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiKeyboardDisplay)
};
