#pragma once
// The web hosts and the donation button the window links to. An empty value disables the action
// that needs it rather than sending the user to an invented address.

#include <string>

struct WebSettings {
    std::string twitterHost = "twitter.com";
    std::string makerHost;  // help page and home page
    std::string donationHost = "www.paypal.com";
    std::string donationButtonId;
};
