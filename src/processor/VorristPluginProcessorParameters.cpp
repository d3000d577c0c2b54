#include "VorristPluginProcessor.h"

// Placeholder until host parameters are built.
void VorristPluginProcessor::createVorristParameters()
{
    logMessage ("This build creates no host parameters yet");
}
