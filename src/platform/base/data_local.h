#pragma once
#include <chrono>
#include <string>

namespace zandrino {

// The current local date and time in a strftime format ("%d/%m/%Y %H:%M:%S").
std::string AgoraFormatado(const char* formato);

// A moment as local date and time in a strftime format.
std::string FormatarDataHora(std::chrono::system_clock::time_point instante, const char* formato);

// The folder with a trailing "/" (empty stays empty).
std::string ComBarra(std::string pasta);

}  // namespace zandrino
