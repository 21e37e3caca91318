#!/usr/bin/env python3
"""Checks Zandrino's OpenAPI document, and optionally answers the service gave.

  validar_openapi.py DOCUMENTO [--respostas RESPOSTAS]

The document is checked against data/openapi/documento-3.1.schema.json (the
OpenAPI 3.1 objects Zandrino writes, from the published OpenAPI 3.1.0 text); every
Schema Object in it against JSON Schema 2020-12 (the meta-schema shipped with
python3-jsonschema); every "$ref" must resolve; operation ids are unique;
every operation has an "x-exemplo" whose status it documents, and an exact
example's text must fit the schema of that status.

RESPOSTAS is a JSON list of what the real service answered to each example:
{"verbo", "caminho", "status", "tipo", "corpo"}. Each must come back with
the example's status, a documented media type, a body that fits the
documented schema and, for an exact example, the very text documented.

Exit status 0 when all holds; otherwise 1, one line per problem.
Needs Debian's python3-jsonschema (4.10 or later).
"""
import json
import os
import sys

import jsonschema
from jsonschema import Draft202012Validator

RAIZ = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ESQUEMA_DOCUMENTO = os.path.join(RAIZ, "data", "openapi", "documento-3.1.schema.json")
VERBOS = ("get", "put", "post", "delete", "options", "head", "patch", "trace")

problemas = []


def problema(texto):
    problemas.append(texto)


def resolver(documento, ref):
    if not ref.startswith("#/"):
        raise KeyError(ref)
    no = documento
    for parte in ref[2:].split("/"):
        no = no[parte.replace("~1", "/").replace("~0", "~")]
    return no


def esquemas_de(operacao):
    """(onde, esquema) of every Schema Object of one operation."""
    for p in operacao.get("parameters", []):
        if "schema" in p:
            yield "parâmetro " + p.get("name", "?"), p["schema"]
    corpo = operacao.get("requestBody", {})
    for tipo, midia in corpo.get("content", {}).items():
        if "schema" in midia:
            yield "corpo " + tipo, midia["schema"]
    for status, resposta in operacao.get("responses", {}).items():
        for tipo, midia in resposta.get("content", {}).items():
            if "schema" in midia:
                yield "resposta %s %s" % (status, tipo), midia["schema"]


def refs(no, caminho=""):
    if isinstance(no, dict):
        for chave, valor in no.items():
            if chave == "$ref" and isinstance(valor, str):
                yield caminho, valor
            else:
                yield from refs(valor, caminho + "/" + chave)
    elif isinstance(no, list):
        for i, valor in enumerate(no):
            yield from refs(valor, caminho + "/" + str(i))


def erros_corpo(esquema, tipo, corpo):
    """Why `corpo` (text as received) does not fit `esquema`; [] when it does."""
    if tipo.startswith("application/json"):
        try:
            valor = json.loads(corpo)
        except ValueError as erro:
            return ["não é JSON: %s" % erro]
    else:
        valor = corpo
    erros = [e.message for e in Draft202012Validator(esquema).iter_errors(valor)]
    # A JSON text sent as text/plain: its contentSchema is only an annotation
    # for JSON Schema, but it is what the route promises.
    interno = esquema.get("contentSchema") if isinstance(esquema, dict) else None
    if not erros and interno is not None and isinstance(valor, str):
        try:
            lido = json.loads(valor)
        except ValueError as erro:
            return ["o texto não é o JSON prometido: %s" % erro]
        erros = [e.message for e in Draft202012Validator(interno).iter_errors(lido)]
    return erros


def midia(resposta, documento):
    if "$ref" in resposta:
        resposta = resolver(documento, resposta["$ref"])
    return resposta.get("content", {})


