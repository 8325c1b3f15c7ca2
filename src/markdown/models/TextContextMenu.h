#pragma once

#include <QHashFunctions>
#include <QIcon>
#include <QList>
#include <QString>

#include <optional>

namespace vontel::markdown {

// A host's own entries for the context menu of rendered text. Images take no part in equality
// or hashing.
struct TextContextMenuItem {
    QString id;
    QString title;
    std::optional<QString> subtitle;
    QIcon image;

    bool operator==(const TextContextMenuItem& other) const {
        return id == other.id && title == other.title && subtitle == other.subtitle;
    }
};

struct TextContextMenuGroup {
    // The title of the submenu that holds the items; unused when they stand inline.
    std::optional<QString> title;
    QIcon image;
    bool displayInline = false;
    QList<TextContextMenuItem> items;

    bool operator==(const TextContextMenuGroup& other) const {
        return title == other.title && displayInline == other.displayInline && items == other.items;
    }
};

struct TextContextMenu {
    QList<TextContextMenuGroup> menuGroups;

    bool operator==(const TextContextMenu& other) const { return menuGroups == other.menuGroups; }
};

size_t qHash(const TextContextMenuItem& item, size_t seed = 0);
size_t qHash(const TextContextMenuGroup& group, size_t seed = 0);
size_t qHash(const TextContextMenu& menu, size_t seed = 0);

}  // namespace vontel::markdown
