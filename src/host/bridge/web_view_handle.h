#pragma once

#include <string>

namespace quilmare::host {

// A web view as the display-free host sees it. The engine glue implements it
// over a real web view; a handle may outlive its web view, which then ignores
// scripts and reports what it last knew.
class WebViewHandle {
  public:
    virtual ~WebViewHandle() = default;

    virtual std::string label() const = 0;
    // The label of the window that holds the web view.
    virtual std::string window_label() const = 0;
    // The URI of the document shown now, empty when there is none.
    virtual std::string current_uri() const = 0;
    // Runs a script in the top frame; its result is ignored. Called on the main
    // thread only.
    virtual void evaluate_script(std::string script) = 0;
};

} // namespace quilmare::host
