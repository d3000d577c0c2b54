#include "VorristPluginEditor.h"

#include "VorristPluginProcessor.h"
#include "FileUtilities.h"
#include "LoadFence.h"
#include "LockTurns.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <iterator>
#include <utility>

namespace
{
namespace ids = VorristIdentifierIds;
namespace types = VorristWidgetTypes;
using W = WidgetData;

const juce::String editorOpenChannel { "IS_EDITOR_OPEN" };
const juce::String screenWidthChannel { "SCREEN_WIDTH" };
const juce::String screenHeightChannel { "SCREEN_HEIGHT" };
} // namespace

VorristPluginEditor::ViewportContainer::ViewportContainer()
    : juce::Component ("VorristViewportComponent")
{
    setInterceptsMouseClicks (false, true);
}

//==============================================================================
VorristPluginEditor::VorristPluginEditor (VorristPluginProcessor& owner, const WidgetFactory& factory)
    : juce::AudioProcessorEditor (owner),
      vorristProcessor (owner),
      widgetFactory (factory)
{
    setName ("PluginEditor");
    vorristProcessor.setOpenEditor (this);
    vorristProcessor.getReloadBroadcaster().addChangeListener (&reloadListener);
    setLookAndFeel (&lookAndFeel);
    lookAndFeel.setPictureSource ([this] (const juce::String& reason) { logRefusedPicture (reason); }, &pictureStore);

    addAndMakeVisible (viewportContainer);
    viewportContainer.addAndMakeVisible (mainForm);

    addAndMakeVisible (viewport);
    viewport.setViewedComponent (&viewportContainer, false);
    viewport.setScrollBarsShown (false, false, false, false);

    mainForm.setInterceptsMouseClicks (true, true);
    mainForm.addMouseListener (this, false);
    mainForm.addKeyListener (this);
    setSize (50, 50);
    setWantsKeyboardFocus (false);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);

    // The widgets of a new editor read their folders afresh, each folder once.
    vorristProcessor.getFolderListings().startGeneration();
    buildWidgets();
    tooltipWindow->setLookAndFeel (&lookAndFeel);

    vorristProcessor.writeWidgetChannel (editorOpenChannel, 1.0, false);
    applyZoom();
}

void VorristPluginEditor::logRefusedPicture (const juce::String& pathAndReason) const
{
    // The widgets set a picture's full path as a property of the component
    // the look-and-feel draws (the widget or a part of it).
    std::function<bool (const juce::Component&)> showsPicture = [&] (const juce::Component& component)
    {
        const auto& componentProperties = component.getProperties();

        for (int i = 0; i < componentProperties.size(); ++i)
            if (const auto path = componentProperties.getValueAt (i).toString();
                path.isNotEmpty() && pathAndReason.startsWith (path + " "))
                return true;

        for (const auto* child : component.getChildren())
            if (showsPicture (*child))
                return true;

        return false;
    };

    auto named = false;

    for (const auto* widget : components)
    {
        if (showsPicture (*widget))
        {
            vorristProcessor.logMessage ("The widget " + widget->getName() + " cannot use its picture: " + pathAndReason);
            named = true;
        }
    }

    if (! named)
        vorristProcessor.logMessage ("A picture is not drawn: " + pathAndReason);
}

juce::AudioProcessorEditor* VorristPluginEditor::create (VorristPluginProcessor& owner)
{
    return new VorristPluginEditor (owner);
}

