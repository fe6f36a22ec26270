// Owning pointers for GLib-family objects.
#pragma once

#include <glib-object.h>

#include <memory>

namespace velmoria::shell::gtk {

// Deleters that let std::unique_ptr own GLib memory: each pointer gives up its one reference,
// block or error when it goes out of scope, whichever return path is taken.
struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object) g_object_unref(object);
  }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<char, GFree>;

struct GErrorFree {
  void operator()(GError* error) const {
    if (error) g_error_free(error);
  }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

}  // namespace velmoria::shell::gtk
