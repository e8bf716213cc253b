#pragma once

#include "manifest/asset_provider.h"

typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;

namespace quilmare::host {

// Answers a `shell` request of a web view: the lookup and decoding run on
// GLib's worker pool, the answer is handed to the engine on the main thread.
// `assets` must live as long as the application.
void answer_app_origin_request(WebKitURISchemeRequest* request, const manifest::AssetProvider& assets);

} // namespace quilmare::host
