#pragma once

#include "host/origin/scheme_response.h"
#include "manifest/asset_provider.h"

#include <string>
#include <string_view>

namespace quilmare::host {

// The path inside the application origin that a request URI asks for: the URI
// without its query and fragment, the rest after "shell://localhost" (nothing
// for any other text), one trailing "/" dropped, percent-decoded with invalid
// UTF-8 replaced by U+FFFD, then "index.html" when empty, else with one leading
// "/" dropped.
std::string app_origin_request_path(std::string_view request_uri);

// Answers the requests of one web view for the application's own origin
// `shell://localhost` from the embedded assets. It keeps no state between
// requests and only reads its members, so one handler may answer several
// requests at once on any threads, provided the asset provider's `lookup` may
// be called concurrently. The method, headers and body of a request never
// change the answer, so only the URI is taken.
class AppOriginHandler {
  public:
    // `web_view_origin` is the origin text of the web view's start URL (see
    // web_view_origin()); `assets` must outlive the handler.
    AppOriginHandler(std::string web_view_origin, const manifest::AssetProvider& assets);

    // The answer to a request for `request_uri`: 200 with the asset and its
    // content type, or 500 "text/plain" with "asset not found: {path}" when not
    // even the index page can be produced. Both carry Access-Control-Allow-Origin
    // with the web view origin.
    SchemeResponse respond(std::string_view request_uri) const;

    const std::string& web_view_origin() const { return m_web_view_origin; }

  private:
    std::string m_web_view_origin;
    const manifest::AssetProvider* m_assets;
};

} // namespace quilmare::host
