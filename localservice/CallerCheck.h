#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace localservice {

// Which requests a server of the service answers at all. A web page of another site whose
// name was pointed at this machine (DNS rebinding) sends its own name as the Host: only the
// names the server listens under are answered. A page of another site may also post to the
// server from the person's browser without reading the answer: a request that changes
// state and carries a browser's Origin must come from the server's own pages.
class CallerCheck {
  public:
    // `listenHost` is the address the server is bound to; `port` its port.
    CallerCheck(const std::string& listenHost, int port);

    // Why the request is refused; nullopt when it may go on. `headers` have lower-case
    // names.
    std::optional<std::string> refusal(const std::string& method,
                                       const std::map<std::string, std::string>& headers) const;

    // The Host values answered ("127.0.0.1:<port>", "localhost:<port>", …).
    const std::vector<std::string>& hosts() const { return hosts_; }

  private:
    std::vector<std::string> hosts_;
};

}  // namespace localservice
