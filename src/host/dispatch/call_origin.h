#pragma once

#include "manifest/app_manifest.h"
#include "platform/url.h"

#include <string>
#include <vector>

namespace quilmare::host {

// Where a call comes from: content the host serves itself, or a remote page.
struct CallOrigin {
    enum class Kind { Local, Remote };
    Kind kind = Kind::Local;
    // The caller's URL; kept for remote callers only, whose grants match it.
    Url url;

    bool is_local() const { return kind == Kind::Local; }
};

// The origin under which the host serves its own content.
Url host_origin_url();

// Tells the host's own content from remote pages.
class LocalOrigin {
  public:
    // `base_url` is the application's base URL; `app_schemes` are URI schemes
    // the program registers for itself, whose pages count as local.
    explicit LocalOrigin(Url base_url, std::vector<std::string> app_schemes = {});

    // The base URL is the front-end source when that is a URL, and the host's
    // own origin otherwise.
    static LocalOrigin for_front_end(const manifest::FrontEndSource& source);

    CallOrigin classify(Url url) const;
    const Url& base_url() const { return m_base_url; }

  private:
    Url m_base_url;
    std::vector<std::string> m_app_schemes;
};

} // namespace quilmare::host
