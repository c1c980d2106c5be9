/*
 * Builds the main menu bar and keeps the list of released activity codes that decides which items
 * are enabled. MENUPRINCIPAL empties that list and the roadmap numbering, then adds the fixed
 * menus through item, which releases each code. It then adds the print forms and one roadmap per
 * role from MENUCARGO, and installs the bar. Print items take their enabled state from
 * LATVLIBERADA at the moment the submenu is built, so their codes must be released first. The
 * print pop-up is rebuilt after the bar from the same catalogue, and the REX and RA comments can
 * be written out as text files.
 */
#include "shell/menus.h"

#include "data/base/parmsistema.h"
#include "data/criterios/terminologia.h"
#include "data/tabelas/basevorlane.h"
#include "platform/table/workarea.h"
#include "shell/entradas.h"
#include "shell/janelaprincipal.h"
#include "shell/menucargo.h"
#include "shell/servicos.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/janela.h"
#include "toolkit/menu.h"
#include "toolkit/tabconfig.h"

#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

namespace vorlap {

namespace {

// Trims spaces only, not tabs or line breaks; an all-space string gives an empty one.
std::string semEspacos(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ')
        ++b;
    while (e > b && text[e - 1] == ' ')
        --e;
    return std::string(text.substr(b, e - b));
}

// Released codes in release order, without duplicates, searched linearly by LATVLIBERADA.
std::vector<int>& liberadas() {
    static std::vector<int> codes;
    return codes;
}

// Print pop-up, replaced at each MENUPRINCIPAL and shown by MENUIMPRESSAO.
std::unique_ptr<MENU>& popupImpressao() {
    static std::unique_ptr<MENU> menu;
    return menu;
}

// Does nothing when there is no main window.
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
    // Duplicates are skipped, so a code released by several role menus is stored once; a false
    // condition leaves the list untouched and never withdraws a code.
    if (condition && !LATVLIBERADA(code)) liberadas().push_back(code);
}

bool LATVLIBERADA(int code) {
    return std::find(liberadas().begin(), liberadas().end(), code) != liberadas().end();
}

const std::vector<int>& atividadesLiberadas() {
    return liberadas();
}

namespace {

// One print catalogue entry; code 0 marks a separator. present decides whether the form is listed,
// release whether its code is released: 3110 is always listed but released only for role 2 or with
// lRLfazAEX, so otherwise it shows disabled.
struct ItemImpressao {
    int code;
    std::string form;
    std::string title;
    bool present;
    bool release;
};

std::vector<ItemImpressao> itensImpressao() {
    std::vector<ItemImpressao> items;
    // Without a loaded base and parameters the catalogue is empty, separators included.
    if (!OBASESIS || !OPARMSIS) return items;
    const PARMSISTEMA& p = *OPARMSIS;
    const bool plan2 = OBASESIS->oCrit && OBASESIS->oCrit->lUsaPlano(2);
    // NTIPOAPP(nullopt) equal to 2 adds the factor form 5Fat.
    const bool edition2 = NTIPOAPP(std::nullopt) == 2;
    auto add = [&items](int code, std::string form, std::string title, bool present = true,
                        std::optional<bool> release = std::nullopt) {
        items.push_back(
            {code, std::move(form), std::move(title), present, release.value_or(present)});
    };
    // Separators are always present and never released.
    auto sep = [&items] { items.push_back({0, {}, {}, true, false}); };
    add(2700, "1", "Comentários Individuais"_w);
    add(2710, "1A", "Comparação de avaliações individuais"_w);
    add(2720, "1B", "Comentários Individuais Agregados"_w);
    add(2730, "2", "Quadro-Resumo da Pontuação Individual"_w);
    add(2740, "2F", "Quadro-Resumo de Percentuais Individuais de Alinhamento"_w, plan2);
    add(2750, "3", "Quadro-Resumo de Percentuais Médios para comparação e ajuste"_w);
    add(2770, "3M", "Quadro-Resumo de Percentuais Médios para preparo do Consenso"_w);
    add(2840, "5M", "Quadro-Resumo da Pontuação Média"_w);
    sep();
    add(2760, "3C", "Quadro-Resumo de Percentuais de Consenso"_w);
    add(2780, "3R", "Quadro-Resumo de Percentuais Médios e de Consenso - ranking"_w);
    add(2800, "4C", "Relato da Discussão de Consenso (inclui Introdução Geral)"_w);
    add(2830, "5C", "Quadro-Resumo da Pontuação de Consenso"_w);
    sep();
    add(2790, "3V", "Quadro-Resumo de Percentuais de Consenso Pós-Visita"_w);
    add(2810, "4V", "Relato da Discussão de Consenso Pós-Visita"_w);
    add(2850, "5V", "Quadro-Resumo da Pontuação de Consenso Pós-Visita"_w);
    add(2930, "9", "Ficha de Ponto de Verificação"_w);
    add(2940, "9R", "Resumo de Pontos de Verificação"_w);
    add(2950, "9T", "Quadro-Resumo das Sinalizações dos Pontos de Verificação"_w);
    sep();
    add(2860, "5F", "Quadro-Resumo de Percentuais de Alinhamento"_w, plan2);
    add(2861, "5Fat", "Quadro-Resumo de Fatores de Pontuação por "_w + CTRADUZTOKEN("item"),
        edition2);
    add(2890, "6", "Comentários do "_w + p.cIniRA);
    add(2910, "7", "Conclusões por "_w + CTRADUZTOKEN("criterio"), p.lConCrit);
    add(2920, "8", "Conclusão Geral"_w);
    add(2960, "16", "Comentários Individuais vs. do "_w + p.cIniRA);
    sep();
    add(3020, "", "Pontuações da Candidata"_w);
    sep();
    add(3100, "A" + p.cIniRG, "Avaliação de Apresentação do "_w + p.cIniRG);
    add(3110, "AEX", "Avaliação de Desempenho de "_w + p.cNomeEX, true,
        NCARGOSIS == 2 || p.lRLfazAEX);
    add(3120, "ASR", "Avaliação de Desempenho de "_w + p.cNomeEXSR, true, NCARGOSIS != 2);
    add(3130, "AP", "Avaliação do Processo"_w);
    return items;
}

} // namespace

void ITENSMENUIMP(MENU* menu) {
    Entradas& e = entradas();
    for (const ItemImpressao& it : itensImpressao()) {
        // Separators are added regardless of which forms around them are present.
        if (it.code == 0) {
            menu->Separador();
            continue;
        }
        if (!it.present) continue;
        // The caption is the form name, a tab and the title, e.g. "Formulário 1A\tComparação de
        // avaliações individuais"; 3020 has no form number and is captioned "Gráfico".
        const std::string caption =
            (it.code == 3020 ? std::string("Gráfico"_w) : "Formulário "_w + it.form) + "\t" +
            it.title;
        const int code = it.code;
        // Enabled only when the code was released before this call; the action runs FORMULARIO
        // with the code.
        menu->NovoItem(
            caption, [&e, code] { aciona(code, e.FORMULARIO, code); }, {}, LATVLIBERADA(code));
    }
}

void MENUPRINCIPAL() {
    const std::string title = UINFOAPP(1);
    // Every item tied to an evaluation needs a data folder plus both global objects; without them
    // only the items outside the open checks remain.
    const bool open = !CDIRDADOS.empty() && OBASESIS && OPARMSIS;
    lConfig("MenuOffLine", true);
    // Both the numbering and the released codes start empty, so nothing from an earlier build
    // stays enabled.
    reiniciaMenuCargo();
    LIBERAATV();
    auto bar = std::make_unique<BARRAMENU>();
    Entradas& e = entradas();

    MENU* arquivo = bar->NovoMenu("Arquivo");
    item(
        arquivo, 600, "Novo", [&e] { aciona(600, e.SELDIR, true); },
        "Inicia sessão com nova avaliação em branco"_w);
    item(
        arquivo, 610, "Abrir", [&e] { aciona(610, e.SELDIR, false); },
        "Inicia sessão com avaliação já existente selecionada"_w);
    if (open) {
        // Fechar falls back to funcaoIndisponivel(620) when the LFECHADIR entry is unset.
        item(
            arquivo, 620, "Fechar",
            [&e] {
                if (e.LFECHADIR)
                    e.LFECHADIR(true);
                else
                    funcaoIndisponivel(620);
            },
            "Fecha a avaliação em uso"_w);
        arquivo->Separador();
        item(
            arquivo, 630, "Excluir", [&e] { aciona(630, e.EXCLUIDIR); },
            "Exclui definitivamente a avaliação em uso"_w);
    }
    arquivo->Separador();
    if (open)
        item(
            arquivo, 700, "Gravar cópia de segurança"_w,
            [&e] { aciona(700, e.GRAVADISCO, 700, NCARGOSIS); },
            "Gera arquivo com cópia de segurança do Banco de Dados da avaliação em uso"_w);
    item(
        arquivo, 1000, "Restaurar cópia de segurança"_w,
        [&e] { aciona(1000, e.LEDISCO, 1000, NCARGOSIS, NEXSIS, nullptr); },
        "Restaura o Banco de Dados do arquivo de cópia de segurança, instalando ou substituindo "
        "avaliação"_w);
    if (open) {
        arquivo->Separador();
        item(
            arquivo, 640, "Verificar integridade", [&e] { aciona(640, e.INTEGRIDADE, true); },
            "Verifica integridade do Banco de Dados da avaliação em uso"_w);
    }
    arquivo->Separador();
    item(
        arquivo, 400, "Configurar impressora", [&e] { aciona(400, e.LCONFIGIMP, OJANPRI); },
        "Permite escolher e configurar a impressora que será usada para imprimir formulários"_w);
    if (open) {
        // Print codes are released before ITENSMENUIMP reads them; 300 is released after, and it
        // decides whether the pop-up built at the end gets items.
        for (const ItemImpressao& it : itensImpressao())
            if (it.code != 0) LIBERAATV(it.code, it.release);
        ITENSMENUIMP(arquivo->NovoSubmenu("Imprimir..."));
        LIBERAATV(300);
    }
    arquivo->Separador();
    item(arquivo, 100, "Sair", sair, "Fecha o " + title);

    if (open) {
        // With debugging, the transcript is first emptied, then each role's caption is written
        // after a blank line and followed by the steps numera writes.
        if (LDEBUG()) MENUPRITXT();
        // One menu per role in anCargos, each built by MENUCARGO, which resets the numbering
        // itself; only NCARGOSIS's menu is enabled.
        for (int role : OPARMSIS->anCargos) {
            const std::string caption = CNOMECARGO(role) + " (" + CINICARGO(role) + ")";
            if (LDEBUG()) MENUPRITXT("\r\n" + caption);
            MENUCARGO(bar->NovoMenu(caption), role);
        }
    }

    MENU* opcoes = bar->NovoMenu("Opções"_w);
    item(opcoes, 500, "Ambiente de trabalho", [&e] { aciona(500, e.AMBIENTETRAB); });
    if (open) {
        opcoes->Separador();
        item(opcoes, 1100, "Manutenção do cadastro de "_w + CTRADUZTOKEN("Examinadores"),
             [&e] { aciona(1100, e.CADEX); });
        item(opcoes, 1200, "Atualização de tempo de trabalho offline"_w,
             [&e] { aciona(1200, e.LATZOFFLINE, false); });
        item(opcoes, 1300, "Totais gerais", [&e] { aciona(1300, e.TOTAIS); });

        MENU* ferramentas = bar->NovoMenu("Ferramentas");
        item(ferramentas, 1400, "Verificação ortográfica"_w, [&e] { aciona(1400, e.LORTOGRAFIA); });
        ferramentas->Separador();
        item(ferramentas, 1500, "Exportação de "_w + OPARMSIS->cIniREX + " para texto",
             [&e] { aciona(1500, e.REXTEXTO); });
        item(ferramentas, 1510, "Exportação de "_w + OPARMSIS->cIniRA + " para texto",
             [&e] { aciona(1510, e.RATEXTO); });
    }

    if (LDEBUG()) {
        MENU* zapro = bar->NovoMenu("Zapro!");
        // Debug items are added with NovoItem directly, so they release no code.
        zapro->NovoItem("Gerador de tabela DBF a partir de arquivo texto",
                        [&e] { aciona(0, e.GERADORTABELA); });
        zapro->NovoItem("Compactador e descompactador de arquivos", [&e] { aciona(0, e.CIPUTIL); });
        if (open) {
            zapro->Separador();
            zapro->NovoItem("Exportação de comentários REX para texto"_w, [] { GERAREXTXT(); });
            zapro->NovoItem("Exportação de comentários RA para texto"_w, [] { GERARATXT(); });
        }
    }

    MENU* ajuda = bar->NovoMenu("Ajuda");
    item(ajuda, 1700, "Tópicos de ajuda"_w, [&e] { aciona(1700, e.VORAJUDA); });
    if (open) {
        ajuda->Separador();
        // The help caption ends with an empty name when no criteria set is loaded.
        const std::string set = OBASESIS->oCrit ? OBASESIS->oCrit->cNomeConjCrit() : std::string();
        item(ajuda, 1800, "Ajuda - " + set, [&e] { aciona(1800, e.AJUDACRITERIOS); });
    }
    ajuda->Separador();
    item(ajuda, 200, "Sobre o " + title, [&e] { aciona(200, e.SOBRE); });

    // Ownership of the bar passes to BARRAMENU::Instala.
    BARRAMENU::Instala(std::move(bar), OJANPRI);

    // The print pop-up: its items while 300 is released; otherwise it is empty.
    popupImpressao() = std::make_unique<MENU>();
    if (LATVLIBERADA(300)) ITENSMENUIMP(popupImpressao().get());
}

std::string CENTRADACOMTXT(const std::string& code, int pfom, bool vv, const std::string& text,
                           const std::string& tpv) {
    // Line layout: trimmed code, CPFOMPARAC(pfom), "VV " when vv, the text, then "(label: tpv)"
    // when tpv has non-space content, and finally a blank line. With code " 1.1 ", vv false, text
    // "abc" and a blank tpv it gives "1.1 " + CPFOMPARAC(pfom) + " abc\r\n\r\n".
    std::string line = semEspacos(code) + " " + CPFOMPARAC(pfom) + " ";
    if (vv) line += "VV ";
    line += text;
    if (!semEspacos(tpv).empty())
        line += "(" + (OPARMSIS ? OPARMSIS->cIniNPV : std::string()) + ": " + tpv + ")";
    return line + "\r\n\r\n";
}

namespace {

// The comments of a table into a text file of the current folder, in one of the table's
// display orders; nothing happens when the table is absent or the file cannot be created.
void exportaComentarios(SHAREDDBF* table, const char* file, int order, int onlyExaminer) {
    if (!table) return;
    std::FILE* f = std::fopen(file, "wb");
    if (!f) return;
    // The selected work area is saved so it can be restored once the table's own area is closed.
    const int previous = table::selectedArea();
    // nAbre answers an area number; zero or less means the table did not open, and the file is
    // left empty.
    const int areaNo = table->nAbre();
    table::WorkArea* a = areaNo > 0 ? table::area(areaNo) : nullptr;
    const std::string key = table->cExpressao(table->anChaveOrd(order));
    // When the order has a key expression, NtxTemp must succeed or no records are written; an
    // empty key walks the area as it stands.
    if (a && !key.empty() && !table->NtxTemp(areaNo, key)) a = nullptr;
    if (a) {
        for (a->goTop(); !a->eof(); a->skip()) {
            // onlyExaminer 0 exports every record; any other value keeps only rows whose NUMEX
            // matches it.
            if (onlyExaminer != 0 &&
                static_cast<int>(a->fieldGet("NUMEX").number()) != onlyExaminer)
                continue;
            // CVV counts as true only when the field is logical and set.
            const Value vv = a->fieldGet("CVV");
            const std::string entry = CENTRADACOMTXT(
                a->fieldGet("CODCRIT").text(), static_cast<int>(a->fieldGet("PFOM").number()),
                vv.isLogical() && vv.logical(), semEspacos(CDECRIPTO(a->fieldGet("TEXTO").text())),
                semEspacos(CDECRIPTO(a->fieldGet("TPV").text())));
            std::fwrite(entry.data(), 1, entry.size(), f);
        }
    }
    // The table is closed before the previous area is reselected, and the file is closed even when
    // nothing was exported.
    if (areaNo > 0) table->lFecha(areaNo);
    table::selectArea(previous);
    std::fclose(f);
    DEBUGBEEP(64);
}

} // namespace

void GERAREXTXT() {
    if (!OBASESIS) return;
    // The owner is NUMEX from the control table, or 0 when there is none, which exports every
    // examiner's comments.
    const int owner =
        OBASESIS->oCtrl ? static_cast<int>(OBASESIS->oCtrl->uValor("NUMEX", 0).number()) : 0;
    // Order 5 here and order 3 for RA select the key from the table's anChaveOrd.
    exportaComentarios(OBASESIS->oComRex.get(), "Comentarios REX.txt", 5, owner);
}

void GERARATXT() {
    if (!OBASESIS) return;
    exportaComentarios(OBASESIS->oComRa.get(), "Comentarios RA.txt", 3, 0);
}

void MENUIMPRESSAO() {
    MENU* menu = popupImpressao().get();
    // Nothing is shown when the pop-up is empty, as it is while 300 isn't released, or when the
    // window or its oC3 widget is missing.
    if (!menu || !OJANPRI || !OJANPRI->oC3 || menu->nItens() == 0) return;
    const QPoint at = OJANPRI->oC3->mapToGlobal(QPoint(0, 0));
    // Placed relative to oC3's top-left corner, in screen coordinates.
    menu->Popup(at.x() + 4, at.y() + 82);
}

MENU* menuImpressao() {
    return popupImpressao().get();
}

} // namespace vorlap
