// The host's answer to a request that waited for a worker as long as it may, or came while the
// host stops: the help desk is busy, nothing was done, try again. It has the shape of every refusal
// of the system: a page in the help desk's look for the browser (a frame shows it as any page), and
// for the pages' scripts the <error> document with "complete" false that they read every refusal
// from.
#pragma once

#include <string>
#include <string_view>

// Seconds the answer asks a client to wait before it tries again.
inline constexpr int kBusyRetrySeconds = 5;

// True when the request is a script's that reads its answer as XML: a form posted as XML
// ("POSTXML") or a page asked for its XML ("OutputXML"), as the extension tells them apart.
bool WantsXmlAnswer(std::string_view query);

// The whole HTTP answer (status 503 with Retry-After, the protective headers, closing the
// connection); retryLink offers the page again, which only a GET may be.
std::string BusyAnswer(bool xml, bool retryLink);
