// An LV2 host of no framework but GTK: the plug-in loaded with lilv, its X11
// interface embedded in a GTK window with suil (as GTK hosts embed it), its
// blocks run on an audio thread of the host's or not at all, and real clicks
// and keys given to the editor (RealInputSequences).
//
// Usage: vorrist_gtk_lv2_host BUNDLE DOCUMENT fields|combo [audio]
//   BUNDLE is copied, with DOCUMENT as its document, into a scratch folder.

#include "RealInputSequences.h"

#include <gtk/gtk.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>
#include <suil/suil.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr uint32_t blockSize = 256;
// Bytes for each atom port, the atom's own header included.
constexpr uint32_t atomCapacity = 8192;

// URIs to numbers and back, for the plug-in, its interface and the host.
struct Uris
{
    // Gives a known URI its old number and a new one the next number. The lock is needed because
    // the audio thread and the GTK thread may both ask.
    LV2_URID map (const char* uri)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        const auto found = ids.find (uri);

        if (found != ids.end())
            return found->second;

        // The name is added before the size is taken, so the first URI gets 1 and stands at
        // names[0]. LV2 reserves 0 for "no URID".
        names.emplace_back (uri);
        return ids[uri] = static_cast<LV2_URID> (names.size());
    }

    const char* unmap (LV2_URID id)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // Numbers start at 1, hence the - 1; 0 and numbers not yet given out yield null.
        return id >= 1 && id <= names.size() ? names[id - 1].c_str() : nullptr;
    }

    std::mutex mutex;
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> names;
};

// The memory behind one port, of which only the member that suits the port's type is used. The
// plug-in holds the address of that memory, so a connected Port must neither move nor have its
// vectors resized.
struct Port
{
    std::vector<float> audio;
    // 64-bit words rather than bytes, because LV2 atoms have to be aligned to 8 bytes.
    std::vector<uint64_t> atom;
    float control = 0.0f;
    bool isAtomInput = false;
    bool isAtomOutput = false;
};

// Runs GTK's main loop for that long.
void runLoop (int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);

    while (std::chrono::steady_clock::now() < end)
    {
        // Handles what is waiting without blocking, so the time is checked again even when no
        // event comes. Timers, such as the idle calls of the interface, run in here too.
        while (gtk_events_pending())
            gtk_main_iteration_do (FALSE);

        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
}

// Builds the scratch bundle and returns its path; the caller removes the parent folder. The built
// bundle itself is not changed.
std::filesystem::path bundleCopy (const std::filesystem::path& built, const std::filesystem::path& document)
{
    // The process number keeps hosts that run at the same time apart; a folder left behind under
    // the same number is cleared first.
    auto folder = std::filesystem::temp_directory_path() / ("vorrist-gtk-host-" + std::to_string (::getpid()));
    std::filesystem::remove_all (folder);
    std::filesystem::create_directories (folder);
    const auto bundle = folder / built.filename();
    std::filesystem::copy (built, bundle, std::filesystem::copy_options::recursive);
    // The document takes the bundle's name: for Synth.lv2 it becomes Synth.csd inside the copy,
    // replacing one that is already there.
    std::filesystem::copy_file (document, bundle / (built.stem().string() + ".csd"),
                                std::filesystem::copy_options::overwrite_existing);
    return bundle;
}
} // namespace

