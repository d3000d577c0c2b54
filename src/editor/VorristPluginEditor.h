#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_opengl/juce_opengl.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "EditorDialogs.h"
#include "MainForm.h"
#include "PluginParameter.h"
#include "MainLookAndFeel.h"
#include "WidgetFactory.h"
#include "WidgetHost.h"
#include "WidgetTreeWriter.h"

class VorristPluginProcessor;

// The plug-in's editor: one per open window of a processor, which outlives
// any number of them. The constructor builds the whole interface from the
// processor's widget tree: the "form" child sets the caption, size, colours,
// style, scroll bars and OpenGL; every other child goes to the widget
// factory. The editor owns every widget and popup window it makes, tells
// the orchestra that it is open ("IS_EDITOR_OPEN"), applies the processor's
// zoom, and tears down in a fixed order. It is the host of its widgets,
// forwarding what they ask of the processor. Message thread only.
class VorristPluginEditor : public juce::AudioProcessorEditor,
                            public WidgetHost,
                            public juce::Button::Listener,
                            public juce::ComboBox::Listener,
                            public juce::Slider::Listener,
                            public juce::KeyListener
{
public:
    // Builds the editor with the widget classes the factory knows; tests may
    // hand a factory of their own.
    explicit VorristPluginEditor (VorristPluginProcessor& owner,
                                  const WidgetFactory& factory = WidgetFactory::createStandard());
    ~VorristPluginEditor() override;

    // The processor's editor factory: an editor with the standard widgets.
    static juce::AudioProcessorEditor* create (VorristPluginProcessor& owner);

    void paint (juce::Graphics& g) override;

    // Builds the interface again from the processor's widget tree, after a
    // reload replaced its children: the old widgets and popup windows go
    // (their open gestures ended), the new ones are built as the constructor
    // builds them, and the new engine hears "IS_EDITOR_OPEN" 1.
    void rebuild();

    // Writes "SCREEN_WIDTH" and "SCREEN_HEIGHT" (unscaled) and lays out the
    // viewport, its container and the form at the content size.
    void resized() override;

    // The widget tree of a component of this editor, looked up by name
    // among the trees it was built from: "form" gives the form's tree; a
    // name no widget bears gives an invalid tree.
    juce::ValueTree getValueTreeForComponent (const juce::String& widgetName);

    // The guard of the widget trees that the orchestra shares (the
    // processor's callback lock). The editor itself never waits for it:
    // it changes them through changeWidgetTree.
    const juce::CriticalSection& getWidgetTreeLock() const;
    void changeWidgetTree (std::function<void()> change) override;
    void writeWidgetProperty (juce::ValueTree tree, const juce::Identifier& name, const juce::var& value) override;

    // Makes the framework's first use of the desktop (reading the displays
    // and their scale, and the dark mode, which start a child process) on the
    // message thread as the plug-in is made, so that it never happens while
    // audio plays, also when the framework deleted the desktop since an
    // earlier instance made it; and never while a document loads (the
    // framework closes that child's pipe twice: see LoadFence). Called on
    // another thread, it waits a while for the message thread to do it.
    static void prepareDesktop();

    // On the message thread: runs `then` once the desktop is prepared,
    // preparing it first when no load runs, else trying again shortly.
    static void whenDesktopReady (std::function<void()> then);

    //==========================================================================
    // Widget factory (VorristPluginEditorFactory.cpp).

    // Builds, keeps and places the widget of one widget tree; returns it, or
    // null for a type that builds nothing here (and for a second keyboard or
    // console).
    juce::Component* insertWidget (const juce::ValueTree& widgetTree);

    // Adds the component to the widget named by the tree's `parent`, or to
    // the form, and grows the content size to hold it.
    void addToEditorAndMakeVisible (juce::Component* component, juce::ValueTree widgetTree);

    // Makes the editor a mouse listener of the component and its children and
    // shows it exactly when `visible` is 1.
    void addMouseListenerAndSetVisibility (juce::Component* component, juce::ValueTree widgetTree);

    // When `popup` is 1, puts the component into a new window titled with
    // the tree's `text` (the tree's `name` is its component ID), shown when
    // the tree's `visible` is 1.
    void addPlantToPopupPlantsArray (const juce::ValueTree& widgetTree, juce::Component* component);

    // Places the widget named widgetName right behind the one named
    // otherWidgetName when both exist and share a parent.
    void moveBehind (const juce::String& widgetName, const juce::String& otherWidgetName) override;

    // The window of one popup plant: its title bar over the plant, which
    // fills the content area. Closing it hides it and sets the plant's
    // `visible` to 0. The plant widget listens to its change broadcaster.
    class PopupDocumentWindow : public juce::DocumentWindow,
                                public juce::ChangeBroadcaster
    {
    public:
        PopupDocumentWindow (VorristPluginEditor& editor, const juce::String& title, juce::Colour background,
                             juce::ValueTree plantTree);
        ~PopupDocumentWindow() override;

        void paint (juce::Graphics& g) override;
        void closeButtonPressed() override;

        juce::Colour backgroundColour;
        juce::ValueTree plantTree;

    private:
        VorristPluginEditor& editor;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopupDocumentWindow)
    };

    //==========================================================================
    // Services to widgets and the form.

    // OpenGL rendering of the editor: on buffers the editor to an image and
    // attaches the context (continuous repainting, multisampling, a 64-byte
    // image cache) to the top-level component; off undoes both.
    void enableOpenGL();
    void disableOpenGL();

    // Host change gestures begun through the editor, by parameter id. Every
    // gesture still open when the editor goes is ended then. Only
    // parameters the host knows take part.
    void beginParameterGesture (const juce::String& parameterId);
    void endParameterGesture (const juce::String& parameterId);
    bool isGestureOpen (const juce::String& parameterId) const;

    // The radio group number of a group name: the first name asked for gets
    // 100, the next 101, and so on, for the editor's life; 0 (no group) for
    // the empty name.
    int getRadioGroupId (const juce::String& groupName) override;

    // For the signal displays: a copy of the samples captured for a variable
    // ("waveform", "lissajous", "spectroscope" or "spectrogram"), empty when
    // there are none or no orchestra is compiled; and how many times the
    // engine drew the variable: a display whose count it saw last is behind
    // has new samples to show.
    juce::Array<float, juce::CriticalSection> getArrayForSignalDisplay (const juce::String& variableName,
                                                                        const juce::String& displayType) const override;
    juce::uint64 getSignalDisplayUpdateCount (const juce::String& variableName) const override;

    //==========================================================================
    // Control listeners (VorristPluginEditorControls.cpp). The factory makes
    // the editor the listener of the framework controls inside widgets; each
    // control bears the name of its widget (an XY pad's hidden sliders add
    // "_x" and "_y"), and a user change sets the host parameter of that name,
    // which writes the widget's channel. Automatable widgets tell the host
    // and bracket each change with a gesture.

    void buttonClicked (juce::Button* button) override;
    void buttonStateChanged (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* comboBox) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;

    // Sets the host parameter named like the button to 1 (on) or 0 (off)
    // inside one change.
    void toggleButtonState (juce::Button* button, bool on);

    //==========================================================================
    // Input channels (VorristPluginEditorInput.cpp). The editor listens to the
    // mouse over the form and every widget and to the keys that reach the
    // form, and writes them into reserved channels: mouse, wheel and current
    // widget only while the document is compiled, keys whenever an engine
    // exists. Pointer and wheel values are in unscaled editor pixels.

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    // "KEY_MODIFIERS": the words "Command", "Shift", "Ctrl", "Alt" of the keys
    // held, in that order. On Linux the command key is Ctrl, so Ctrl alone
    // gives "Command Ctrl".
    void modifierKeysChanged (const juce::ModifierKeys& modifiers) override;

    // Both write their channel and return false, so the key goes on.
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    bool keyStateChanged (bool isKeyDown, juce::Component* originatingComponent) override;
    using juce::Component::keyPressed;
    using juce::Component::keyStateChanged;

    // "CURRENT_WIDGET", "MOUSE_X" and "MOUSE_Y" for a move or a drag.
    void handleMouseMovement (const juce::MouseEvent& e);

    //==========================================================================
    // Keyboard focus (VorristPluginEditorInput.cpp). The keys go to the part
    // last clicked that takes them (a field, a number box's or an encoder's
    // value box, the keyboard), in every host. A click on a part that takes
    // no keys (a knob, a button) leaves them where they were: the editor is
    // a focus container without a default part.
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    // Under a window manager, a click into a hosted editor comes after the
    // window has lost the X focus (the manager focuses the host's window
    // first) and before the focus comes back through the click's own grab.
    // On that return the framework gives the keys to the part that had them
    // when the window lost the focus, not to the part clicked. When the
    // focus comes into the editor, its window is told which part has it
    // now.
    void focusOfChildComponentChanged (FocusChangeType cause) override;

    // Tells the window the part that has the keys, when it would give them
    // back to another.
    void tellWindowOfFocusedPart();

    // The scale of the processor's zoom choice; 1 when none is chosen.
    float getZoomFactor() const;

    //==========================================================================
    // Services to the engine-data, list and sequencer widgets
    // (VorristPluginEditorServices.cpp).

    // FunctionTableEdit: one edit of a function-table view: its table, size,
    // GEN number as written (negative: not normalised) and its handles as GEN
    // arguments (GEN 2: one value per point; GEN 5 and 7: a length and a
    // value per handle, the first length first).

    // Rebuilds an edited GEN 2, 5 or 7 table: sends its f-statement to the
    // engine, which replaces the table at its next control period, and
    // returns the contents Csound computes for it, for the view to show at
    // once. A statement too long for one Csound event (a large GEN 2 table)
    // is not sent: the computed table is written whole between two blocks.
    // Nothing for other GEN numbers or without a compiled document; a
    // statement that fits is sent even when the preview fails.
    std::optional<juce::Array<float>> updatefTableData (const FunctionTableEdit& edit) override;

    // The words of that f-statement: "f", the table number, the start time,
    // the size, the GEN number and the arguments, every number in full
    // precision. GEN 2 gives every value; GEN 5 and 7 every value but the
    // first length, then a closing segment of length 1 to the last value;
    // GEN 5 values are at least 0.00001. Empty for other GEN numbers.
    static juce::StringArray makeTableStatement (const FunctionTableEdit& edit);

    // The numbers of that statement after the table number (p2 on); empty
    // for other GEN numbers.
    static std::vector<double> getTableFields (const FunctionTableEdit& edit);

    // A table's contents; empty without a compiled document or such a table.
    juce::Array<float, juce::CriticalSection> getTableFloats (int tableNumber) override;

    // A table's f-statement after an empty word: "", number, "0", size, GEN
    // number, arguments. Just the empty word when there is no such table;
    // empty without a compiled document.
    juce::StringArray getTableStatement (int tableNumber) override;

    // The matrix of an event sequencer, kept by the processor: a new one of
    // columns, each of rows single-blank cells, replaces the one of that
    // channel. Nothing without a compiled document.
    void createEventMatrix (int columns, int rows, const juce::String& channel) override;

    // One cell of the matrices of that channel; a row past the end of the
    // column appends the text to it. A negative row or a column outside the
    // matrix changes nothing.
    void setEventMatrixData (int column, int row, const juce::String& channel, const juce::String& text) override;

    // Recalls a preset of a preset file (a full path) through the processor;
    // what fails is logged and returned.
    juce::Result restorePluginStateFrom (const juce::String& presetName, const juce::String& presetFilePath);

    // Has the combo and list boxes that list files read them again, and shows
    // the current preset in preset lists. The argument is not used.
    void refreshComboListBoxContents (const juce::String& = {});

    // What Csound printed since the last call (also written to the
    // instance's log); empty without an engine. A failed control period
    // suspends processing here.
    juce::String getCsoundOutputFromProcessor();

    //==========================================================================
    // The rest of the widgets' host (VorristPluginEditorServices.cpp): each
    // call forwards to the processor or the editor's own state.

    bool writeChannel (const juce::String& channel, double value) override;
    bool writeStringChannel (const juce::String& channel, const juce::String& text) override;
    void showParameterValue (const juce::String& parameterId, float widgetValue) override;
    ControlBinding& bindControl (const juce::String& parameterId) override;
    void tellHostOfChanges() override;
    juce::Array<juce::ValueTree> copyWidgetTrees() override;
    void logMessage (const juce::String& message) override;

    juce::File resolveFile (const juce::String& name, const juce::ValueTree& widgetTree) override;
    juce::File resolveFolder (const juce::String& folderText, const juce::ValueTree& widgetTree) override;
    juce::File getDocument (const juce::ValueTree& widgetTree) override;
    juce::Array<juce::File> listFolder (const juce::File& folder, const juce::String& patterns,
                                        const juce::ValueTree& widgetTree, bool afresh) override;
    std::optional<juce::String> readText (const juce::String& name, const juce::ValueTree& widgetTree) override;
    std::optional<juce::String> readItemLines (const juce::String& name, const juce::ValueTree& widgetTree) override;
    juce::Image readImage (const juce::String& name, const juce::ValueTree& widgetTree) override;
    juce::Image decodeImage (const juce::MemoryBlock& bytes, const juce::String& source,
                             const juce::ValueTree& widgetTree) override;
    std::optional<WidgetFiles::Sound> readSound (const juce::String& name, const juce::ValueTree& widgetTree) override;
    std::function<void (const juce::String&)> pictureLog (const juce::ValueTree& widgetTree) override;
    PictureStore& getPictureStore() override;

    std::optional<juce::StringArray> readPresetNames (const juce::File& file, juce::String& problem) override;
    juce::Result addPreset (const juce::String& presetName, const juce::String& presetFilePath, bool remove) override;
    juce::Result restorePreset (const juce::String& presetName, const juce::String& presetFilePath) override;
    juce::String getCurrentPresetName() override;
    void setCurrentPresetName (const juce::String& name) override;
    void refreshFileLists() override;

    bool isDocumentCompiled() const override;
    bool compilesDocument() const override;
    double getEngineSampleRate() const override;
    double getHostSampleRate() const override;
    void openConsoleOutput() override;
    void closeConsoleOutput() override;
    juce::String getConsoleText() override;

    void enableXYAutomator (const juce::String& name, bool enable, juce::Line<float> line) override;
    void detachXYPad (juce::ChangeListener& pad) override;

    int getZoomId() const override;
    juce::String getFormStyle() const override { return formStyle; }
    juce::Font getCustomFont() const override { return customFont; }
    bool hasCustomFontFile() const override { return customFontFile.existsAsFile(); }
    juce::LookAndFeel& getWidgetLookAndFeel() override { return getLookAndFeel(); }
    void addOverlay (juce::Component& component) override { addChildComponent (component); }
    juce::ChangeBroadcaster& getChangeBroadcaster() override { return changeBroadcaster; }
    juce::String getLastOpenedDirectory() const override { return lastOpenedDirectory; }
    void setLastOpenedDirectory (const juce::String& folder) override { lastOpenedDirectory = folder; }

    //==========================================================================
    // Read by widgets and the form.
    juce::Colour formColour;
    juce::Colour titleBarColour;
    juce::Colour fontColour;
    juce::String formStyle;
    bool defaultFontColour = true;
    float titleBarGradient = 0.0f;

    // The document's typeface at 14 points; a height above 900 means none.
    juce::Font customFont;
    juce::File customFontFile;

    // The typeface of customFontFile, read at the first call and kept while
    // the editor shows that file (a rebuild after a reload may name another);
    // null when there is no such file or it holds no font.
    juce::Typeface::Ptr getFontFileTypeface() override;

    // The folder a file dialog showed last; empty after a cancelled one.
    juce::String lastOpenedDirectory;

    // The file choosers and alert windows of the widgets; tests install
    // scripted ones. Replacing them closes what the old ones showed; null
    // puts the standard ones back.
    EditorDialogs& getDialogs() noexcept override { return *dialogs; }
    void setDialogs (std::unique_ptr<EditorDialogs> replacement)
    {
        dialogs = replacement != nullptr ? std::move (replacement) : std::make_unique<EditorDialogs>();
    }

    VorristPluginProcessor& vorristProcessor;
    const juce::PluginHostType hostType;

    // Under Ableton Live a single-value slider's gesture stays open after its
    // drag until the next drag of that slider begins.
    bool hostIsAbletonLive = hostType.isAbletonLive();

    MainLookAndFeel& getVorristLookAndFeel() noexcept { return lookAndFeel; }
    MainForm& getMainForm() noexcept { return mainForm; }

    // Every widget the factory built, in creation order, and the popup windows.
    const juce::OwnedArray<juce::Component>& getWidgets() const noexcept { return components; }
    const juce::OwnedArray<PopupDocumentWindow>& getPopupPlants() const noexcept { return popupPlants; }

    juce::TooltipWindow& getTooltipWindow() noexcept { return *tooltipWindow; }
    juce::OpenGLContext& getOpenGLContext() noexcept { return openGLContext; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::Point<int> getContentSize() const noexcept { return { contentWidth, contentHeight }; }
    bool showsScrollbars() const noexcept { return showScrollbars; }

    // Scale of zoom item ids 1 to 7.
    static constexpr float zoomFactors[] { 0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 1.75f, 2.0f };

private:
    // Logs a picture that the editor's look-and-feel refused to draw ("path
    // reason"), naming each widget that shows that picture.
    void logRefusedPicture (const juce::String& pathAndReason) const;

    // Holds the form; passes clicks to its children and draws nothing.
    class ViewportContainer : public juce::Component
    {
    public:
        ViewportContainer();
        void paint (juce::Graphics&) override {}
    };

    // Builds the editor again on each of the processor's reload messages.
    class ReloadListener : public juce::ChangeListener
    {
    public:
        explicit ReloadListener (VorristPluginEditor& owner) : editor (owner) {}
        void changeListenerCallback (juce::ChangeBroadcaster*) override { editor.rebuild(); }

    private:
        VorristPluginEditor& editor;
    };

    // The first widget of that name other than except; null for the empty name.
    juce::Component* findWidget (const juce::String& name, const juce::Component* except = nullptr) const;

    // Builds the form and every widget of the processor's widget tree. The
    // tree's children are copied a short slice of the callback lock at a
    // time; when the lock stays busy (an orchestra stuck in a control
    // period) nothing is built, and the build is tried again later. What
    // the widgets write to their trees while they are built is written
    // together afterwards, many writes to a hold of the lock.
    void buildWidgets();

    // Tries the build again while the lock kept it from being made.
    class BuildRetry : public juce::Timer
    {
    public:
        explicit BuildRetry (VorristPluginEditor& owner) : editor (owner) {}

        void timerCallback() override
        {
            stopTimer();
            editor.rebuild();
        }

    private:
        VorristPluginEditor& editor;
    };
    void applyFormSettings (const juce::ValueTree& form);
    void applyZoom();
    void endOpenGestures();

    // A change through a wrapper: isChanging set and, when the host is told,
    // a gesture begun; and its end.
    void beginParameterChange (PluginParameter& wrapper);
    void endParameterChange (PluginParameter& wrapper);

    // Sets the wrapper's host parameter to a value in the widget's units,
    // telling the host when the widget is automatable.
    static void setHostParameter (PluginParameter& wrapper, float widgetValue);

    juce::HostedAudioProcessorParameter* findHostParameter (const juce::String& parameterId) const;

    // Declared first of the members that show pictures: it outlives them.
    PictureStore pictureStore;
    MainLookAndFeel lookAndFeel;
    juce::SharedResourcePointer<juce::TooltipWindow> tooltipWindow;
    juce::OpenGLContext openGLContext;
    MainForm mainForm { this };
    ViewportContainer viewportContainer;
    juce::Viewport viewport;

    const WidgetFactory widgetFactory;

    // The trees the widgets were built from, the form's first, and the tree
    // writes of the widgets being built (null outside a build).
    juce::Array<juce::ValueTree> builtTrees;
    std::vector<WidgetTreeWriter::Write>* writesWhileBuilding = nullptr;
    BuildRetry buildRetry { *this };
    juce::OwnedArray<juce::Component> components;
    // The first of `components` by each name as it was built, so that a
    // lookup while the widgets are built costs the same at any count.
    std::unordered_map<juce::String, juce::Component*> firstWidgetByName;
    juce::OwnedArray<PopupDocumentWindow> popupPlants;

    juce::String caption;
    int contentWidth = 0;
    int contentHeight = 0;
    int keyboardCount = 0;
    int consoleCount = 0;
    bool showScrollbars = false;
    bool tellingWindowOfFocus = false;
    juce::StringArray openGestures;
    juce::StringArray reportedPresetFiles;

    // One binding per parameter id a control asked for (VorristPluginEditorControls.cpp).
    class EditorControlBinding : public ControlBinding
    {
    public:
        EditorControlBinding (VorristPluginEditor& owner, PluginParameter* parameterWrapper)
            : editor (owner), wrapper (parameterWrapper)
        {
        }

        bool isBound() const override { return wrapper != nullptr; }
        void beginChange() override;
        void endChange() override;
        void setValue (float widgetValue, bool withinRange = true) override;
        void showValue (float widgetValue) override;

        // Ends an open change whatever its depth (the editor goes).
        void endAll();

        PluginParameter* getWrapper() const noexcept { return wrapper; }

    private:
        VorristPluginEditor& editor;
        PluginParameter* const wrapper;
        int depth = 0;
    };

    std::map<juce::String, std::unique_ptr<EditorControlBinding>> controlBindings;
    juce::NamedValueSet radioGroups;
    juce::Typeface::Ptr fontFileTypeface;
    juce::File fontFileTypefaceSource;
    std::unique_ptr<EditorDialogs> dialogs = std::make_unique<EditorDialogs>();
    ReloadListener reloadListener { *this };
    juce::ChangeBroadcaster changeBroadcaster;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorristPluginEditor)
};
