// Compiled against zhost_json only: the settings are not among what it links,
// so this include must not be found.
#include "host/settings/settings.h"

int main() { return zandrino::CaminhoIni().empty() ? 1 : 0; }
