#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

#include "WidgetData.h"
#include "WidgetHost.h"

// What every widget carries beside its framework component: its widget tree,
// the host that built it, the fields read from the tree, and the property
// changes that are the same for all widgets (bounds, rotation, front,
// visibility, enablement, alpha, stacking).
//
// A widget class derives from its component and this base, which keeps the
// tree by value and listens to it from construction until its destructor.
// The widget's constructor calls initialiseCommonAttributes once its own
// set-up is done; its valueTreePropertyChanged hands every change to
// handleCommonUpdates. A widget writes its tree only in answer to the user or
// to a change, never while it is torn down, so no change reaches a widget
// whose members are gone. The widget reaches the editor and the processor
// through `owner`, never through a pointer of its own. Message thread only.
class WidgetBase : public juce::ValueTree::Listener
{
public:
    // Keeps the tree and the host (null for a widget made outside an
    // editor) and starts listening to the tree.
    WidgetBase (juce::ValueTree tree, WidgetHost* host);

    ~WidgetBase() override;

    // Reads the common fields of the tree and applies them to the component
    // (name, bounds, then handleCommonUpdates in construction mode).
    void initialiseCommonAttributes (juce::Component* component, juce::ValueTree tree);

    // Applies one property change (fromConstructor false, the identifier that
    // changed) or, in construction mode, every common property. Resetting
    // `toFront` to 0 writes the tree under the processor's callback lock; the
    // widget's own listener then runs this once more, which is harmless.
    void handleCommonUpdates (juce::Component* component, juce::ValueTree tree, bool fromConstructor,
                              const juce::Identifier& identifier);

    // channelArray and textArray: every element of a property of two or more
    // elements (else its single text), then the first element once more, so
    // that index 1 always exists: (gain, gain), (Off, On, Off).
    void populateTextArrays (juce::ValueTree tree);

    // The tree's `text` (first element), kept in currentText.
    juce::String getCurrentText (juce::ValueTree tree);

    // The tree's `popupText`, kept in popupText; also the widget's tooltip.
    juce::String getCurrentPopupText (juce::ValueTree tree);

    // prefix + value + postfix. The value has exactly decimalPlaces decimals
    // when that is above 0; otherwise six significant digits, as a standard
    // output stream writes it (0.5, 3, 1e+06). A value that rounds to zero
    // shows no minus sign.
    static juce::String createValueText (double value, int decimalPlaces, const juce::String& prefix,
                                         const juce::String& postfix);

    // The value with exactly decimalPlaces decimals (none at 0), as a number
    // box shows it: "-0.004" at two decimals is "0.00", never "-0.00".
    static juce::String formatNumber (double value, int decimalPlaces);

    // Has the slider write its numbers with formatNumber at the decimals it
    // shows (from its interval), so that a value a float step leaves just
    // below zero reads 0.00, not -0.00.
    static void writeNumbersWithoutNegativeZero (juce::Slider& slider);

    // The decimals a step of this size needs (1 → 0, 0.01 → 2, 0.25 → 2),
    // at most maximum; 0 for a step of 0 or one that is not a number.
    static int decimalsForStep (double step, int maximum = 7);

    // The width a label needs to show each of the texts whole: the widest
    // in the font its look-and-feel gives it at its present height, plus
    // its borders.
    static int widthToShow (juce::Label& label, const juce::StringArray& texts);

    // Whether the label, of that size, would draw the text whole: squeezed
    // as far as the label lets the framework squeeze it, but without an
    // ellipsis.
    static bool showsWhole (juce::Label& label, const juce::String& text, int width, int height);

    // A value bubble's text: popupText when set (its "\n" escapes become line
    // breaks, kept so in the field), else the value with prefix and postfix
    // when either is set, else "channel: value".
    juce::String createPopupBubbleText (double value, int decimalPlaces, const juce::String& channelName,
                                        const juce::String& prefix, const juce::String& postfix);

    // Sets the component property of an image kind ("groupbox", "buttonon",
    // "buttonoff", "buttonover", kinds containing "sliderbg", then "slider")
    // to the full path of the tree's image file for it, relative to the
    // document's folder. A missing file or a folder leaves the property as
    // it was.
    template <typename ComponentType>
    static void setImgProperties (ComponentType& component, juce::ValueTree tree, const juce::String& kind)
    {
        const auto property = getImageProperty (kind);

        if (property.isNull())
            return;

        const auto image = getImageFile (tree, property);

        if (image.existsAsFile())
            component.getProperties().set (property, image.getFullPathName());
    }

    // Writes one property of the widget's tree under the editor's tree lock,
    // whose holds only copy: listeners hear of it once the lock is released,
    // later while the orchestra holds it (without an editor, unguarded, and
    // listeners hear of it at once).
    void writeTreeProperty (juce::ValueTree tree, const juce::Identifier& identifier, const juce::var& newValue);

    // A number property as the widgets keep it: read as a float (element 0
    // of an array, 0 when missing), truncated toward zero.
    static int getIntProp (juce::ValueTree tree, const juce::Identifier& name);

    // The largest width or height of the form and of any widget, and the
    // farthest a widget may lie from the form's origin: beyond them windows
    // and drawing fail. Bounds beyond them are clamped, with a log line.
    static constexpr int maximumExtent = 16384;

    // The bounds with the position within ±maximumExtent and the size within
    // 0 to maximumExtent.
    static juce::Rectangle<int> limitBounds (juce::Rectangle<int> bounds);

    //==========================================================================
    // The widget's tree. Assigning another tree keeps the widget listening.
    juce::ValueTree widgetData;

    int pivotx = 0;
    int pivoty = 0;
    int visible = 0;
    int active = 0;
    int value = 0;
    int valuex = 0;
    int valuey = 0;
    int lineNumber = 0;
    int tofront = 0;
    float rotate = 0.0f;
    float alpha = 0.0f;
    float floatValue = 0.0f;
    juce::String popupText;
    juce::String currentText;
    juce::String channel;
    juce::String csdFile;
    juce::String file;
    juce::String moveBehind;
    juce::StringArray channelArray;
    juce::StringArray textArray;

    // The host (the editor) that built the widget; null only for widgets
    // made outside an editor (their bounds then follow the tree only with
    // `allowBoundsUpdate` 1).
    WidgetHost* owner = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE (WidgetBase)

    // The bounds beyond the limits last logged.
    std::optional<juce::Rectangle<int>> loggedBounds;

    void applyBoundsChange (juce::Component& component, juce::ValueTree tree, const juce::Identifier& identifier);

    // Sets the component's bounds, limited; a change is logged, naming the
    // widget, once for each bounds asked for (every tree change re-applies
    // the tree's bounds).
    void setLimitedBounds (juce::Component& component, juce::Rectangle<int> bounds, const juce::ValueTree& tree);
    void bringToFront (juce::Component& component, juce::ValueTree tree);

    // The component property an image kind sets, or a null identifier.
    static juce::Identifier getImageProperty (const juce::String& kind);

    // The file the tree names under that property, resolved against the
    // folder of its document.
    static juce::File getImageFile (juce::ValueTree tree, const juce::Identifier& property);
};