void VorristPluginEditor::buildWidgets()
{
    customFont = vorristProcessor.getCustomFont();
    customFontFile = juce::File::isAbsolutePath (vorristProcessor.getCustomFontFile()) ? juce::File (vorristProcessor.getCustomFontFile())
                                                                                  : juce::File();

    // The children are copied under the lock, since the orchestra may add
    // widgets during a control period, a short slice at a time so that a
    // large document never keeps the audio thread waiting; widgets are
    // built outside it.
    juce::Array<juce::ValueTree> children;
    auto turns = vorristProcessor.getLockTurns();
    children.ensureStorageAllocated (builtTrees.size());

    for (int next = 0;;)
    {
        const LockTurns::Hold lock (turns);

        if (! lock)
        {
            buildRetry.startTimer (100);
            return;
        }

        const auto tree = vorristProcessor.getWidgetTree();
        const auto count = tree.getNumChildren();

        if (next >= count)
            break;

        constexpr int childrenPerHold = 256;

        for (int copied = 0; next < count && copied < childrenPerHold && ! (copied > 0 && lock.sliceUsed()); ++next, ++copied)
            children.add (tree.getChild (next));
    }

    builtTrees = children;

    // Every widget writes `toFront` back to 0 as it is built: a tree that
    // lacks it gets it first, before any widget listens, many trees to a
    // hold of the lock. The widgets' own writes of 0 then change nothing and
    // take no lock.
    std::vector<WidgetTreeWriter::Write> writes;

    for (const auto& child : children)
        if (! child.hasProperty (ids::tofront))
            writes.push_back ({ child, ids::tofront, 0 });

    vorristProcessor.writeWidgetTrees (std::exchange (writes, {}));
    writesWhileBuilding = &writes;

    for (const auto& child : children)
    {
        if (W::getStringProp (child, ids::type) == types::form)
            applyFormSettings (child);
        else
            insertWidget (child);
    }

    writesWhileBuilding = nullptr;
    vorristProcessor.writeWidgetTrees (std::move (writes));

    sendLookAndFeelChange();
    resized();
}

void VorristPluginEditor::rebuild()
{
    // What the old widgets held goes first: gestures, windows, then widgets.
    endOpenGestures();
    disableOpenGL();
    popupPlants.clear();
    components.clear();
    firstWidgetByName.clear();
    keyboardCount = 0;
    consoleCount = 0;
    defaultFontColour = true;
    mainForm.widgetData = juce::ValueTree();
    builtTrees.clear();
    buildRetry.stopTimer();

    buildWidgets();

    // A new engine starts without knowing of this editor.
    vorristProcessor.writeWidgetChannel (editorOpenChannel, 1.0, false);
    applyZoom();
    repaint();
}

void VorristPluginEditor::applyFormSettings (const juce::ValueTree& form)
{
    caption = W::getStringProp (form, ids::caption);
    setName (caption);

    const auto width = W::getNumProp (form, ids::width);
    const auto height = W::getNumProp (form, ids::height);
    showScrollbars = W::getNumProp (form, ids::scrollbars) != 0.0f;

    const auto colourText = W::getStringProp (form, ids::colour);
    const auto titleBarColourText = W::getStringProp (form, ids::titlebarcolour);
    const auto fontColourText = W::getStringProp (form, ids::fontcolour);
    titleBarGradient = W::getNumProp (form, ids::titlebargradient);

    mainForm.widgetData = form;
    mainForm.setName (W::getStringProp (form, ids::name));
    formStyle = W::getStringProp (form, ids::style);

    formColour = juce::Colour::fromString (colourText);
    titleBarColour = juce::Colour::fromString (titleBarColourText);
    fontColour = juce::Colour::fromString (fontColourText);

    if (fontColourText.isNotEmpty())
        defaultFontColour = false;

    lookAndFeel.setColour (juce::ScrollBar::backgroundColourId, formColour);
    mainForm.fillColour = formColour;

    const juce::Rectangle<int> asked (FileUtilities::truncateToInt (width), FileUtilities::truncateToInt (height));
    const auto limited = WidgetBase::limitBounds (asked);

    if (limited != asked)
        vorristProcessor.logMessage ("The form's size " + juce::String (width) + " x " + juce::String (height)
                                     + " is beyond the editor's limits; using " + juce::String (limited.getWidth())
                                     + " x " + juce::String (limited.getHeight()));

    contentWidth = limited.getWidth();
    contentHeight = limited.getHeight();
    setSize (contentWidth, contentHeight);

    if (WidgetBase::getIntProp (form, ids::openGL) == 1)
        enableOpenGL();

    repaint();
}

