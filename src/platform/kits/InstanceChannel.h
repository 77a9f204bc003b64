#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace kits {

// One running application per sandbox. The first start listens on a local socket named
// after its key (the sandbox's folder); a later start on the same sandbox hands its
// message — a URL it was asked to open — to the running one instead of starting a second
// application on the same files. The socket lives in a folder only the user may enter (a
// "lirvane" folder in $XDG_RUNTIME_DIR, else in the sandbox, else the user's folder under
// /tmp, foundation::TemporaryRuntimeFolder),
// and a lock file beside it says which process runs. Each side checks the other's user:
// the listener hears only processes of its own user, and the sender hands nothing to a
// socket held by another user. A message is one text of at most kMaximumMessageBytes bytes
// without NUL characters.
class InstanceChannel {
  public:
    using Handler = std::function<void(const std::string& message)>;

    static constexpr std::size_t kMaximumMessageBytes = 8192;

    enum class Delivery {
        Delivered,       // the running instance took the message
        NotRunning,      // nothing listens under the key
        Refused,         // the running instance refused it, or did not answer in time
        ForeignListener  // the socket or its folder belongs to another user: nothing sent
    };

    // Listens as the running instance of `key`; `handler` gets each message on the main
    // queue. Nothing (no channel) when another process already runs under the key, or
    // no private folder or socket can be made.
    static std::unique_ptr<InstanceChannel> listen(const std::string& key, Handler handler);
    // Hands `message` to the running instance of `key`: true once it has taken it.
    static bool send(const std::string& key, const std::string& message);
    // The same, telling why a message was not taken; the listener must run as
    // `expectedUser` (the effective user when negative). Without a message it only asks
    // who listens: Delivered when the user's own instance runs.
    static Delivery deliver(const std::string& key, const std::optional<std::string>& message,
                            long expectedUser = -1);
    // Where the socket of `key` is; empty when no private folder can be had.
    static std::string socketPath(const std::string& key);
    // Hands `url`, a browser's answer to a sign-in, to the program that started that sign-in
    // when it is another than `ownKey`'s (PendingSignIns names it by the answer's state):
    // that program's key once it has taken the answer, nullopt when the answer is this
    // program's to take (no other program waits on its state, or that program is gone, whose
    // registration is then forgotten). The launch's `startupID` goes with it (HandedAddress).
    static std::optional<std::string> handToSignInOwner(
        const std::string& url, const std::string& ownKey,
        const std::optional<std::string>& startupID = std::nullopt);

    ~InstanceChannel();
    InstanceChannel(const InstanceChannel&) = delete;
    InstanceChannel& operator=(const InstanceChannel&) = delete;

  private:
    InstanceChannel(int socket, int lock, std::string path, int wakeRead, int wakeWrite,
                    Handler handler);
    void serve();
    void handleConnection(int connection);

    int socket_;
    int lock_;
    std::string path_;
    int wakeRead_;
    int wakeWrite_;
    std::shared_ptr<Handler> handler_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace kits
