#pragma once
// Preprocessor machinery behind ZANDRINO_CAMPOS (host/json/mapeador.h). Each
// listed field becomes one call of the visitor with a pointer to the member and
// the field's name as written, so the wire key follows from the declaration.

// ZD_PARA_CADA(Tipo, a, b, ...) applies ZD_CAMPO(Tipo, x) to every element.
// The rescans of ZD_EXPANDE (4^4) allow 256 fields per model; the largest one
// (the company record) has 120.
#define ZD_PARENTESES ()
#define ZD_EXPANDE(...) ZD_EXPANDE4(ZD_EXPANDE4(ZD_EXPANDE4(ZD_EXPANDE4(__VA_ARGS__))))
#define ZD_EXPANDE4(...) ZD_EXPANDE3(ZD_EXPANDE3(ZD_EXPANDE3(ZD_EXPANDE3(__VA_ARGS__))))
#define ZD_EXPANDE3(...) ZD_EXPANDE2(ZD_EXPANDE2(ZD_EXPANDE2(ZD_EXPANDE2(__VA_ARGS__))))
#define ZD_EXPANDE2(...) ZD_EXPANDE1(ZD_EXPANDE1(ZD_EXPANDE1(ZD_EXPANDE1(__VA_ARGS__))))
#define ZD_EXPANDE1(...) __VA_ARGS__
#define ZD_PARA_CADA(Tipo, ...) __VA_OPT__(ZD_EXPANDE(ZD_PARA_CADA_AUX(Tipo, __VA_ARGS__)))
#define ZD_PARA_CADA_AUX(Tipo, campo, ...) \
  ZD_CAMPO(Tipo, campo) __VA_OPT__(ZD_PARA_CADA_DE_NOVO ZD_PARENTESES(Tipo, __VA_ARGS__))
#define ZD_PARA_CADA_DE_NOVO() ZD_PARA_CADA_AUX

// An element is either a bare field name or a pair (field, "json name").
#define ZD_CONCATENA(a, b) ZD_CONCATENA_I(a, b)
#define ZD_CONCATENA_I(a, b) a##b
#define ZD_SEGUNDO(a, b, ...) b
#define ZD_VERIFICA(...) ZD_SEGUNDO(__VA_ARGS__, 0, )
#define ZD_SONDA_PAR(...) ~, 1
#define ZD_EH_PAR(x) ZD_VERIFICA(ZD_SONDA_PAR x)
#define ZD_CAMPO(Tipo, x) ZD_CONCATENA(ZD_CAMPO_, ZD_EH_PAR(x))(Tipo, x)
#define ZD_CAMPO_0(Tipo, campo) zv.template Campo<&Tipo::campo>(#campo, nullptr);
#define ZD_CAMPO_1(Tipo, par) ZD_CAMPO_NOMEADO(Tipo, ZD_DESEMBRULHA par)
#define ZD_DESEMBRULHA(...) __VA_ARGS__
#define ZD_CAMPO_NOMEADO(Tipo, ...) ZD_CAMPO_NOMEADO_I(Tipo, __VA_ARGS__)
#define ZD_CAMPO_NOMEADO_I(Tipo, campo, nome) zv.template Campo<&Tipo::campo>(#campo, nome);
