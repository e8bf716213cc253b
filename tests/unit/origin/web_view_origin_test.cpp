#include "host/origin/web_view_origin.h"

#include <gtest/gtest.h>
#include <string>

using quilmare::host::web_view_origin;

struct OriginCase {
    std::string start_url;
    std::string origin;
    friend void PrintTo(const OriginCase& c, std::ostream* os) {
        *os << testing::PrintToString(c.start_url);
    }
};

class WebViewOrigin : public testing::TestWithParam<OriginCase> {};

TEST_P(WebViewOrigin, IsSchemeHostAndANonDefaultPort) {
    EXPECT_EQ(web_view_origin(GetParam().start_url), GetParam().origin);
}

INSTANTIATE_TEST_SUITE_P(
    Origin, WebViewOrigin,
    testing::Values(OriginCase{"https://app.quilmare.eu/", "https://app.quilmare.eu"},
                    OriginCase{"https://app.quilmare.eu", "https://app.quilmare.eu"},
                    OriginCase{"https://app.quilmare.eu/path/page?x=1#y",
                               "https://app.quilmare.eu"},
                    OriginCase{"HTTPS://App.Quilmare.EU/", "https://app.quilmare.eu"},
                    OriginCase{"https://user:secret@app.quilmare.eu/", "https://app.quilmare.eu"},
                    // The scheme's default port is left out, any other kept.
                    OriginCase{"https://app.quilmare.eu:443/", "https://app.quilmare.eu"},
                    OriginCase{"http://localhost:80/", "http://localhost"},
                    OriginCase{"https://app.quilmare.eu:8443/", "https://app.quilmare.eu:8443"},
                    OriginCase{"http://localhost:443/", "http://localhost:443"},
                    OriginCase{"http://[::1]:8080/", "http://[::1]:8080"},
                    OriginCase{"shell://localhost/index.html", "shell://localhost"},
                    OriginCase{"shell://localhost:9/", "shell://localhost:9"},
                    // Opaque origins.
                    OriginCase{"data:text/html,<p>hi</p>", "null"},
                    OriginCase{"about:blank", "null"},
                    OriginCase{"file:///home/user/page.html", "null"},
                    OriginCase{"index.html", "null"}, OriginCase{"", "null"}));