void VorristPluginEditor::applyZoom()
{
    const auto id = vorristProcessor.getCurrentZoomId();

    if (id < 1 || id > static_cast<int> (std::size (zoomFactors)))
        return;

    setScaleFactor (zoomFactors[id - 1]);
    resized();
}

VorristPluginEditor::~VorristPluginEditor()
{
    // A gesture left open would leave the host's control held.
    endOpenGestures();

    mainForm.removeKeyListener (this);
    setLookAndFeel (nullptr);

    // The tooltip window outlives this editor when another one still holds it.
    if (&tooltipWindow->getLookAndFeel() == &lookAndFeel)
        tooltipWindow->setLookAndFeel (nullptr);

    popupPlants.clear();
    components.clear();
    firstWidgetByName.clear();

    vorristProcessor.clearOpenEditor (this);

    vorristProcessor.getReloadBroadcaster().removeChangeListener (&reloadListener);

    setCachedComponentImage (nullptr);
    openGLContext.detach();
    vorristProcessor.writeWidgetChannel (editorOpenChannel, 0.0, false);
}

//==============================================================================
void VorristPluginEditor::paint (juce::Graphics&) {}

void VorristPluginEditor::resized()
{
    vorristProcessor.writeWidgetChannel (screenWidthChannel, getWidth());
    vorristProcessor.writeWidgetChannel (screenHeightChannel, getHeight());

    viewportContainer.setBounds (0, 0, contentWidth, contentHeight);
    mainForm.setBounds (0, 0, contentWidth, contentHeight);
    viewport.setBounds (getLocalBounds());

    if (! showScrollbars)
    {
        viewport.setScrollBarsShown (false, false, false, false);
        return;
    }

    const auto wider = contentWidth > viewport.getWidth();
    const auto taller = contentHeight > viewport.getHeight();

    if (wider || taller)
        viewport.setScrollBarsShown (taller, wider, false, false);
}

juce::ValueTree VorristPluginEditor::getValueTreeForComponent (const juce::String& widgetName)
{
    const auto bearsName = widgetName == "form"
                           || std::any_of (components.begin(), components.end(),
                                           [&] (const juce::Component* c) { return c->getName() == widgetName; });

    if (! bearsName)
        return {};

    if (widgetName == "form")
        return builtTrees.isEmpty() ? juce::ValueTree ("empty") : builtTrees.getFirst();

    for (const auto& tree : builtTrees)
        if (tree.getProperty (ids::name).toString() == widgetName)
            return tree;

    return juce::ValueTree ("empty");
}

const juce::CriticalSection& VorristPluginEditor::getWidgetTreeLock() const
{
    return vorristProcessor.getCallbackLock();
}

void VorristPluginEditor::changeWidgetTree (std::function<void()> change)
{
    vorristProcessor.runUnderLock ([change = std::move (change)]
                                   {
                                       change();
                                       return true;
                                   });
}

void VorristPluginEditor::writeWidgetProperty (juce::ValueTree tree, const juce::Identifier& name, const juce::var& value)
{
    if (writesWhileBuilding != nullptr)
        writesWhileBuilding->push_back ({ std::move (tree), name, value });
    else
        vorristProcessor.writeWidgetProperty (std::move (tree), name, value);
}

namespace
{
// Lives as long as the framework's desktop in this binary: the framework
// deletes both when the binary's last user of it goes (a host's scanning
// instance, say), and the next instance then probes again.
struct DesktopProbed : juce::DeletedAtShutdown
{
    DesktopProbed() { current = this; }
    ~DesktopProbed() override { current = nullptr; }

    static inline std::atomic<DesktopProbed*> current { nullptr };
};

// How long a host's thread that makes the plug-in waits for the message
// thread to probe the desktop: past that the probe still runs, later.
constexpr int desktopWaitMilliseconds = 2000;
} // namespace

