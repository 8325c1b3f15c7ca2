/*
 * Hashes menus from the fields their equality compares, threading one seed through groups and
 * items so that order counts.
 */
#include "markdown/models/TextContextMenu.h"

namespace vontel::markdown {

namespace {

size_t hashOptional(const std::optional<QString>& text, size_t seed) {
    // The leading 1 or 0 feeds an absent text differently from a present but empty one, which
    // equality also tells apart.
    return text ? qHashMulti(seed, 1, *text) : qHashMulti(seed, 0);
}

}  // namespace

size_t qHash(const TextContextMenuItem& item, size_t seed) {
    seed = qHashMulti(seed, item.id, item.title);
    return hashOptional(item.subtitle, seed);
}

size_t qHash(const TextContextMenuGroup& group, size_t seed) {
    seed = hashOptional(group.title, seed);
    seed = qHashMulti(seed, group.displayInline, group.items.size());
    for (const TextContextMenuItem& item : group.items)
        seed = qHash(item, seed);
    return seed;
}

size_t qHash(const TextContextMenu& menu, size_t seed) {
    seed = qHashMulti(seed, menu.menuGroups.size());
    for (const TextContextMenuGroup& group : menu.menuGroups)
        seed = qHash(group, seed);
    return seed;
}

}  // namespace vontel::markdown
