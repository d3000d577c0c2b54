/*
 * Builds the contents of a combo box from lines, a list of texts, files or preset names, without
 * touching a box; fill then puts them into one. In a plain list an item's id is its position
 * counted from 1, and an empty text uses up its id without being shown. A list with sub-menu
 * headers numbers its items in one run instead.
 */
#include "ComboBoxItems.h"

#include <algorithm>

ComboBoxItems ComboBoxItems::fromLines (const juce::String& text)
{
    ComboBoxItems result;
    juce::StringArray lines;
    lines.addLines (text);

    // addLines drops nothing but the empty text after a final line break.
    for (int i = 0; i < lines.size(); ++i)
    {
        // "A", a blank line and "B" give A id 1 and B id 3. itemTexts skips the blank, so here an
        // id does not index it.
        if (lines[i].isEmpty())
            continue;

        result.items.push_back ({ i + 1, lines[i] });
        result.itemTexts.add (lines[i]);
    }

    return result;
}

ComboBoxItems ComboBoxItems::fromTexts (const juce::var& texts)
{
    ComboBoxItems result;

    if (! texts.isArray())
        return result;

    const auto& values = *texts.getArray();
    // One header anywhere turns the whole list into sub-menus.
    const auto hasHeaders = std::any_of (values.begin(), values.end(),
                                         [] (const juce::var& v) { return v.toString().contains ("subM:"); });

    if (! hasHeaders)
    {
        for (int i = 0; i < values.size(); ++i)
        {
            const auto text = values[i].toString();

            if (text.isNotEmpty())
                result.items.push_back ({ i + 1, text });

            // Empty texts are kept here, so itemTexts[id - 1] is the text of the item with that
            // id.
            result.itemTexts.add (text);
        }

        return result;
    }

    std::vector<SubMenu> groups;

    for (const auto& value : values)
    {
        const auto text = value.toString();

        // The first five characters are cut off: "subM:Drums" opens the group "Drums", which takes
        // the texts up to the next header.
        if (text.contains ("subM:"))
            groups.push_back ({ text.substring (5), {} });
        else if (! groups.empty())
            groups.back().items.push_back ({ 0, text });
        else if (text.isNotEmpty())
            result.droppedTexts.add (text);
    }

    // Ids run on across groups, as one box needs them unique: headers A (x, y) and B (z) give x 1,
    // y 2, z 3. Headers and empty groups use none.
    int id = 0;

    for (auto& group : groups)
    {
        if (group.items.empty())
            continue;

        for (auto& item : group.items)
            item.id = ++id;

        result.subMenus.push_back (std::move (group));
    }

    return result;
}

juce::StringArray ComboBoxItems::namesOf (const juce::Array<juce::File>& entries)
{
    juce::StringArray names;

    for (const auto& entry : entries)
        names.add (entry.getFileNameWithoutExtension());

    return names;
}

ComboBoxItems ComboBoxItems::fromFolder (const juce::Array<juce::File>& entries)
{
    // fromPresetNames leaves itemTexts empty, so the names are added here, including those not
    // shown.
    auto result = fromPresetNames (namesOf (entries));
    result.itemTexts = namesOf (entries);
    return result;
}

ComboBoxItems ComboBoxItems::fromPresetNames (const juce::StringArray& names)
{
    ComboBoxItems result;

    // A name the box cannot show (".wav" has none) keeps its id.
    for (int i = 0; i < names.size(); ++i)
        if (names[i].isNotEmpty())
            result.items.push_back ({ i + 1, names[i] });

    return result;
}

ComboBoxItems ComboBoxItems::zoomList()
{
    return fromPresetNames ({ "50%", "75%", "100%", "125%", "150%", "175%", "200%" });
}

void ComboBoxItems::fill (juce::ComboBox& box) const
{
    box.clear (juce::dontSendNotification);

    for (const auto& item : items)
        box.addItem (item.text, item.id);

    for (const auto& subMenu : subMenus)
    {
        juce::PopupMenu menu;

        for (const auto& item : subMenu.items)
            menu.addItem (item.id, item.text, true, false);

        box.getRootMenu()->addSubMenu (subMenu.name, menu);
    }
}

bool ComboBoxItems::operator== (const ComboBoxItems& other) const
{
    const auto sameItems = [] (const std::vector<Item>& a, const std::vector<Item>& b)
    {
        return std::equal (a.begin(), a.end(), b.begin(), b.end(),
                           [] (const Item& x, const Item& y) { return x.id == y.id && x.text == y.text; });
    };

    // droppedTexts is not compared: lists differing only there fill a box alike.
    return sameItems (items, other.items) && itemTexts == other.itemTexts
           && std::equal (subMenus.begin(), subMenus.end(), other.subMenus.begin(), other.subMenus.end(),
                          [&] (const SubMenu& x, const SubMenu& y)
                          { return x.name == y.name && sameItems (x.items, y.items); });
}
