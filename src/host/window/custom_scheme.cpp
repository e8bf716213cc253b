/*
 * Converts engine custom-scheme requests into SchemeRequest values, and SchemeResponse values back
 * into engine responses or errors. Reading checks the method and each header against HTTP syntax
 * and drains the body stream in chunks. Finishing hands the response body to the engine through
 * GBytes and a memory stream without copying it.
 */
#include "host/window/custom_scheme.h"

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include "platform/glib_ptr.h"

namespace quilmare::host {
namespace {

// The HTTP token alphabet: letters, digits and the listed symbols. An empty string is not a token.
bool is_token(std::string_view text) {
    if (text.empty())
        return false;
    for (unsigned char c : text) {
        bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                  std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
        if (!ok)
            return false;
    }
    return true;
}

// CR or LF would split a header line, and NUL would end the C string early. An empty value passes.
bool is_header_value(std::string_view text) {
    for (unsigned char c : text)
        if (c == '\r' || c == '\n' || c == '\0')
            return false;
    return true;
}

std::vector<std::uint8_t> read_to_end(GInputStream* stream) {
    std::vector<std::uint8_t> body;
    if (!stream)
        return body;
    constexpr std::size_t chunk = 64 * 1024;
    while (true) {
        std::size_t old_size = body.size();
        // Grows by one chunk, reads into it, then shrinks to what arrived. For a 100 KiB body, the
        // first read fills 64 KiB and the second gets 36 KiB, falling short and ending the loop. A
        // body of exactly 64 KiB ends on a second read that returns nothing.
        body.resize(old_size + chunk);
        gsize read = 0;
        GErrorOut error;
        gboolean ok = g_input_stream_read_all(stream, body.data() + old_size, chunk, &read, nullptr, error.out());
        body.resize(old_size + read);
        // A read error ends the body with what arrived before it.
        if (!ok || read < chunk)
            break;
    }
    return body;
}

} // namespace

Result<SchemeRequest> read_scheme_request(WebKitURISchemeRequest* request) {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    if (!uri)
        return make_error("Could not get uri.");
    SchemeRequest out;
    out.uri = uri;
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    out.method = method ? method : "GET";
    // Validity is accumulated rather than returned early, so every header and the body are still
    // read before an invalid request fails.
    bool valid = is_token(out.method);

    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
        SoupMessageHeadersIter iter;
        soup_message_headers_iter_init(&iter, headers);
        const char* name = nullptr;
        const char* value = nullptr;
        while (soup_message_headers_iter_next(&iter, &name, &value)) {
            valid = valid && is_token(name) && is_header_value(value);
            // Repeated header names stay as separate pairs, in the engine's order.
            out.headers.emplace_back(name, value);
        }
    }
    GObjectPtr<GInputStream> body = GObjectPtr<GInputStream>::adopt(webkit_uri_scheme_request_get_http_body(request));
    out.body = read_to_end(body.get());
    if (!valid)
        return make_error("Internal server error: could not create request.");
    return out;
}

void finish_scheme_request(WebKitURISchemeRequest* request, SchemeResponse&& response) {
    // The bytes own the body; the stream, and then the engine, own the bytes.
    auto* body = new std::vector<std::uint8_t>(std::move(response.body));
    // The GBytes points at the vector's own storage, so no byte is copied. The lambda deletes the
    // vector once the last GBytes reference is gone.
    GBytesPtr bytes(g_bytes_new_with_free_func(body->data(), body->size(),
                                               [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); },
                                               body));
    auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
    auto answer = GObjectPtr<WebKitURISchemeResponse>::adopt(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
    webkit_uri_scheme_response_set_status(answer.get(), static_cast<guint>(response.status), nullptr);
    // The Content-Type header is also appended with the rest below; this only sets the engine's
    // content type from it.
    if (auto type = response.header("Content-Type"))
        webkit_uri_scheme_response_set_content_type(answer.get(), std::string(*type).c_str());
    // The response takes ownership of the headers.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : response.headers)
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    webkit_uri_scheme_response_set_http_headers(answer.get(), headers);
    webkit_uri_scheme_request_finish_with_response(request, answer.get());
}

void fail_scheme_request(WebKitURISchemeRequest* request, const std::string& message) {
    // The fixed domain and code 0 carry no meaning of their own; only the message tells failures
    // apart.
    GErrorPtr error(g_error_new_literal(g_quark_from_static_string("quilmare-scheme"), 0, message.c_str()));
    webkit_uri_scheme_request_finish_error(request, error.get());
}

} // namespace quilmare::host
