#pragma once
#include <string>

// Opens a web link in the system browser. Only http and https links are
// opened; anything else (file:, javascript:, a bare command) is refused with a
// log line, since links can come from downloaded documents.
bool open_url(const std::string& url);

// Whether open_url would accept the link.
bool is_openable_url(const std::string& url);
