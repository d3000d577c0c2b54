#include "VorristPluginEditor.h"

#include "VorristPluginProcessor.h"
#include "VorristPopupPlant.h"

namespace
{
namespace ids = VorristIdentifierIds;
namespace types = VorristWidgetTypes;
using W = WidgetData;
} // namespace

juce::Component* VorristPluginEditor::insertWidget (const juce::ValueTree& widgetTree)
{
    const auto type = W::getStringProp (widgetTree, ids::type);
    const auto* kind = widgetFactory.find (type);

    if (kind == nullptr || ! kind->build)
        return nullptr;

    // One keyboard and one console per editor: later ones get no view.
    auto* const count = type == types::keyboard ? &keyboardCount : type == types::csoundoutput ? &consoleCount : nullptr;

    if (count != nullptr && *count > 0)
        return nullptr;

    std::unique_ptr<juce::Component> built;

    // Nothing in a document may stop the editor from opening.
    try
    {
        built = kind->build (widgetTree, *this);
    }
    catch (const std::exception& e)
    {
        vorristProcessor.logMessage ("Could not build the widget " + W::getStringProp (widgetTree, ids::name) + ": "
                                     + juce::String::fromUTF8 (e.what()));
    }
    catch (...)
    {
        vorristProcessor.logMessage ("Could not build the widget " + W::getStringProp (widgetTree, ids::name));
    }

    if (built == nullptr)
        return nullptr;

    if (count != nullptr)
        ++*count;

    auto* widget = components.add (std::move (built));
    firstWidgetByName.emplace (widget->getName(), widget);
    addToEditorAndMakeVisible (widget, widgetTree);

    if (kind->placed)
        kind->placed (*widget, widgetTree, *this);

    addMouseListenerAndSetVisibility (widget, widgetTree);

    if (type == types::image || type == types::groupbox)
        addPlantToPopupPlantsArray (widgetTree, widget);

    return widget;
}

juce::Component* VorristPluginEditor::findWidget (const juce::String& name, const juce::Component* except) const
{
    if (name.isEmpty())
        return nullptr;

    // A widget that kept its name and is not the one left out is the first
    // of that name; otherwise all are searched.
    if (const auto found = firstWidgetByName.find (name);
        found != firstWidgetByName.end() && found->second != except && found->second->getName() == name)
        return found->second;

    for (auto* widget : components)
        if (widget != except && widget->getName() == name)
            return widget;

    return nullptr;
}

void VorristPluginEditor::addToEditorAndMakeVisible (juce::Component* component, juce::ValueTree widgetTree)
{
    // A parent named later in the document is not built yet: the widget then
    // lies on the form.
    auto* parent = findWidget (W::getStringProp (widgetTree, ids::parentcomponent), component);

    if (parent == nullptr)
        parent = &mainForm;

    parent->addAndMakeVisible (component);

    // The form grows to take the widget in, within the editor's limits.
    const auto limit = WidgetBase::maximumExtent;

    if (component->getRight() > mainForm.getWidth())
        contentWidth = juce::jmax (contentWidth, juce::jmin (limit, component->getRight()));

    if (component->getBottom() > mainForm.getHeight())
        contentHeight = juce::jmax (contentHeight, juce::jmin (limit, component->getBottom()));
}

void VorristPluginEditor::addMouseListenerAndSetVisibility (juce::Component* component, juce::ValueTree widgetTree)
{
    component->addMouseListener (this, true);
    component->setVisible (WidgetBase::getIntProp (widgetTree, ids::visible) == 1);
}

void VorristPluginEditor::addPlantToPopupPlantsArray (const juce::ValueTree& widgetTree, juce::Component* component)
{
    if (WidgetBase::getIntProp (widgetTree, ids::popup) != 1)
        return;

    auto* window = popupPlants.add (std::make_unique<PopupDocumentWindow> (
        *this, W::getStringProp (widgetTree, ids::text), formColour, widgetTree));

    window->setLookAndFeel (&lookAndFeel);
    window->setContentNonOwned (component, true);

    // The window's name is its title: the widget's name goes in its ID.
    window->setComponentID (W::getStringProp (widgetTree, ids::name));

    // A plant visible from the start opens with the editor.
    VorristPopupPlant::followVisibility (*component, widgetTree);
}

void VorristPluginEditor::moveBehind (const juce::String& widgetName, const juce::String& otherWidgetName)
{
    auto* widget = findWidget (widgetName);
    auto* other = findWidget (otherWidgetName);

    if (widget != nullptr && other != nullptr && widget != other
        && widget->getParentComponent() != nullptr && widget->getParentComponent() == other->getParentComponent())
        widget->toBehind (other);
}

//==============================================================================
VorristPluginEditor::PopupDocumentWindow::PopupDocumentWindow (VorristPluginEditor& owner, const juce::String& title,
                                                               juce::Colour background, juce::ValueTree tree)
    : juce::DocumentWindow (title, background, juce::DocumentWindow::allButtons, true),
      backgroundColour (background),
      plantTree (std::move (tree)),
      editor (owner)
{
}

VorristPluginEditor::PopupDocumentWindow::~PopupDocumentWindow()
{
    setLookAndFeel (nullptr);
}

void VorristPluginEditor::PopupDocumentWindow::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
    juce::DocumentWindow::paint (g);
}

void VorristPluginEditor::PopupDocumentWindow::closeButtonPressed()
{
    setVisible (false);

    editor.writeWidgetProperty (plantTree, ids::visible, 0.0);
}
