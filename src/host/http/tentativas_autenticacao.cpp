#include "host/http/tentativas_autenticacao.h"

namespace zandrino {

long long TentativasAutenticacao::SegundosBloqueado(const std::string& endereco, Relogio::time_point agora) {
  std::lock_guard lock(guarda_);
  auto it = enderecos_.find(endereco);
  if (it == enderecos_.end() || it->second.bloqueadoAte <= agora) return 0;
  auto restante = std::chrono::duration_cast<std::chrono::milliseconds>(it->second.bloqueadoAte - agora).count();
  return (restante + 999) / 1000;
}

bool TentativasAutenticacao::RegistrarFalha(const std::string& endereco, Relogio::time_point agora) {
  std::lock_guard lock(guarda_);
  auto it = enderecos_.find(endereco);
  if (it == enderecos_.end()) {
    if (enderecos_.size() >= regras_.capacidade) AbrirEspaco(agora);
    if (enderecos_.size() >= regras_.capacidade) return false;  // every slot is a blocked address
    it = enderecos_.emplace(endereco, Estado{}).first;
  }
  Estado& estado = it->second;
  if (estado.bloqueadoAte > agora) return false;
  if (estado.falhas == 0 || agora - estado.inicioJanela >= regras_.janela) {
    estado.falhas = 0;
    estado.inicioJanela = agora;
  }
  estado.ultimaFalha = agora;
  if (++estado.falhas < regras_.limite) return false;
  estado.falhas = 0;
  estado.bloqueadoAte = agora + regras_.bloqueio;
  return true;
}

size_t TentativasAutenticacao::Tamanho() {
  std::lock_guard lock(guarda_);
  return enderecos_.size();
}

void TentativasAutenticacao::AbrirEspaco(Relogio::time_point agora) {
  for (auto it = enderecos_.begin(); it != enderecos_.end();) {
    const Estado& e = it->second;
    const bool expirado = e.bloqueadoAte <= agora && agora - e.inicioJanela >= regras_.janela;
    it = expirado ? enderecos_.erase(it) : std::next(it);
  }
  if (enderecos_.size() < regras_.capacidade) return;
  auto maisAntigo = enderecos_.end();
  for (auto it = enderecos_.begin(); it != enderecos_.end(); ++it) {
    if (it->second.bloqueadoAte > agora) continue;
    if (maisAntigo == enderecos_.end() || it->second.ultimaFalha < maisAntigo->second.ultimaFalha) maisAntigo = it;
  }
  if (maisAntigo != enderecos_.end()) enderecos_.erase(maisAntigo);
}

}  // namespace zandrino
