#pragma once

// GLib's headers use "signals" as a name, which Qt defines as a keyword: this header goes before Qt's.
#include <atspi/atspi.h>

#include "platform/Accessibility.h"
#include "platform/atspi/GObjectRef.h"

#include <chrono>
#include <initializer_list>
#include <optional>
#include <vector>

// Walks through other applications' accessibility trees over libatspi, each bounded in nodes and time:
// used where the accessibility object is (the accessibility reader's main thread).
namespace vontel::platform::atspitree {

using Deadline = std::chrono::steady_clock::time_point;

// Past this many nodes a tree is too large to walk one call at a time.
constexpr int kMaxWalkedNodes = 4000;

// Frees a GError the call reported and says whether there was one.
bool failed(GError*& error);

// An accessible, released with its scope.
using Ref = GObjectRef<AtspiAccessible>;

// Whether the element says it manages its descendants: it makes them as they are asked for (a
// spreadsheet's millions of cells, a long list's rows), and tells of the one that matters by events.
bool managesDescendants(AtspiAccessible* accessible);
// The children, as many as a node is worth asking for; none of an element that manages its
// descendants, which are never gone through one by one. Stops at the deadline: an application that
// stops answering costs a time-out per child.
std::vector<Ref> children(AtspiAccessible* accessible, Deadline deadline);
// None when the element has no parent or the call fails.
Ref parentOf(AtspiAccessible* accessible);
bool hasTextInterface(AtspiAccessible* accessible);

// GTK 4 (4.8) says "showing" of its windows only, not of what they hold: what is visible counts there,
// as GTK moves the focus out of what it stops showing.
bool showsOnlyItsWindows(AtspiAccessible* accessible);
// Whether accessible shows, by its state, or where its toolkit does not say so, by being visible.
bool showing(AtspiAccessible* accessible, bool byVisibility);

// The top-level window of an element, the ancestor just below the application (the element itself when
// it is one); none when the way up fails or the deadline passes.
Ref windowOf(AtspiAccessible* accessible, Deadline deadline);
// The window of an element that shows there; none when it does not. Qt says the current entry of a list
// is focused and showing while a panel around the list is hidden (Kate's document list), and sends focus
// events for it: every ancestor below the window must be visible too.
Ref shownWindowOf(AtspiAccessible* accessible);

// The windows where the focus of an application on the bus is: those it marks active, or, for the
// application of a known process that marks none active, all of its windows. With the window's process
// known, only that application counts: when it is not on the bus, the active window is not accessible,
// and another application's stale active state must not stand in. Never ownProcess's.
std::vector<Ref> windowsOfTheFocus(std::optional<qint64> processId, qint64 ownProcess, Deadline deadline);

// At most count elements below root, in the tree's order (an element before its descendants), that hold
// all the states and, when given, the role; nullopt when root's application does not answer such a
// question (Qt's), or would go through the many descendants of an element below root that manages them
// to answer it (a spreadsheet, busy for minutes): the tree has to be walked instead.
std::optional<std::vector<Ref>> matchesBelow(AtspiAccessible* root, std::initializer_list<AtspiStateType> states,
                                             std::optional<AtspiRole> role, int count);

// What the windows show of terminals, and of terminals and text the user can edit that say they hold
// the focus, as far as they are looked through by the deadline; nullopt when nothing was found and they
// were not looked through whole.
std::optional<WindowText> textShownIn(const std::vector<Ref>& windows, Deadline deadline);

} // namespace vontel::platform::atspitree
