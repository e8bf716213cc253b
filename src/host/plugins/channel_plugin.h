#pragma once

#include "host/channels/channel_data_queue.h"
#include "host/plugin.h"

#include <memory>
#include <string_view>

namespace quilmare::host {

// The `__SHELL_CHANNEL__` plugin: its one command `fetch` hands a page the
// payload parked for it under the data identifier in the `Shell-Channel-Id`
// header, and removes it from the queue. Every caller may use it (dispatch
// exempts its key from the access check), since the host itself makes pages
// call it to collect large channel messages.
class ChannelPlugin final : public Plugin {
  public:
    explicit ChannelPlugin(std::shared_ptr<ChannelDataQueue> queue);

    std::string_view name() const override;
    bool handle(Invocation& invocation) override;

  private:
    std::shared_ptr<ChannelDataQueue> m_queue;
};

} // namespace quilmare::host
