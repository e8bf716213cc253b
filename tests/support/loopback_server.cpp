/*
 * Runs a libsoup HTTP server on the IPv4 loopback address so tests can answer requests with canned
 * responses. The constructor registers one handler for every path, starts listening and stores the
 * port actually bound. Each incoming message is copied into a Request and appended to m_requests.
 * The Request is then passed to the user's handler, and the returned Response's status, headers,
 * content type and body are written back. url() builds addresses from that stored port.
 */
#include "support/loopback_server.h"

#include <libsoup/soup.h>
#include <memory>
#include <stdexcept>

#include "platform/glib_ptr.h"

namespace quilmare::testing {

LoopbackServer::LoopbackServer(Handler handler, int port) : m_handler(std::move(handler)) {
    m_server = quilmare::GObjectPtr<SoupServer>::adopt(soup_server_new(nullptr, nullptr));
    // A null path registers the handler for every path. The lambda captures nothing, so it
    // converts to the C callback type and reaches the object through the `this` passed as user
    // data.
    soup_server_add_handler(
        m_server.get(), nullptr,
        [](SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer data) {
            auto* self = static_cast<LoopbackServer*>(data);
            Request request;
            request.method = soup_server_message_get_method(message);
            request.path = path;
            SoupMessageHeadersIter iter;
            soup_message_headers_iter_init(&iter, soup_server_message_get_request_headers(message));
            const char *name, *value;
            // Repeated header names keep only their last value, because each one overwrites the
            // same map entry.
            while (soup_message_headers_iter_next(&iter, &name, &value))
                request.headers[name] = value;
            SoupMessageBody* body = soup_server_message_get_request_body(message);
            // The body buffer is checked as well as the body itself, since an empty request may
            // carry no data; request.body then stays empty.
            if (body && body->data)
                request.body.assign(body->data, static_cast<std::size_t>(body->length));
            // The request is recorded before the handler runs, so the handler already sees it in
            // requests().
            self->m_requests.push_back(request);
            Response response = self->m_handler(request);
            for (const auto& [n, v] : response.headers)
                soup_message_headers_append(soup_server_message_get_response_headers(message), n.c_str(),
                                            v.c_str());
            soup_server_message_set_status(message, static_cast<guint>(response.status), nullptr);
            // SOUP_MEMORY_COPY makes libsoup copy the body, because `response` is a local that
            // dies when the lambda returns.
            soup_server_message_set_response(message, response.content_type.c_str(), SOUP_MEMORY_COPY,
                                             response.body.data(), response.body.size());
        },
        this, nullptr);
    quilmare::GErrorOut error;
    auto loopback = quilmare::GObjectPtr<GInetAddress>::adopt(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
    auto address = quilmare::GObjectPtr<GSocketAddress>::adopt(
        g_inet_socket_address_new(loopback.get(), static_cast<guint16>(port)));
    // With port 0 the operating system picks a free port. A port that cannot be bound makes the
    // constructor throw with the GError text.
    if (!soup_server_listen(m_server.get(), address.get(), SoupServerListenOptions(0), error.out()))
        throw std::runtime_error(std::string("cannot listen on loopback: ") + error.message());
    std::unique_ptr<GSList, void (*)(GSList*)> uris(soup_server_get_uris(m_server.get()), [](GSList* list) {
        g_slist_free_full(list, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    });
    // The first listening URI carries the port really bound, which is how a request for port 0
    // learns the one assigned.
    m_port = g_uri_get_port(static_cast<GUri*>(uris->data));
}

LoopbackServer::~LoopbackServer() { soup_server_disconnect(m_server.get()); }

std::string LoopbackServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

} // namespace quilmare::testing
