#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/glib_ptr.h"

typedef struct _SoupServer SoupServer;

namespace quilmare::testing {

// An HTTP server on 127.0.0.1 that answers from the calling thread's main
// context, standing in for the remote service in display tests.
class LoopbackServer {
  public:
    struct Request {
        std::string method;
        std::string path;
        std::map<std::string, std::string> headers;
        std::string body;
    };
    struct Response {
        int status = 200;
        std::string content_type = "text/html; charset=utf-8";
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
    };
    using Handler = std::function<Response(const Request&)>;

    // Listens on `port`, or on a free port when it is 0.
    explicit LoopbackServer(Handler handler, int port = 0);
    ~LoopbackServer();

    int port() const { return m_port; }
    std::string url(const std::string& path = "/") const;
    const std::vector<Request>& requests() const { return m_requests; }

  private:
    quilmare::GObjectPtr<SoupServer> m_server;
    Handler m_handler;
    int m_port = 0;
    std::vector<Request> m_requests;
};

} // namespace quilmare::testing
