#pragma once
#include <string>

namespace zandrino {

// The two small windows that show the TEF manager's messages on the shop's
// screen while a card operation runs. The desktop window supplies them;
// without one the messages only reach the TEF log.
class IAvisoTEF {
 public:
  virtual ~IAvisoTEF() = default;
  // The message window ("Aviso"): shows the text, brought to the front.
  virtual void AtualizaMensagem(const std::string& mensagem) = 0;
  // The text the message window shows now.
  virtual std::string RetornaMensagem() const = 0;
  // The timed message window: closes itself after `tempoEsperaMs`.
  virtual void MensagemTemporizada(const std::string& mensagem, int tempoEsperaMs) = 0;
};

// No screen: keeps the last text so the highlight can restore it.
class AvisoTEFSemJanela : public IAvisoTEF {
 public:
  void AtualizaMensagem(const std::string& mensagem) override { texto_ = mensagem; }
  std::string RetornaMensagem() const override { return texto_; }
  void MensagemTemporizada(const std::string&, int) override {}

 private:
  std::string texto_;
};

}  // namespace zandrino
