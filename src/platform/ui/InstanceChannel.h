#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace ui {

// One running application per sandbox. The first start listens on a local socket named
// after its key (the sandbox's folder); a later start on the same sandbox hands its
// message — a URL it was asked to open — to the running one instead of starting a second
// application on the same files. Only processes of the same user are heard; a message is
// one text of at most kMaximumMessageBytes bytes without NUL characters.
class InstanceChannel {
  public:
    using Handler = std::function<void(const std::string& message)>;

    static constexpr std::size_t kMaximumMessageBytes = 8192;

    // Listens as the running instance of `key`; `handler` gets each message on the main
    // queue. Nothing (no channel) when another process already listens under the key, or
    // no socket can be made.
    static std::unique_ptr<InstanceChannel> listen(const std::string& key, Handler handler);
    // Hands `message` to the running instance of `key`: true once it has taken it; false
    // when none runs, it does not answer within a second, or the message is refused.
    static bool send(const std::string& key, const std::string& message);

    ~InstanceChannel();
    InstanceChannel(const InstanceChannel&) = delete;
    InstanceChannel& operator=(const InstanceChannel&) = delete;

  private:
    InstanceChannel(int socket, int wakeRead, int wakeWrite, Handler handler);
    void serve();
    void handleConnection(int connection);

    int socket_;
    int wakeRead_;
    int wakeWrite_;
    std::shared_ptr<Handler> handler_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace ui
