#pragma once

namespace zandrino {

// The program version: shown in the caption, checked against the web API,
// reported to it and tagged on every Datadog record.
inline constexpr const char* VersaoPrograma = "3.261.13.1";

}  // namespace zandrino
