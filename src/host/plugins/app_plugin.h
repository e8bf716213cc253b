#pragma once

#include "host/plugin.h"
#include "manifest/app_manifest.h"

#include <string>
#include <string_view>

namespace quilmare::host {

// The `app` plugin: what a page may ask about the program itself.
class AppPlugin final : public Plugin {
  public:
    AppPlugin(const manifest::PackageDetails& package, std::string identifier);

    std::string_view name() const override { return "app"; }
    bool handle(Invocation& invocation) override;

  private:
    std::string m_name;
    std::string m_version;
    std::string m_identifier;
};

} // namespace quilmare::host
