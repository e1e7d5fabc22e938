// The product's web address: the one setting that the dialog's link panel opens and shows.
// Nothing but this address is ever handed to the shell.
#pragma once

#include <string>

inline constexpr const char* PRODUCT_WEB_ADDRESS = "https://www.zephirol.example";

// The address as the link shows it: without its scheme ("https://").
inline std::string WebAddressCaption(const std::string& address) {
    const std::string::size_type schemeEnd = address.find("://");
    return schemeEnd == std::string::npos ? address : address.substr(schemeEnd + 3);
}