def conferir_documento(documento):
    with open(ESQUEMA_DOCUMENTO, encoding="utf-8") as f:
        esquema = json.load(f)
    Draft202012Validator.check_schema(esquema)
    for erro in Draft202012Validator(esquema).iter_errors(documento):
        problema("documento: %s em /%s" % (erro.message, "/".join(str(p) for p in erro.absolute_path)))
    for onde, ref in refs(documento):
        try:
            resolver(documento, ref)
        except (KeyError, TypeError, IndexError):
            problema("referência %s em %s não existe" % (ref, onde))
    ids = {}
    for caminho, item in documento.get("paths", {}).items():
        for verbo in VERBOS:
            if verbo not in item:
                continue
            op = item[verbo]
            nome = "%s %s" % (verbo.upper(), caminho)
            if op.get("operationId") in ids:
                problema("%s: operationId repetido de %s" % (nome, ids[op["operationId"]]))
            ids[op.get("operationId")] = nome
            for onde, sub in esquemas_de(op):
                try:
                    Draft202012Validator.check_schema(sub)
                except jsonschema.exceptions.SchemaError as erro:
                    problema("%s, %s: não é JSON Schema 2020-12: %s" % (nome, onde, erro.message))
            exemplo = op.get("x-exemplo")
            if not exemplo:
                problema("%s: sem exemplo" % nome)
                continue
            respostas = op.get("responses", {})
            chave = str(exemplo.get("status"))
            if chave not in respostas:
                problema("%s: o exemplo responde %s, que a rota não documenta" % (nome, chave))
                continue
            if exemplo.get("comparacao") == "exata":
                conteudos = midia(respostas[chave], documento)
                if conteudos and not any(not erros_corpo(m.get("schema", True), t, exemplo["resposta"])
                                         for t, m in conteudos.items()):
                    problema("%s: o texto do exemplo não cabe no esquema do status %s" % (nome, chave))


def conferir_respostas(documento, respostas):
    vistos = set()
    for r in respostas:
        nome = "%s %s" % (r["verbo"], r["caminho"])
        vistos.add((r["verbo"].lower(), r["caminho"]))
        op = documento["paths"].get(r["caminho"], {}).get(r["verbo"].lower())
        if op is None:
            problema("%s: respondida, mas não documentada" % nome)
            continue
        exemplo = op["x-exemplo"]
        if r["status"] != exemplo["status"]:
            problema("%s: status %s, o exemplo diz %s; corpo: %.300s" % (nome, r["status"], exemplo["status"], r["corpo"]))
        documentada = op["responses"].get(str(r["status"]))
        if documentada is None:
            problema("%s: status %s não documentado" % (nome, r["status"]))
            continue
        conteudos = midia(documentada, documento)
        tipo = r["tipo"].split(";")[0].strip()
        if not conteudos:
            continue
        if tipo not in conteudos:
            problema("%s: tipo %s não documentado para %s (%s)" % (nome, tipo, r["status"], ", ".join(conteudos)))
            continue
        erros = erros_corpo(conteudos[tipo].get("schema", True), tipo, r["corpo"])
        if erros:
            problema("%s: a resposta não cabe no esquema: %s; corpo: %.300s" % (nome, erros[0], r["corpo"]))
        if exemplo["comparacao"] == "exata" and r["corpo"] != exemplo["resposta"]:
            problema("%s: respondeu %r, o exemplo diz %r" % (nome, r["corpo"][:300], exemplo["resposta"]))
    for caminho, item in documento.get("paths", {}).items():
        for verbo in VERBOS:
            if verbo in item and (verbo, caminho) not in vistos:
                problema("%s %s: exemplo não repetido contra o serviço" % (verbo.upper(), caminho))


def main(argumentos):
    if not argumentos or argumentos[0].startswith("-"):
        print(__doc__, file=sys.stderr)
        return 2
    with open(argumentos[0], encoding="utf-8") as f:
        documento = json.load(f)
    conferir_documento(documento)
    if len(argumentos) == 3 and argumentos[1] == "--respostas":
        with open(argumentos[2], encoding="utf-8") as f:
            conferir_respostas(documento, json.load(f))
    elif len(argumentos) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    for p in problemas:
        print(p)
    if not problemas:
        n = sum(1 for item in documento.get("paths", {}).values() for v in VERBOS if v in item)
        print("OpenAPI %s: %d operações conferidas" % (documento.get("openapi"), n))
    return 1 if problemas else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
