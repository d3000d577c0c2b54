// Linked into JUCE's build-time LV2 helper in AddressSanitizer builds only.
// The helper loads the plug-in, and with it Csound and its modules, to write
// the LV2 manifest; the JACK client library leaks when it is unloaded there.
// Leaks are the tests' business (tests/sanitizers/lsan.supp), not the build's.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}
