#pragma once
// Everything the integration-files unit offers, for callers that use several parts.
#include "host/integration/arquivos.h"
#include "host/integration/documentos.h"
#include "host/integration/funcao_class.h"
#include "host/integration/impressao_pdf.h"
#include "host/integration/pendentes.h"
#include "host/integration/recupera_curl.h"
#include "host/integration/texto.h"
