#pragma once

#include <juce_core/juce_core.h>

// The host parameter wrapper of one control widget, owned by the processor.
class VorristPluginParameter
{
public:
    VorristPluginParameter() = default;
    virtual ~VorristPluginParameter() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorristPluginParameter)
};
