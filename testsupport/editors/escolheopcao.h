#pragma once
// A questionnaire cell's option picked as the examiner picks it: the drop-down opened with the
// mouse, then the option clicked in its list. Shared by the editor's tests and the
// whole-program tests.

#include "editors/avalciclo.h"
#include "toolkit/combo.h"
#include "toolkit/popup.h"

#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace vorlap::test {

inline void escolheOpcao(CELULAAVALCICLO* c, int option) {
    BOTAOCOMBO* cbx = c->oCbxOpcao;
    QTest::mouseClick(cbx->oC3, Qt::LeftButton, {}, QPoint(cbx->nLarg / 2, cbx->nAlt / 2));
    ASSERT_TRUE(cbx->oLista && cbx->oLista->oC3lista);
    QListWidget* list = cbx->oLista->oC3lista;
    const QRect item = list->visualItemRect(list->item(option));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
}

} // namespace vorlap::test
