#pragma once

#include <glib-object.h>

#include <memory>

namespace vontel::platform {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

// A reference to a GObject (an accessible, one of its interfaces, a state set), released with its scope.
// Made from a reference the caller owns, as libatspi hands them out.
template <typename T>
using GObjectRef = std::unique_ptr<T, GObjectUnref>;

// Another reference to an object someone else holds.
template <typename T>
GObjectRef<T> addRef(T* object) {
    return GObjectRef<T>(static_cast<T*>(g_object_ref(object)));
}

} // namespace vontel::platform
