#include "ScriptErrorAlert.h"

#include "VorristPluginEditor.h"
#include "VorristPluginProcessor.h"

void ScriptErrorAlert::installFor (VorristPluginProcessor& processor)
{
    processor.setScriptErrorHandler ([&processor] (const juce::String& message)
                                     {
                                         post (message, juce::MessageManager::existsAndIsCurrentThread()
                                                            ? processor.getActiveEditor()
                                                            : nullptr);
                                     });
}

void ScriptErrorAlert::post (const juce::String& message, juce::Component* lookAndFeelSource)
{
    // A pointer to a component may only be taken on the message thread.
    juce::Component::SafePointer<juce::Component> source;

    if (juce::MessageManager::existsAndIsCurrentThread())
        source = lookAndFeelSource;

    // The alert is the desktop's first use when the load that posts it
    // runs on a host thread: it waits until no load runs.
    juce::MessageManager::callAsync ([message, source]
                                     { VorristPluginEditor::whenDesktopReady ([message, source] { open (message, source.getComponent()); }); });
}

juce::AlertWindow* ScriptErrorAlert::open (const juce::String& message, juce::Component* lookAndFeelSource)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return nullptr;

    auto alert = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::WarningIcon);

    if (lookAndFeelSource != nullptr)
        alert->setLookAndFeel (&lookAndFeelSource->getLookAndFeel());

    alert->addButton (buttonText, 1);
    alert->enterModalState (true, nullptr, true);
    return alert.release();
}
