// A small shared object that asks to be kept loaded, as the plug-in's binary
// does when an orchestra's start outlives the host's call.

#include "ModuleLifetime.h"

extern "C" __attribute__ ((visibility ("default"))) void keepThisModuleLoaded()
{
    ModuleLifetime::keepLoaded();
}
