#pragma once
// The addresses of the web pages the window opens: the listening status, help, home and
// donation pages. Each is null when a setting it needs is empty. All use https: plain http would
// send what the user listens to in the clear, and the sites only redirect it.

#include "display/webSettings.h"
#include "foundation/stringEngine.h"
#include "metadata/audioMetaData.h"

#include <string_view>

// "https://HOST/home/?status=Listening+to:+ARTIST+-+TITLE", artist and title escaped so that a
// plus sign in them stays a plus sign. Null without a title, an artist or a host.
NMBStringRef listeningStatusURL(const audioRecord& record, std::string_view twitterHost) noexcept;

NMBStringRef helpPageURL(const WebSettings& settings) noexcept;      // https://MAKER/en/en/en/tunewell.html
NMBStringRef homePageURL(const WebSettings& settings) noexcept;      // https://MAKER/
NMBStringRef donationPageURL(const WebSettings& settings) noexcept;  // needs host and button id
