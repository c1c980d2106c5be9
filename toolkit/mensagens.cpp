#include "toolkit/mensagens.h"

#include "support/qtext.h"
#include "support/text1252.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <utility>

namespace vorlap {

namespace {
MessageSink& sinkSlot() {
    static MessageSink sink;
    return sink;
}

int deliver(Mensagem message) {
    if (sinkSlot()) return sinkSlot()(message);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return 0;
    QMessageBox box;
    box.setWindowTitle(toQString(message.titulo));
    box.setText(toQString(message.texto));
    switch (message.tipo) {
    case Mensagem::Tipo::Informacao: box.setIcon(QMessageBox::Information); break;
    case Mensagem::Tipo::Alerta: box.setIcon(QMessageBox::Warning); break;
    case Mensagem::Tipo::Erro: box.setIcon(QMessageBox::Critical); break;
    default: box.setIcon(QMessageBox::Question); break;
    }
    std::vector<QPushButton*> buttons;
    for (const auto& caption : message.botoes)
        buttons.push_back(box.addButton(toQString(caption), QMessageBox::AcceptRole));
    if (buttons.empty()) box.addButton(QMessageBox::Ok);
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i]) return static_cast<int>(i) + 1;
    return 0;
}
} // namespace

MessageSink installMessageSink(MessageSink sink) {
    return std::exchange(sinkSlot(), std::move(sink));
}

void INFORMACAO(const std::string& message, int) {
    deliver({Mensagem::Tipo::Informacao, "Informacao", "Informação"_w, message, {}});
}

void ALERTA(const std::string& message) {
    deliver({Mensagem::Tipo::Alerta, "Alerta", "Alerta", message, {}});
}

void ERRO(const std::string& message) {
    deliver({Mensagem::Tipo::Erro, "Erro", "Erro", message, {}});
}

bool LCONFIRMACAO(const std::string& message, int) {
    return deliver({Mensagem::Tipo::Confirmacao, "Confirmacao", "Confirmação"_w, message,
                    {"Sim", "Não"_w}}) == 1;
}

int NPERGMODAL(const std::string& id, const std::string& title, const std::string& message,
               const std::vector<std::string>& captions, const std::vector<std::string>&, int) {
    return deliver({Mensagem::Tipo::Pergunta, id.empty() ? "Pergunta" : id,
                    title.empty() ? "Pergunta" : title, message, captions});
}

JANELA* SWJANAGUARDE(JANELA*, const std::string& text, int, CONTROLE** label, CONTROLE** icon) {
    if (label) *label = nullptr;
    if (icon) *icon = nullptr;
    if (sinkSlot()) sinkSlot()({Mensagem::Tipo::Aguarde, {}, {}, text, {}});
    return nullptr;
}

} // namespace vorlap
