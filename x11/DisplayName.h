// What an X display name says about where the server runs. Portable.
#pragma once

#include <string>

// Whether the name reaches the server through this machine's local socket (":0", ":1.0",
// "unix:0"): only such a server shares this program's memory. A name with a host, "localhost"
// too (ssh forwarding sets "localhost:10.0"), travels over the network.
bool IsLocalDisplayName(const std::string& name);
