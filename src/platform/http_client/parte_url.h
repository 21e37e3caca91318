#pragma once
// One part of a URL parsed by libcurl (host, port, scheme...), shared by the
// network probes.
#include <curl/curl.h>

#include <string>

namespace zandrino {

struct LiberaUrl {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// The part, or empty when the URL has none.
inline std::string ParteUrl(CURLU* url, CURLUPart parte, unsigned bandeiras = 0) {
  char* valor = nullptr;
  if (curl_url_get(url, parte, &valor, bandeiras) != CURLUE_OK || !valor) return {};
  std::string texto = valor;
  curl_free(valor);
  return texto;
}

}  // namespace zandrino
