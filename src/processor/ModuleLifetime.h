#pragma once

// The plug-in's own binary, as a host loads and unloads it.
class ModuleLifetime
{
public:
    // Keeps the binary holding this code loaded for the rest of the process,
    // whatever the host unloads: called before a thread of the plug-in's
    // outlives the host's call that started it (an orchestra's start that
    // goes on past its bound), so that the thread never runs freed code.
    static void keepLoaded();

    // Whether keepLoaded has taken effect.
    static bool isKeptLoaded();
};
