#pragma once

#include <string>
#include <string_view>

namespace foundation {

// An address as a printed line may show it: its scheme, host and port, the names of the
// routes its path goes through (a segment that may be a value, such as the one-time token of
// "lirvane://maillink/<token>", is "…"), and of its query and fragment the names of the
// parameters only ("fbapp://authorize/#access_token=…&state=…"). A sign-in's answer or a mail
// link carries its token, verifier or code in those values, and whatever a program prints may
// end in another program's log (the browser that started it keeps its standard error), so no
// value is ever printed, whatever its name; neither is a user or password before the host.
// Control characters become "?", so that an address cannot forge a line of its own, and a
// very long host or path is cut.
std::string printableAddress(std::string_view address);

}  // namespace foundation
