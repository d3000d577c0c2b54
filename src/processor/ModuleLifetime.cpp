#include "ModuleLifetime.h"

#include <atomic>
#include <filesystem>
#include <mutex>

#include <dlfcn.h>

namespace
{
std::atomic<bool> keptLoaded { false };
} // namespace

void ModuleLifetime::keepLoaded()
{
    static std::once_flag once;

    std::call_once (once, []
    {
        // The binary that holds this function: a plug-in's shared object, or
        // a program that links the code, which is never unloaded anyway.
        Dl_info info {};

        if (dladdr (reinterpret_cast<void*> (&ModuleLifetime::keepLoaded), &info) == 0 || info.dli_fname == nullptr)
            return;

        // One more reference, never released, on an object that the loader
        // will not unmap even once every reference is gone. The program's
        // own code is never unloaded.
        std::error_code error;
        keptLoaded = dlopen (info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr
                     || std::filesystem::equivalent (info.dli_fname, "/proc/self/exe", error);
    });
}

bool ModuleLifetime::isKeptLoaded()
{
    return keptLoaded;
}
