// The show-case's site-visit dialogs over a small evaluation: VORLAP_VITRINE=visita:grupo opens
// the group dialog of a point with two contacts (visita:cargo and visita:contato with the list of
// the first row's role or contact open), visita:ov the observation dialog of a point whose origin
// comment has a sibling in its group.
#include "programa/tests/vitrine.h"
#include "programa/tests/vitrine_avaliacao.h"
#include "support/qtext.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

namespace vorlap::vitrine {

int visita(const std::string& mode) {
    AvaliacaoVitrine av;
    if (!av.copia) return 1;
    PONVERDBF& pv = av.criaVisita();
    // An origin comment and its group sibling.
    std::string group;
    const std::string code = av.comentarioRA(
        "Não há evidência de que os valores sejam revistos periodicamente."_w, group);
    av.comentarioRA("Os valores são comunicados apenas à liderança."_w, group);
    const int area = pv.nAbre();
    AvaliacaoVitrine::grupoPV(pv, area, code);
    table::area(area)->setOrder(1);
    table::area(area)->goTop();
    if (mode == "ov") {
        if (!pv.lEditaObs(area, nullptr)) return 2;
        return QApplication::exec();
    }
    if (mode == "cargo" || mode == "contato") {
        // The first row's arrow, clicked once the dialog shows.
        const QString dica = mode == "cargo"
                                 ? toQString("Clique para selecionar um dos Cargos existentes na "
                                             "tabela de Contatos para entrevista"_w)
                                 : toQString("Clique para selecionar um dos Contatos da tabela "
                                             "de Contatos para entrevista"_w);
        QTimer::singleShot(1000, [dica] {
            QWidget* dlg = QApplication::activeModalWidget();
            if (!dlg) return;
            for (QWidget* w : dlg->findChildren<QWidget*>())
                if (w->toolTip() == dica) {
                    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
                    return;
                }
        });
    }
    pv.lEditaPVs(false, nullptr, area, false, "", {}, {}, {}, "");
    return 0;
}

} // namespace vorlap::vitrine
