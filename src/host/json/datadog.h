#pragma once
#include <string>

#include "host/json/mapeador.h"

namespace zandrino {

// One record of Datadog's log intake:
// {"ddsource","ddtags","hostname","message","status","stack"}.
struct TDataDog {
  std::string Fddsource;
  std::string Fddtags;
  std::string Fhostname;
  std::string Fmessage;
  std::string Fstatus;
  std::string Fstack;

  ZANDRINO_CAMPOS(TDataDog, Fddsource, Fddtags, Fhostname, Fmessage, Fstatus, Fstack)
};

}  // namespace zandrino