int main (int argc, char** argv)
{
    // Exit code 2 stands for wrong usage or a failed set-up, 1 for checks that failed.
    if (argc < 4 || (std::string (argv[3]) != "fields" && std::string (argv[3]) != "combo"))
    {
        std::printf ("usage: %s BUNDLE DOCUMENT fields|combo [audio]\n", argv[0]);
        return 2;
    }

    const std::string sequence (argv[3]);
    const auto withAudio = argc > 4 && std::string (argv[4]) == "audio";
    gtk_init (&argc, &argv);
    suil_init (&argc, &argv, SUIL_ARG_NONE);

    const auto bundle = bundleCopy (std::filesystem::absolute (argv[1]), std::filesystem::absolute (argv[2]));
    // LV2 wants the URI of a bundle to end in a slash.
    const auto bundleDirectory = bundle.string() + "/";

    LilvWorld* world = lilv_world_new();
    auto* bundleUri = lilv_new_file_uri (world, nullptr, bundleDirectory.c_str());
    // Only the copy is loaded, not the installed bundles, so an installed build of the same
    // plug-in cannot be picked instead.
    lilv_world_load_bundle (world, bundleUri);
    const auto* plugins = lilv_world_get_all_plugins (world);
    const LilvPlugin* plugin = nullptr;

    // If the bundle describes several plug-ins, the last one is taken.
    LILV_FOREACH (plugins, i, plugins)
        if (lilv_node_equals (lilv_plugin_get_bundle_uri (lilv_plugins_get (plugins, i)), bundleUri))
            plugin = lilv_plugins_get (plugins, i);

    if (plugin == nullptr)
    {
        std::printf ("no plug-in in %s\n", bundleDirectory.c_str());
        return 2;
    }

    Uris uris;
    // Lambdas without captures convert to the C function pointers LV2 expects; the handle carries
    // the Uris object, which therefore has to outlive the plug-in and its interface.
    LV2_URID_Map map { &uris, [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<Uris*> (h)->map (uri); } };
    LV2_URID_Unmap unmap { &uris, [] (LV2_URID_Unmap_Handle h, LV2_URID id) { return static_cast<Uris*> (h)->unmap (id); } };

    // The options below point to these two values instead of copying them, so they have to live as
    // long as the options are in use.
    const int32_t blockLength = blockSize;
    const float rate = static_cast<float> (sampleRate);
    const LV2_URID atomInt = uris.map (LV2_ATOM__Int);
    // Minimum, maximum and nominal length are all 256 because lilv_instance_run is only called
    // with blockSize. The zeroed entry ends the list.
    const LV2_Options_Option options[] = {
        { LV2_OPTIONS_INSTANCE, 0, uris.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), atomInt, &blockLength },
        { LV2_OPTIONS_INSTANCE, 0, uris.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), atomInt, &blockLength },
        { LV2_OPTIONS_INSTANCE, 0, uris.map (LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), atomInt, &blockLength },
        { LV2_OPTIONS_INSTANCE, 0, uris.map ("http://lv2plug.in/ns/ext/parameters#sampleRate"), sizeof (float),
          uris.map (LV2_ATOM__Float), &rate },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };

    const LV2_Feature mapFeature { LV2_URID__map, &map };
    const LV2_Feature unmapFeature { LV2_URID__unmap, &unmap };
    // The data pointer of a feature is not const, hence the cast.
    const LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
    // This feature is a plain promise about the block length and carries no data.
    const LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* const features[] = { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };

    auto* instance = lilv_plugin_instantiate (plugin, sampleRate, features);

    if (instance == nullptr)
    {
        std::printf ("the plug-in does not instantiate\n");
        return 2;
    }

    // Every port gets a buffer: audio ports a block, atom ports an empty
    // sequence, control ports their default value.
    auto* audioClass = lilv_new_uri (world, LILV_URI_AUDIO_PORT);
    auto* atomClass = lilv_new_uri (world, LV2_ATOM__AtomPort);
    auto* inputClass = lilv_new_uri (world, LILV_URI_INPUT_PORT);
    const auto portCount = lilv_plugin_get_num_ports (plugin);
    // Sized once for all ports, since the addresses of its elements are handed to the plug-in
    // below.
    std::vector<Port> ports (portCount);
    std::vector<float> defaults (portCount, 0.0f);
    // Only the defaults are wanted, so minimum and maximum are null. lilv reports NaN for a port
    // without a default.
    lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());
    const auto sequenceType = uris.map (LV2_ATOM__Sequence);
    const auto chunkType = uris.map (LV2_ATOM__Chunk);

    // Prepares the atom ports for a block. This has to happen before each run, because the plug-in
    // overwrites the output's header with what it wrote.
    const auto resetAtoms = [&]
    {
        for (auto& port : ports)
        {
            if (port.isAtomInput || port.isAtomOutput)
            {
                auto* sequence = reinterpret_cast<LV2_Atom_Sequence*> (port.atom.data());
                sequence->atom.type = port.isAtomInput ? sequenceType : chunkType;
                // An empty input sequence is just its 8-byte body header. An output instead
                // announces the room the plug-in may fill: 8192 - 8 = 8184 bytes, as the size of
                // an atom leaves out its own header.
                sequence->atom.size = port.isAtomInput ? sizeof (LV2_Atom_Sequence_Body) : atomCapacity - sizeof (LV2_Atom);
                sequence->body.unit = 0;
                sequence->body.pad = 0;
            }
        }
    };

    // LV2 requires the ports to be connected before the plug-in runs. A port that is neither audio
    // nor atom is treated as a control with a single float.
    for (uint32_t index = 0; index < portCount; ++index)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, index);
        auto& buffer = ports[index];
        const auto isInput = lilv_port_is_a (plugin, port, inputClass);

        if (lilv_port_is_a (plugin, port, audioClass))
        {
            buffer.audio.assign (blockSize, 0.0f);
            lilv_instance_connect_port (instance, index, buffer.audio.data());
        }
        else if (lilv_port_is_a (plugin, port, atomClass))
        {
            buffer.atom.assign (atomCapacity / sizeof (uint64_t), 0);
            buffer.isAtomInput = isInput;
            buffer.isAtomOutput = ! isInput;
            lilv_instance_connect_port (instance, index, buffer.atom.data());
        }
        else
        {
            buffer.control = std::isnan (defaults[index]) ? 0.0f : defaults[index];
            lilv_instance_connect_port (instance, index, &buffer.control);
        }
    }

    resetAtoms();
    lilv_instance_activate (instance);

    // The host's audio thread: a block every few milliseconds.
    std::atomic<bool> playing { withAudio };
    // Stays empty without audio, which is why it is tested with joinable before the join.
    std::thread audio;

    if (withAudio)
        audio = std::thread ([&]
                             {
                                 // From here on only this thread touches the atom buffers. A block
                                 // of 256 frames at 48 kHz lasts about 5.3 ms, so a 5 ms pause
                                 // runs roughly in real time.
                                 while (playing)
                                 {
                                     resetAtoms();
                                     lilv_instance_run (instance, blockSize);
                                     std::this_thread::sleep_for (std::chrono::milliseconds (5));
                                 }
                             });

    // The interface, embedded in the window by suil.
    auto* uis = lilv_plugin_get_uis (plugin);
    const LilvUI* ui = nullptr;
    auto* x11Type = lilv_new_uri (world, LV2_UI__X11UI);

    // As with the plug-ins, the last match is taken.
    LILV_FOREACH (uis, i, uis)
        if (lilv_ui_is_a (lilv_uis_get (uis, i), x11Type))
            ui = lilv_uis_get (uis, i);

    if (ui == nullptr)
    {
        std::printf ("no X11 interface\n");
        return 2;
    }

    auto* window = gtk_window_new (GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title (GTK_WINDOW (window), "GTK LV2 host");
    gtk_window_move (GTK_WINDOW (window), 200, 150);

    // The write function is empty: values the interface writes to ports are dropped here. The
    // interface reaches the plug-in through the instance handle given in its features.
    auto* suilHost = suil_host_new ([] (SuilController, uint32_t, uint32_t, uint32_t, const void*) {}, nullptr, nullptr, nullptr);
    const LV2_Feature instanceFeature { LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle (instance) };
    const LV2_Feature uiOptionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
    const LV2_Feature* const uiFeatures[] = { &mapFeature, &unmapFeature, &instanceFeature, &uiOptionsFeature, nullptr };

    // Both paths are allocated by lilv and freed with lilv_free at the end.
    char* binaryPath = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_binary_uri (ui)), nullptr);
    char* uiBundlePath = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_bundle_uri (ui)), nullptr);
    // The container type is GTK 3 and the interface type X11, which makes suil wrap the X11 window
    // in a GTK widget.
    auto* suilInstance = suil_instance_new (suilHost, nullptr, LV2_UI__Gtk3UI, lilv_node_as_uri (lilv_plugin_get_uri (plugin)),
                                            lilv_node_as_uri (lilv_ui_get_uri (ui)), LV2_UI__X11UI, uiBundlePath, binaryPath,
                                            uiFeatures);

    if (suilInstance == nullptr)
    {
        std::printf ("suil cannot embed the interface\n");
        return 2;
    }

    auto* widget = static_cast<GtkWidget*> (suil_instance_get_widget (suilInstance));
    gtk_container_add (GTK_CONTAINER (window), widget);
    gtk_widget_show_all (window);

    // The interface runs its event loop in the host's idle calls.
    const auto* idle = static_cast<const LV2UI_Idle_Interface*> (suil_instance_extension_data (suilInstance, LV2_UI__idleInterface));
    // g_timeout_add passes on a single pointer, so the two that an idle call needs are bundled.
    // The object lives in main and the timer is removed before main returns.
    struct IdleCall
    {
        const LV2UI_Idle_Interface* idle;
        SuilInstance* instance;
    } idleCall { idle, suilInstance };

    // GLib never gives out 0 as a source number, so 0 means that no timer was started.
    guint idleSource = 0;

    if (idle != nullptr)
        idleSource = g_timeout_add (15,
                       [] (gpointer data) -> gboolean
                       {
                           auto* call = static_cast<IdleCall*> (data);
                           call->idle->idle (suil_instance_get_handle (call->instance));
                           // TRUE keeps the timer going; FALSE would end it after one call.
                           return TRUE;
                       },
                       &idleCall);

    // Gives the window time to appear and the interface some idle calls before the first click.
    runLoop (1500);

    // Null when the plug-in offers no state; host.state then works on an empty text.
    const auto* stateInterface = static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));

    RealInputSequences::Host host;
    // Finds the editor's corner on the screen, where real clicks have to be aimed. It is asked
    // anew on each call, so a moved window is followed.
    host.editorOrigin = [&] (int& x, int& y)
    {
        gdk_window_get_origin (gtk_widget_get_window (widget), &x, &y);
        GtkAllocation allocation;
        gtk_widget_get_allocation (widget, &allocation);

        // A widget without a window of its own is placed in its parent's.
        if (! gtk_widget_get_has_window (widget))
        {
            // The origin found above is then the parent's: with the parent at (200, 150) and the
            // widget at (0, 30) in it, the editor starts at (200, 180).
            x += allocation.x;
            y += allocation.y;
        }
    };
    // Lets a sequence wait while GTK, and with it the interface, goes on working.
    host.run = runLoop;
    // Saves the plug-in's state as a session would and turns it into XML. save calls the function
    // below for each property before it returns, so pointing it at the local text is enough.
    host.state = [&]
    {
        std::string text;

        if (stateInterface != nullptr)
            stateInterface->save (
                lilv_instance_get_handle (instance),
                [] (LV2_State_Handle handle, uint32_t, const void* value, size_t size, uint32_t, uint32_t) -> LV2_State_Status
                {
                    // The value may or may not end in a zero byte, so strnlen stops at whichever
                    // comes first, the zero or the size. Each property replaces the text, so the
                    // last one stored is what remains.
                    static_cast<std::string*> (handle)->assign (static_cast<const char*> (value), strnlen (static_cast<const char*> (value), size));
                    return LV2_STATE_SUCCESS;
                },
                &text, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features);

        return RealInputSequences::xmlOfBinaryState (RealInputSequences::decodeBase64 (text));
    };

    const auto* const name = withAudio ? "GTK LV2 playing" : "GTK LV2 stopped";
    // Runs on the GTK thread and returns when the sequence is finished.
    const auto result = sequence == "fields" ? RealInputSequences::fields (host, name) : RealInputSequences::comboPicks (host, name);

    // The audio thread sees this after its current block; the join then makes sure that no block
    // is running when the instance is freed.
    playing = false;

    if (audio.joinable())
        audio.join();

    // No idle call may reach the interface once its widget is gone.
    if (idleSource != 0)
        g_source_remove (idleSource);

    // The teardown goes from the outside in: the window first, a short loop for GTK to finish with
    // it, then the interface, and the plug-in only after that, since the interface holds its
    // instance handle.
    gtk_widget_destroy (window);
    runLoop (100);
    suil_instance_free (suilInstance);
    suil_host_free (suilHost);
    lilv_free (binaryPath);
    lilv_free (uiBundlePath);
    // LV2 requires an activated instance to be deactivated before it is freed.
    lilv_instance_deactivate (instance);
    lilv_instance_free (instance);
    lilv_node_free (x11Type);
    lilv_node_free (audioClass);
    lilv_node_free (atomClass);
    lilv_node_free (inputClass);
    lilv_node_free (bundleUri);
    // Freed after the nodes and the instance that were made from it.
    lilv_world_free (world);
    // The parent is the scratch folder of bundleCopy, so the copy and its document go together.
    std::filesystem::remove_all (bundle.parent_path());

    std::printf ("%d passed, %d failed\n", result.passed, result.failed);
    // A run in which nothing was checked, 0 passed and 0 failed, also counts as a failure.
    return result.failed == 0 && result.passed > 0 ? 0 : 1;
}