void VorristPluginEditor::prepareDesktop()
{
    if (juce::MessageManager::getInstance()->currentThreadHasLockedMessageManager())
    {
        whenDesktopReady ({});
        return;
    }

    // A host may make the plug-in on a thread of its own while the
    // framework's messages run elsewhere (a Linux VST3 host before it shows
    // an editor): that thread waits for the probe, so that it is over
    // before the host can start audio.
    auto probed = std::make_shared<juce::WaitableEvent>();

    if (juce::MessageManager::callAsync ([probed] { whenDesktopReady ([probed] { probed->signal(); }); }))
        probed->wait (desktopWaitMilliseconds);
}

void VorristPluginEditor::whenDesktopReady (std::function<void()> then)
{
    JUCE_ASSERT_MESSAGE_THREAD

    constexpr int retryMilliseconds = 50;

    if (DesktopProbed::current.load() == nullptr)
    {
        const auto probed = LoadFence::runUnlessLoading ([] { juce::ignoreUnused (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()); });

        if (! probed)
        {
            juce::Timer::callAfterDelay (retryMilliseconds, [then = std::move (then)]() mutable { whenDesktopReady (std::move (then)); });
            return;
        }

        new DesktopProbed();
    }

    if (then)
        then();
}

//==============================================================================
void VorristPluginEditor::enableOpenGL()
{
    if (getCachedComponentImage() == nullptr)
        setBufferedToImage (true);

    openGLContext.setContinuousRepainting (true);
    openGLContext.setMultisamplingEnabled (true);
    openGLContext.attachTo (*getTopLevelComponent());
    openGLContext.setImageCacheSize (64);
    repaint();
}

void VorristPluginEditor::disableOpenGL()
{
    setCachedComponentImage (nullptr);
    openGLContext.detach();
}

//==============================================================================
juce::HostedAudioProcessorParameter* VorristPluginEditor::findHostParameter (const juce::String& parameterId) const
{
    for (auto* parameter : vorristProcessor.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (hosted->getParameterID() == parameterId)
                return hosted;

    return nullptr;
}

void VorristPluginEditor::beginParameterGesture (const juce::String& parameterId)
{
    auto* parameter = findHostParameter (parameterId);

    if (parameter == nullptr || openGestures.contains (parameterId))
        return;

    openGestures.add (parameterId);
    parameter->beginChangeGesture();
}

void VorristPluginEditor::endParameterGesture (const juce::String& parameterId)
{
    if (! openGestures.contains (parameterId))
        return;

    openGestures.removeString (parameterId);

    if (auto* parameter = findHostParameter (parameterId))
        parameter->endChangeGesture();
}

bool VorristPluginEditor::isGestureOpen (const juce::String& parameterId) const
{
    return openGestures.contains (parameterId);
}

void VorristPluginEditor::endOpenGestures()
{
    // A change left open (a drag the editor did not see end) ends here.
    for (auto& [parameterId, binding] : controlBindings)
        binding->endAll();

    // Copied out first: ending a gesture removes its id from the list.
    const auto open = openGestures;

    for (const auto& parameterId : open)
        endParameterGesture (parameterId);
}

juce::Typeface::Ptr VorristPluginEditor::getFontFileTypeface()
{
    if (fontFileTypefaceSource != customFontFile)
    {
        fontFileTypefaceSource = customFontFile;
        fontFileTypeface = customFontFile.existsAsFile() ? FileUtilities::getFontFromFile (customFontFile) : nullptr;
    }

    return fontFileTypeface;
}

int VorristPluginEditor::getRadioGroupId (const juce::String& groupName)
{
    if (groupName.isEmpty())
        return 0;

    if (const auto* id = radioGroups.getVarPointer (groupName))
        return static_cast<int> (*id);

    const auto id = 100 + radioGroups.size();
    radioGroups.set (groupName, id);
    return id;
}
