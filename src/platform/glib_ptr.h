/*
 * RAII owners for GLib and GObject resources. GObjectPtr holds one strong GObject reference, and
 * the unique_ptr aliases release plain GLib values with their matching free or unref function.
 * GErrorOut collects a GError out-parameter and frees it. SignalConnection disconnects a signal
 * handler unless the instance has already been finalised, which it learns through a GObject weak
 * pointer on its own field.
 */
#pragma once

#include <glib-object.h>
#include <memory>
#include <utility>

namespace quilmare {

// Owns one strong reference to a GObject. adopt() takes over a reference that
// the caller already owns (a constructor's result); retain() adds one for a
// borrowed pointer and sinks a floating reference.
template <typename T> class GObjectPtr {
  public:
    GObjectPtr() = default;
    GObjectPtr(std::nullptr_t) {}
    ~GObjectPtr() { reset(); }

    static GObjectPtr adopt(T* object) { return GObjectPtr(object); }
    // g_object_ref_sink turns a floating reference into an owned one, or adds a reference when the
    // object is not floating. Either way, the pointer ends up holding exactly one reference of its
    // own.
    static GObjectPtr retain(T* object) {
        if (object)
            g_object_ref_sink(object);
        return GObjectPtr(object);
    }

    GObjectPtr(const GObjectPtr& other) : m_object(other.m_object) {
        if (m_object)
            g_object_ref(m_object);
    }
    GObjectPtr(GObjectPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    // Copy-and-swap: the by-value parameter either took a new reference or stole the other's. Its
    // destructor drops the reference this pointer held before, which also covers self-assignment.
    GObjectPtr& operator=(GObjectPtr other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }

    void reset() {
        if (auto* object = std::exchange(m_object, nullptr))
            g_object_unref(object);
    }
    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    // The caller becomes the owner of the reference, so nothing is unreferenced here.
    T* release() { return std::exchange(m_object, nullptr); }

  private:
    explicit GObjectPtr(T* object) : m_object(object) {}
    T* m_object = nullptr;
};

struct GFreeDeleter {
    void operator()(void* p) const { g_free(p); }
};
struct GErrorDeleter {
    void operator()(GError* e) const { g_error_free(e); }
};
struct GBytesDeleter {
    void operator()(GBytes* b) const { g_bytes_unref(b); }
};
struct GUriDeleter {
    void operator()(GUri* u) const { g_uri_unref(u); }
};
struct GVariantDeleter {
    void operator()(GVariant* v) const { g_variant_unref(v); }
};

using GCharPtr = std::unique_ptr<char, GFreeDeleter>;
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;
using GBytesPtr = std::unique_ptr<GBytes, GBytesDeleter>;
using GUriPtr = std::unique_ptr<GUri, GUriDeleter>;
using GVariantPtr = std::unique_ptr<GVariant, GVariantDeleter>;

// Receives a GError out-parameter and owns what lands in it:
//   GErrorOut error; f(..., error.out()); if (error) ...
class GErrorOut {
  public:
    GError** out() { return &m_error; }
    ~GErrorOut() {
        if (m_error)
            g_error_free(m_error);
    }
    explicit operator bool() const { return m_error != nullptr; }
    const char* message() const { return m_error ? m_error->message : ""; }
    GError* get() const { return m_error; }

  private:
    GError* m_error = nullptr;
};

// A signal connection that is disconnected when it goes away, unless the
// instance was finalised first.
class SignalConnection {
  public:
    SignalConnection() = default;
    SignalConnection(gpointer instance, gulong id) : m_instance(instance), m_id(id) {
        // GObject sets m_instance to null when the instance is finalised, so disconnect() then
        // skips the handler of an object that no longer exists.
        g_object_add_weak_pointer(G_OBJECT(m_instance), &m_instance);
    }
    SignalConnection(SignalConnection&& other) noexcept { *this = std::move(other); }
    SignalConnection& operator=(SignalConnection&& other) noexcept {
        if (this != &other) {
            // Drops this connection's own handler first so that it is not left connected once the
            // other's is taken over.
            disconnect();
            m_id = std::exchange(other.m_id, 0);
            m_instance = other.m_instance;
            if (m_instance) {
                // The weak pointer is registered on the address of the other's field, so it must
                // be moved to this field. Otherwise finalisation would clear the other object's
                // variable, which may already be gone.
                g_object_remove_weak_pointer(G_OBJECT(m_instance), &other.m_instance);
                other.m_instance = nullptr;
                g_object_add_weak_pointer(G_OBJECT(m_instance), &m_instance);
            }
        }
        return *this;
    }
    SignalConnection(const SignalConnection&) = delete;
    SignalConnection& operator=(const SignalConnection&) = delete;
    ~SignalConnection() { disconnect(); }

    void disconnect() {
        if (m_instance) {
            // The weak pointer is removed before disconnecting, while m_instance is still known to
            // be alive.
            g_object_remove_weak_pointer(G_OBJECT(m_instance), &m_instance);
            if (m_id)
                g_signal_handler_disconnect(m_instance, m_id);
        }
        m_instance = nullptr;
        m_id = 0;
    }

  private:
    gpointer m_instance = nullptr;
    gulong m_id = 0;
};

} // namespace quilmare
