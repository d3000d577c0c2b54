#include "VorristWidgetFactory.h"

VorristWidgetFactory VorristWidgetFactory::createStandard()
{
    VorristWidgetFactory factory;

    // One add per widget class, for example:
    //   factory.add ({ "rslider", "hslider", "vslider" }, [] (const juce::ValueTree& tree, VorristPluginEditor& editor)
    //   {
    //       auto slider = std::make_unique<VorristSlider> (tree, &editor);
    //       slider->getSlider().addListener (&editor);
    //       return slider;
    //   });
    // Type words without a class here ("table", "popupmenu", "json" ...)
    // build nothing.

    return factory;
}

void VorristWidgetFactory::add (const juce::StringArray& typeWords, Build build, Placed placed)
{
    const auto kind = std::make_shared<const Kind> (Kind { std::move (build), std::move (placed) });

    for (const auto& word : typeWords)
        if (find (word) == nullptr)
            kinds.emplace_back (word, kind);
}

const VorristWidgetFactory::Kind* VorristWidgetFactory::find (const juce::String& typeWord) const
{
    for (const auto& [word, kind] : kinds)
        if (word == typeWord)
            return kind.get();

    return nullptr;
}
