# Refuses number conversions that follow the C locale. The settings window
# runs under the desktop's locale (Qt sets it), and under pt_BR std::stod,
# strtod, scanf/printf's %f and the stream manipulators read and write a
# decimal comma. Every number goes through platform/base/numeros instead.
#
#   cmake -DPASTA=<folder> -DPERMITIDOS=<paths relative to it> -P numeros_locale.cmake
#
# Prints one line per finding and fails when there is any.
cmake_minimum_required(VERSION 3.22)
if(NOT PASTA)
  message(FATAL_ERROR "PASTA não informada")
endif()
get_filename_component(PASTA "${PASTA}" ABSOLUTE)

# A line's code before a // comment: the regular expressions below are
# anchored on it, so a comment that names a forbidden call is not a finding.
set(_codigo "^([^/\"]|/[^/]|\"[^\"]*\")*")
set(_padroes
  # the C and C++ text-to-double conversions
  "${_codigo}[^A-Za-z0-9_](stod|stof|stold|atof|strtod|strtof|strtold)[ ]*\\("
  "^(stod|stof|stold|atof|strtod|strtof|strtold)[ ]*\\("
  # scanf and printf families with a floating conversion on the call's line
  "${_codigo}scanf[ ]*\\(.*%[-+ #0-9.*]*[lLhjzt]*[aAeEfFgG]"
  "${_codigo}printf[ ]*\\(.*%[-+ #0-9.*]*[lLhjzt]*[aAeEfFgG]"
  # a format with a precision ("%.2f") anywhere, for calls split over lines
  "\"[^\"]*%[-+ #0-9]*\\.[0-9*]+[lL]?[aAeEfFgG]"
  # streams set up to write doubles
  "${_codigo}(std::fixed|std::scientific|std::hexfloat|std::defaultfloat|setprecision)"
)

file(GLOB_RECURSE _arquivos RELATIVE ${PASTA} ${PASTA}/*.cpp ${PASTA}/*.cc ${PASTA}/*.h ${PASTA}/*.hpp)
list(SORT _arquivos)
set(_achados 0)
foreach(_arquivo ${_arquivos})
  if(_arquivo IN_LIST PERMITIDOS)
    continue()
  endif()
  set(_deste "")
  foreach(_padrao ${_padroes})
    file(STRINGS ${PASTA}/${_arquivo} _linhas REGEX "${_padrao}")
    list(APPEND _deste ${_linhas})
  endforeach()
  # A line that two rules catch is one finding.
  list(REMOVE_DUPLICATES _deste)
  foreach(_linha ${_deste})
    string(STRIP "${_linha}" _linha)
    message("${_arquivo}: ${_linha}")
    math(EXPR _achados "${_achados} + 1")
  endforeach()
endforeach()
if(_achados GREATER 0)
  message(FATAL_ERROR "${_achados} conversão(ões) de número dependente(s) do locale; use platform/base/numeros.h")
endif()
message("sem conversões dependentes do locale")
