// Compiled against zhost_json only: its own header and those of what it links
// (the base library) are found.
#include "host/json/mapeador.h"
#include "platform/base/erro.h"

int main() { return 0; }
