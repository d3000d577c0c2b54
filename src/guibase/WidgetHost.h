#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

#include "EditorDialogs.h"
#include "WidgetFiles.h"

class PictureStore;

// What a widget may ask of the editor that built it, and through it of the
// processor. Widgets hold a host, never the editor or the processor, and
// call it on the message thread only. The editor implements it.
class WidgetHost
{
public:
    virtual ~WidgetHost() = default;

    //==========================================================================
    // Channels, host parameters and gestures.

    // Writes a widget's channel (only while the document is compiled);
    // false when nothing was written.
    virtual bool writeChannel (const juce::String& channel, double value) = 0;
    virtual bool writeStringChannel (const juce::String& channel, const juce::String& text) = 0;

    // Shows a value, in the widget's units, in the host parameter of that id
    // without a change gesture; nothing when no such parameter exists.
    virtual void showParameterValue (const juce::String& parameterId, float widgetValue) = 0;

    // One control's way to the parameter that carries its value, found once
    // and kept by the editor for its life. A user's change goes through it:
    // it opens the host's gesture (when the widget is automatable), sets the
    // parameter through the call the host itself uses (which writes the
    // channel and the widget's tree) and closes the gesture. A control
    // whose value no parameter carries is not bound: its calls do nothing.
    class ControlBinding
    {
    public:
        virtual ~ControlBinding() = default;

        virtual bool isBound() const = 0;

        // A drag or press: changes inside it share one gesture. Nested
        // begins count; the last end closes it.
        virtual void beginChange() = 0;
        virtual void endChange() = 0;

        // Sets the value in the widget's units. With withinRange false a
        // value past the parameter's range reaches the channel as it is
        // (an encoder's drag); the host sees the range's end.
        virtual void setValue (float widgetValue, bool withinRange = true) = 0;

        // Tells the host of a value the widget has already sent to its
        // channel (a text list's item number), without writing it again.
        virtual void showValue (float widgetValue) = 0;

        // setValue inside a gesture of its own, unless one is open.
        void change (float widgetValue, bool withinRange = true)
        {
            beginChange();
            setValue (widgetValue, withinRange);
            endChange();
        }

        void report (float widgetValue)
        {
            beginChange();
            showValue (widgetValue);
            endChange();
        }
    };

    virtual ControlBinding& bindControl (const juce::String& parameterId) = 0;

    // The drag of a slider a widget draws itself (a film-strip thumb):
    // what the editor does for a drag of the slider's own thumb.
    virtual void sliderDragStarted (juce::Slider* slider) = 0;
    virtual void sliderDragEnded (juce::Slider* slider) = 0;

    // The radio group number of a group name; see the editor.
    virtual int getRadioGroupId (const juce::String& groupName) = 0;

    // Tells the host that the processor's display changed (programs,
    // parameter names, latency).
    virtual void tellHostOfChanges() = 0;

    //==========================================================================
    // The widget trees and the log.

    // Changes a widget tree that the orchestra shares, under its guard (the
    // processor's callback lock): at once, or, while the orchestra holds the
    // guard, later and in order. The change copies values, nothing more.
    virtual void changeWidgetTree (std::function<void()> change) = 0;

    // Writes one property of a widget tree that the orchestra shares: under
    // its guard without telling the tree's listeners, which hear of it once
    // the guard is released (no repaint runs under it); while the orchestra
    // holds the guard, later and in order.
    virtual void writeWidgetProperty (juce::ValueTree tree, const juce::Identifier& name, const juce::var& value) = 0;

    // The widget trees of the widgets this editor built.
    virtual juce::Array<juce::ValueTree> copyWidgetTrees() = 0;

    // A line in the instance's log.
    virtual void logMessage (const juce::String& message) = 0;

    //==========================================================================
    // Files that widget lines name, resolved and read as WidgetFiles does for
    // this instance's document; refusals are logged, naming the widget.

    virtual juce::File resolveFile (const juce::String& name, const juce::ValueTree& widgetTree) = 0;
    virtual juce::File resolveFolder (const juce::String& folderText, const juce::ValueTree& widgetTree) = 0;
    virtual juce::File getDocument (const juce::ValueTree& widgetTree) = 0;
    // The entries of a folder (WidgetFiles::listFolder): the editor's
    // listing of it, read once while its widgets are built, unless the
    // widget asks to read it afresh (its folder or pattern was set again,
    // or it was told to read its files again).
    virtual juce::Array<juce::File> listFolder (const juce::File& folder, const juce::String& patterns,
                                                const juce::ValueTree& widgetTree, bool afresh) = 0;
    virtual std::optional<juce::String> readText (const juce::String& name, const juce::ValueTree& widgetTree) = 0;
    virtual std::optional<juce::String> readItemLines (const juce::String& name, const juce::ValueTree& widgetTree) = 0;
    virtual juce::Image readImage (const juce::String& name, const juce::ValueTree& widgetTree) = 0;
    virtual juce::Image decodeImage (const juce::MemoryBlock& bytes, const juce::String& source,
                                     const juce::ValueTree& widgetTree) = 0;
    virtual std::optional<WidgetFiles::Sound> readSound (const juce::String& name, const juce::ValueTree& widgetTree) = 0;
    virtual std::function<void (const juce::String&)> pictureLog (const juce::ValueTree& widgetTree) = 0;

