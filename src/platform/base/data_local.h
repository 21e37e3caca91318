#pragma once
#include <string>

namespace zandrino {

// The current local date and time in a strftime format ("%d/%m/%Y %H:%M:%S").
std::string AgoraFormatado(const char* formato);

// The folder with a trailing "/" (empty stays empty).
std::string ComBarra(std::string pasta);

}  // namespace zandrino
