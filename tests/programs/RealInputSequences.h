#pragma once

// What a user does in a hosted editor with real clicks and keys, and what
// the plug-in's saved state must hold after each step, for the documents of
// tests/fixtures/realinput:
// - fields (Fields.csd): each click gives the keys to the part clicked (two
//   text fields, a read-only field, a number box, an encoder's value box),
//   whatever had them before, also after a knob drag; no typing reaches
//   another part;
// - comboPicks (ComboBox.csd): every item clicked in the box's menu is
//   chosen, pick after pick.
// Shared by the host programs of any framework: a host gives the editor's
// place on the screen, runs its event loop for a while, and returns the
// plug-in's state text.

#include "RealInput.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <algorithm>
#include <string>

namespace RealInputSequences
{
// The size of the documents' forms.
constexpr int editorWidth = 420;
constexpr int editorHeight = 220;

// The framework's base64 form of a block ("size.characters", six bits a
// character, lowest bits first) decoded.
inline std::string decodeBase64 (const std::string& text)
{
    static const char alphabet[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    const auto dot = text.find ('.');

    if (dot == std::string::npos || dot == 0)
        return {};

    const auto size = std::strtoul (text.substr (0, dot).c_str(), nullptr, 10);
    std::string bytes (size, '\0');
    size_t bit = 0;

    for (size_t i = dot + 1; i < text.size(); ++i)
    {
        const auto* found = std::strchr (alphabet, text[i]);

        if (found == nullptr || text[i] == '\0')
            return {};

        const auto value = static_cast<int> (found - alphabet);

        for (int b = 0; b < 6; ++b, ++bit)
            if ((value & (1 << b)) != 0 && bit / 8 < size)
                bytes[bit / 8] = static_cast<char> (bytes[bit / 8] | (1 << (bit % 8)));
    }

    return bytes;
}

// The XML text inside the framework's binary form of a plug-in state.
inline std::string xmlOfBinaryState (const std::string& bytes)
{
    const auto at = bytes.find ("VC2!");

    if (at == std::string::npos || at + 8 > bytes.size())
        return {};

    return std::string (bytes.c_str() + at + 8);
}

// An attribute of the state's root element; "(none)" when it is missing.
inline std::string attribute (const std::string& xml, const std::string& name)
{
    const auto key = " " + name + "=\"";
    const auto at = xml.find (key);

    if (at == std::string::npos)
        return "(none)";

    const auto start = at + key.size();
    return xml.substr (start, xml.find ('"', start) - start);
}

struct Host
{
    // Where the editor's top left corner is on the screen.
    std::function<void (int& x, int& y)> editorOrigin;
    // Runs the host's event loop for that long.
    std::function<void (int milliseconds)> run;
    // The plug-in's state as XML text.
    std::function<std::string()> state;
};

struct Result
{
    int passed = 0;
    int failed = 0;
};

// The checks of one run, and what the sequences share.
struct Run
{
    Run (Host& h, const char* name) : host (h), hostName (name)
    {
        check (server.isOpen(), "the X server's test extension can be reached");
    }

    void check (bool condition, const std::string& what)
    {
        std::printf ("%s: %s: %s\n", condition ? "ok" : "FAILED", hostName, what.c_str());
        std::fflush (stdout);
        ++(condition ? result.passed : result.failed);
    }

    std::string saved (const char* channel) { return attribute (host.state(), channel); }

    static bool equals (const std::string& value, const char* expected)
    {
        // Numbers as the state writes them ("77.0").
        if (std::strchr ("-0123456789", expected[0]) != nullptr)
            return std::strtod (value.c_str(), nullptr) == std::strtod (expected, nullptr) && value != "(none)";

        return value == expected;
    }

    // Waits (up to a busy machine's time) until the channel holds the value.
    bool waitFor (const char* channel, const char* expected)
    {
        for (int waited = 0; waited < 15000 && ! equals (saved (channel), expected); waited += 100)
            host.run (100);

        return equals (saved (channel), expected);
    }

    // A point of the editor on the screen.
    void at (int x, int y, int& screenX, int& screenY)
    {
        host.editorOrigin (screenX, screenY);
        screenX += x;
        screenY += y;
    }

    Host& host;
    const char* hostName;
    RealInput::Server server;
    Result result;
};

// Fields.csd: clicks and typing into each part in turn.
inline Result fields (Host& host, const char* hostName)
{
    Run run (host, hostName);

    if (! run.server.isOpen())
        return run.result;

    auto& server = run.server;
    const auto check = [&run] (bool condition, const std::string& what) { run.check (condition, what); };
    const auto saved = [&run] (const char* channel) { return run.saved (channel); };
    const auto waitFor = [&run] (const char* channel, const char* expected) { return run.waitFor (channel, expected); };
    const auto at = [&run] (int x, int y, int& screenX, int& screenY) { run.at (x, y, screenX, screenY); };

    struct Part
    {
        const char* name;
        int x, y;
    };

    const Part first { "first", 100, 22 }, second { "second", 100, 56 }, locked { "locked", 100, 90 },
        number { "number", 50, 124 }, turns { "turns", 255, 92 };

    // A click on the part, the text typed and Return.
    const auto typeInto = [&] (const Part& part, const char* text)
    {
        int x = 0, y = 0;
        at (part.x, part.y, x, y);
        server.click (x, y);
        host.run (600);
        server.type (text);
        host.run (200);
        server.pressKey (0xff0d);
        host.run (300);
    };

    // Each expectation covers every part, so that typing that went to
    // another part is seen at once.
    struct Expected
    {
        const char* first;
        const char* second;
        const char* number;
        const char* turns;
    };

    const auto expect = [&] (const std::string& step, const Expected& e)
    {
        const Part* const parts[] = { &first, &second, &number, &turns };
        const char* const values[] = { e.first, e.second, e.number, e.turns };

        for (int i = 0; i < 4; ++i)
            check (waitFor (parts[i]->name, values[i]),
                   step + ": " + parts[i]->name + " holds " + saved (parts[i]->name) + ", expected " + values[i]);

        check (saved ("locked") == "locked", step + ": the read-only field keeps its text: " + saved ("locked"));
    };

    host.run (500);
    expect ("as loaded", { "first", "second", "10", "20" });

    typeInto (first, "A");
    expect ("first field", { "firstA", "second", "10", "20" });
    typeInto (second, "B");
    expect ("second field", { "firstA", "secondB", "10", "20" });
    typeInto (locked, "C");
    expect ("read-only field", { "firstA", "secondB", "10", "20" });
    typeInto (number, "77");
    expect ("number box", { "firstA", "secondB", "77", "20" });
    typeInto (turns, "5");
    expect ("encoder box", { "firstA", "secondB", "77", "5" });

    // A drag on the knob, then every part again.
    const auto knobBefore = std::strtod (saved ("knob").c_str(), nullptr);
    int fromX = 0, fromY = 0, toX = 0, toY = 0;
    at (355, 60, fromX, fromY);
    at (355, 20, toX, toY);
    server.drag (fromX, fromY, toX, toY);
    host.run (600);
    check (std::strtod (saved ("knob").c_str(), nullptr) > knobBefore, "the knob turned up: " + saved ("knob"));

    typeInto (number, "42");
    expect ("number box after the knob", { "firstA", "secondB", "42", "5" });
    typeInto (second, "D");
    expect ("second field after the knob", { "firstA", "secondBD", "42", "5" });
    typeInto (turns, "9");
    expect ("encoder box after the knob", { "firstA", "secondBD", "42", "9" });
    typeInto (first, "E");
    expect ("first field after the knob", { "firstAE", "secondBD", "42", "9" });

    return run.result;
}

// ComboBox.csd: a box of four items (alpha, beta, gamma, delta; its value is
// the item's number) at (10, 10, 120, 24), whose menu opens below it with
// rows 20 pixels high. Twelve picks, each of another item than the last:
// the box is clicked, its menu waited for and seen to stay open, and the
// item clicked.
inline Result comboPicks (Host& host, const char* hostName)
{
    Run run (host, hostName);

    if (! run.server.isOpen())
        return run.result;

    host.run (500);
    run.check (run.waitFor ("box", "1"), "as loaded the box shows alpha: " + run.saved ("box"));

    // Where the menu's rows will be, the form's colour while it is closed.
    int formX = 0, formY = 0;
    run.at (60, 76, formX, formY);
    const auto formColour = run.server.pixelAt (formX, formY);

    for (int pick = 0; pick < 12; ++pick)
    {
        const auto item = pick % 2 == 0 ? 3 : 2;
        int boxX = 0, boxY = 0, itemX = 0, itemY = 0;
        run.at (60, 22, boxX, boxY);
        run.at (60, 36 + 20 * (item - 1) + 10, itemX, itemY);

        // The last menu gone and the form drawn again where it was (a busy
        // machine takes its time), and a pause, as a hand makes one (a menu
        // opened again within a moment of the last choice may miss its
        // click in any host); then the menu shows once the item's place is
        // no longer the form's colour.
        for (int waited = 0; waited < 10000 && run.server.pixelAt (itemX, itemY) != formColour; waited += 50)
            host.run (50);

        host.run (800);

        run.server.click (boxX, boxY);
        auto shown = false;

        for (int waited = 0; waited < 10000 && ! shown; waited += 50)
        {
            host.run (50);
            shown = run.server.pixelAt (itemX, itemY) != formColour;
        }

        // A menu takes no release in its first quarter of a second; the
        // pointer goes onto the item, as a hand moves it. The menu stays
        // open meanwhile: one that closes by itself (its plug-in lost the
        // keys) takes no choice.
        host.run (300);
        run.server.moveTo (itemX, itemY);
        host.run (300);
        const auto stayed = shown && run.server.pixelAt (itemX, itemY) != formColour;

        // A click on the item, again while the menu stays open without a
        // choice (the framework's menus now and then miss a release, under a
        // window manager or on a busy machine, in any format).
        const auto expected = std::to_string (item);
        auto chosen = false;

        for (int click = 0; click < 3 && stayed && ! chosen; ++click)
        {
            run.server.click (itemX, itemY);

            for (int waited = 0; waited < 5000 && ! chosen; waited += 100)
            {
                host.run (100);
                chosen = Run::equals (run.saved ("box"), expected.c_str());

                if (! chosen && run.server.pixelAt (itemX, itemY) == formColour)
                    waited = std::max (waited, 4000);
            }
        }

        run.check (stayed, "pick " + std::to_string (pick + 1) + ": the menu " + (shown ? "stays open" : "did not show"));
        run.check (chosen, "pick " + std::to_string (pick + 1) + ": item " + expected + " chosen, the box holds " + run.saved ("box"));

        if (! chosen && run.server.pixelAt (itemX, itemY) != formColour)
        {
            run.server.pressKey (0xff1b);
            host.run (500);
        }
    }

    return run.result;
}
} // namespace RealInputSequences
