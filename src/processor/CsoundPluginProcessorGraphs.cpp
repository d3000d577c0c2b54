// The engine's graph callbacks: where captured signals will come in. Until
// then a graph the orchestra sets up or draws is not kept.

#include "CsoundPluginProcessor.h"

void CsoundPluginProcessor::makeGraphCallback (CSOUND*, WINDAT*, const char*) {}

void CsoundPluginProcessor::drawGraphCallback (CSOUND*, WINDAT*) {}

void CsoundPluginProcessor::killGraphCallback (CSOUND*, WINDAT*) {}

int CsoundPluginProcessor::exitGraphCallback (CSOUND*)
{
    return 0;
}
