#include "shell/menus.h"

#include "data/basevorlane.h"
#include "shell/entradas.h"
#include "shell/janelaprincipal.h"
#include "shell/servicos.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "toolkit/janela.h"
#include "toolkit/menu.h"
#include "toolkit/tabconfig.h"

#include <QWidget>
#include <algorithm>
#include <memory>

namespace vorlap {

namespace {

std::vector<int>& liberadas() {
    static std::vector<int> codes;
    return codes;
}

std::unique_ptr<MENU>& popupImpressao() {
    static std::unique_ptr<MENU> menu;
    return menu;
}

void sair() {
    if (OJANPRI) OJANPRI->lFim();
}

// An item that releases its code.
void item(MENU* menu, int code, const std::string& caption, Acao action,
          const std::string& hint = {}) {
    menu->NovoItem(caption, std::move(action), hint);
    LIBERAATV(code);
}

} // namespace

void LIBERAATV() {
    liberadas().clear();
}

void LIBERAATV(int code, bool condition) {
    if (condition && !LATVLIBERADA(code)) liberadas().push_back(code);
}

bool LATVLIBERADA(int code) {
    return std::find(liberadas().begin(), liberadas().end(), code) != liberadas().end();
}

const std::vector<int>& atividadesLiberadas() {
    return liberadas();
}

void MENUPRINCIPAL() {
    const std::string title = UINFOAPP(1);
    LIBERAATV();
    auto bar = std::make_unique<BARRAMENU>();
    Entradas& e = entradas();

    MENU* arquivo = bar->NovoMenu("Arquivo");
    item(arquivo, 600, "Novo", [&e] { aciona(600, e.SELDIR, true); },
         "Inicia sessão com nova avaliação em branco"_w);
    item(arquivo, 610, "Abrir", [&e] { aciona(610, e.SELDIR, false); },
         "Inicia sessão com avaliação já existente selecionada"_w);
    arquivo->Separador();
    item(
        arquivo, 1000, "Restaurar cópia de segurança"_w,
        [&e] { aciona(1000, e.LEDISCO, 1000, NCARGOSIS, NEXSIS); },
        "Restaura o Banco de Dados do arquivo de cópia de segurança, instalando ou substituindo "
        "avaliação"_w);
    arquivo->Separador();
    item(
        arquivo, 400, "Configurar impressora", [&e] { aciona(400, e.LCONFIGIMP, OJANPRI); },
        "Permite escolher e configurar a impressora que será usada para imprimir formulários"_w);
    arquivo->Separador();
    item(arquivo, 100, "Sair", sair, "Fecha o " + title);

    MENU* opcoes = bar->NovoMenu("Opções"_w);
    item(opcoes, 500, "Ambiente de trabalho", [&e] { aciona(500, e.AMBIENTETRAB); });

    if (LDEBUG()) {
        MENU* zapro = bar->NovoMenu("Zapro!");
        zapro->NovoItem("Gerador de tabela DBF a partir de arquivo texto",
                        [&e] { aciona(0, e.GERADORTABELA); });
        zapro->NovoItem("Compactador e descompactador de arquivos", [&e] { aciona(0, e.CIPUTIL); });
    }

    MENU* ajuda = bar->NovoMenu("Ajuda");
    item(ajuda, 1700, "Tópicos de ajuda"_w, [&e] { aciona(1700, e.VORAJUDA); });
    ajuda->Separador();
    item(ajuda, 200, "Sobre o " + title, [&e] { aciona(200, e.SOBRE); });

    BARRAMENU::Instala(std::move(bar), OJANPRI);

    // The print pop-up: its items come with an open evaluation; until then it is empty.
    popupImpressao() = std::make_unique<MENU>();
}

void MENUIMPRESSAO() {
    MENU* menu = popupImpressao().get();
    if (!menu || !OJANPRI || !OJANPRI->oC3 || menu->nItens() == 0) return;
    const QPoint at = OJANPRI->oC3->mapToGlobal(QPoint(0, 0));
    menu->Popup(at.x() + 4, at.y() + 82);
}

MENU* menuImpressao() {
    return popupImpressao().get();
}

} // namespace vorlap
