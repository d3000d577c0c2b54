#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class VorristPluginEditor;

// Which widget class each type word builds. The editor's insertWidget asks
// it for the kind of a widget tree; a type word without a kind builds
// nothing. createStandard is the one place where the plug-in's widget
// classes are listed.
class WidgetFactory
{
public:
    // Builds the widget of one tree: constructs it with the tree and the
    // editor, and registers the editor's listeners on it.
    using Build = std::function<std::unique_ptr<juce::Component> (const juce::ValueTree& widgetTree,
                                                                  VorristPluginEditor& editor)>;

    // Runs once the widget is on the form (an XY pad's automator starts here).
    using Placed = std::function<void (juce::Component& widget, const juce::ValueTree& widgetTree,
                                       VorristPluginEditor& editor)>;

    struct Kind
    {
        Build build;
        Placed placed;
    };

    // The widget classes of the plug-in.
    static WidgetFactory createStandard();

    // Gives the type words a kind; a word given twice keeps its first kind.
    void add (const juce::StringArray& typeWords, Build build, Placed placed = {});

    // The kind of a type word (exact, case-sensitive), or null.
    const Kind* find (const juce::String& typeWord) const;

private:
    std::vector<std::pair<juce::String, std::shared_ptr<const Kind>>> kinds;
};