    // The pictures the editor's widgets share: each decoded once, all of
    // them within one budget (PictureStore).
    virtual PictureStore& getPictureStore() = 0;

    //==========================================================================
    // Presets.

    // The preset names a preset file holds, in its order; nothing, with the
    // problem, for a file that cannot be read.
    virtual std::optional<juce::StringArray> readPresetNames (const juce::File& file, juce::String& problem) = 0;

    // Stores the processor's state as a preset of that file (or removes it).
    virtual juce::Result addPreset (const juce::String& presetName, const juce::String& presetFilePath, bool remove) = 0;

    // Recalls a preset of a preset file; what fails is logged and returned.
    virtual juce::Result restorePreset (const juce::String& presetName, const juce::String& presetFilePath) = 0;

    virtual juce::String getCurrentPresetName() = 0;
    virtual void setCurrentPresetName (const juce::String& name) = 0;

    // Has the file and preset lists read their items again.
    virtual void refreshFileLists() = 0;

    // Combo and list boxes whose items come from files implement this: the
    // host has them read their items again from their tree.
    class FileItemList
    {
    public:
        virtual ~FileItemList() = default;
        virtual void readItemsAgain (juce::ValueTree widgetTree) = 0;

        // A box of presets shows the processor's current preset, or its
        // first when the file no longer holds it, and sends the name shown.
        virtual void showCurrentPreset() {}
    };

    //==========================================================================
    // Function tables, event matrices, signals, console text.

    // One edit of a function-table view; see the editor.
    struct FunctionTableEdit
    {
        int tableNumber = 0;
        int tableSize = 0;
        int genRoutine = 0;
        juce::Array<double> pfields;
    };

    virtual bool isDocumentCompiled() const = 0;

    // The same, counting a compiled document whose orchestra waits for the
    // host's first prepareToPlay.
    virtual bool compilesDocument() const = 0;
    virtual std::optional<juce::Array<float>> updatefTableData (const FunctionTableEdit& edit) = 0;
    virtual juce::Array<float, juce::CriticalSection> getTableFloats (int tableNumber) = 0;
    virtual juce::StringArray getTableStatement (int tableNumber) = 0;

    virtual void createEventMatrix (int columns, int rows, const juce::String& channel) = 0;
    virtual void setEventMatrixData (int column, int row, const juce::String& channel, const juce::String& text) = 0;

    virtual juce::Array<float, juce::CriticalSection> getArrayForSignalDisplay (const juce::String& variableName,
                                                                                const juce::String& displayType) const = 0;
    virtual juce::uint64 getSignalDisplayUpdateCount (const juce::String& variableName) const = 0;

    // The rate the engine was compiled at, and the processor's rate.
    virtual double getEngineSampleRate() const = 0;
    virtual double getHostSampleRate() const = 0;

    // A console opens and closes the processor's store of what Csound
    // prints; getConsoleText takes what arrived since the last call.
    virtual void openConsoleOutput() = 0;
    virtual void closeConsoleOutput() = 0;
    virtual juce::String getConsoleText() = 0;

    //==========================================================================
    // XY pads: the processor's automator of a pad's name. A pad listens to
    // its automator; detaching stops that before the pad goes.
    virtual void enableXYAutomator (const juce::String& name, bool enable, juce::Line<float> line) = 0;
    virtual void detachXYPad (juce::ChangeListener& pad) = 0;

    //==========================================================================
    // The form and the editor's window.

    // The zoom item the processor chose; -1 when none.
    virtual int getZoomId() const = 0;

    virtual juce::String getFormStyle() const = 0;

    // The document's typeface at 14 points; a height above 900 means none.
    virtual juce::Font getCustomFont() const = 0;

    // Whether the document names a font file, and its typeface (null when
    // there is none or it holds no font).
    virtual bool hasCustomFontFile() const = 0;
    virtual juce::Typeface::Ptr getFontFileTypeface() = 0;

    // Places the widget named widgetName right behind the one named
    // otherWidgetName when both exist and share a parent.
    virtual void moveBehind (const juce::String& widgetName, const juce::String& otherWidgetName) = 0;

    // The editor's look-and-feel.
    virtual juce::LookAndFeel& getWidgetLookAndFeel() = 0;

    // Places a component (a value bubble) over the editor, hidden.
    virtual void addOverlay (juce::Component& component) = 0;

    // What the editor broadcasts to widgets that listen to it.
    virtual juce::ChangeBroadcaster& getChangeBroadcaster() = 0;

    // The file choosers and alert windows, and the folder a file dialog
    // showed last (empty after a cancelled one).
    virtual EditorDialogs& getDialogs() noexcept = 0;
    virtual juce::String getLastOpenedDirectory() const = 0;
    virtual void setLastOpenedDirectory (const juce::String& folder) = 0;
};
