// The document's encrypted orchestra and score sections, compiled after the
// document itself.

#include "CsoundEngineCalls.h"
#include "CsoundEngineSlot.h"

namespace
{
void dropMessage (CSOUND*, int, const char*, va_list) {}
} // namespace

// Deciphers the sections of the document text just compiled with
// `encryptionKey` and hands them to the engine.
// A section that cannot be read is logged and nothing of it is compiled.
// While the engine compiles deciphered code its messages are dropped: its
// errors quote the code, which must not reach the console in clear.
void EngineProcessor::compileEncryptedSections (EngineSlot& slot, const juce::String& documentText)
{
    const auto documentName = slot.csdFile.getFileName();
    juce::String orcError, scoError;
    const auto orchestra = Encrypt::decodeText (documentText, "orc", encryptionKey, orcError, documentName);
    const auto score = Encrypt::decodeText (documentText, "sco", encryptionKey, scoError, documentName);

    for (const auto& error : { orcError, scoError })
        if (error.isNotEmpty())
            logMessage (error);

    if (orchestra.isEmpty() && score.isEmpty())
        return;

    auto* engine = slot.csound->GetCsound();
    csoundSetMessageCallback (engine, dropMessage);

    // The orchestra's global code runs here and may take the exit path.
    CsoundEngineCalls::Result orcResult, scoResult;

    if (orchestra.isNotEmpty())
        orcResult = EngineGate::runOutside (slot.gate.get(),
                                                   [&] { return CsoundEngineCalls::compileOrc (engine, orchestra.toRawUTF8()); });

    if (score.isNotEmpty() && ! orcResult.exited)
        scoResult = EngineGate::runOutside (slot.gate.get(),
                                                   [&] { return CsoundEngineCalls::readScore (engine, score.toRawUTF8()); });

    csoundSetMessageCallback (engine, messageCallback);
    slot.decipheredCodeCompiled = orcResult.value == 0 && orchestra.isNotEmpty();

    if (orcResult.exited || scoResult.exited)
    {
        // Nothing more runs on this engine: the document counts as not compiled.
        slot.exited = true;
        slot.csCompileResult = orcResult.exited ? orcResult.value : scoResult.value;
        logMessage ("The encrypted sections of " + documentName + " stopped the orchestra while they were compiled");
        return;
    }

    if (orcResult.value != 0)
        logMessage ("The encrypted orc section of " + documentName + " did not compile");

    if (scoResult.value != 0)
        logMessage ("The encrypted sco section of " + documentName + " could not be read as a score");
}
