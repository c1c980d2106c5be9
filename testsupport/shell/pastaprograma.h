#pragma once
// The program folder of the tests that start the program as it starts: the built resources and
// companion library copied in, the shell's functions and the edition installed before start-up,
// and everything the test left open ended as the program ends. Also an evaluation folder as the
// creation leaves it.
#include "data/base/configdbf.h"
#include "data/examinadores/examdbf.h"
#include "platform/table/workarea.h"
#include "shell/avaliacoes.h"
#include "shell/entradas.h"
#include "shell/inicio.h"
#include "shell/janelaprincipal.h"
#include "shell/servicos.h"
#include "support/shellservices.h"
#include "toolkit/janela.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace vorlap::test {

class PastaPrograma {
public:
    // `dir` (which exists) gets the built resource archive and companion library; the shell's
    // functions and the first edition are installed and the main window's end hook set aside.
    void prepara(const std::filesystem::path& dir) {
        std::filesystem::copy_file(VORLAP_RECURSOS_CIP, dir / "Recursos.cip");
        std::filesystem::copy_file(VORLAP_TENPAK_LIB, dir / "libTenpak.so");
        installShellFunctions();
        NVERSAOSIS(26);
        NTIPOAPP(1);
        INFOAPP(aInfoEdicao(1));
        fimAntes_ = std::exchange(JANELAAPLICATIVO::aoFimPrincipal(), nullptr);
    }

    // The open evaluation closed, the main window ended, start-up undone, every work area
    // closed, the entries emptied and what `prepara` set aside put back.
    void encerra() {
        if (OBASESIS) LFECHADIR(false);
        if (OJANPRI && !OJANPRI->lFinalizado) OJANPRI->Fim();
        OJANPRI = nullptr;
        FIMINICIO();
        table::closeAllAreas();
        entradas() = Entradas{};
        JANELAAPLICATIVO::aoFimPrincipal() = std::move(fimAntes_);
        defineDirExe({});
    }

private:
    Acao fimAntes_;
};

// A new evaluation folder written with the engine into `folder`, as the creation leaves it: the
// control table and the examiner's row. Call it inside ASSERT_NO_FATAL_FAILURE to stop there.
inline void criaPastaAvaliacao(const std::string& id, int examiner, int type, int role,
                               std::string& folder) {
    folder = CNOMENOVODIR(id, true);
    ASSERT_FALSE(folder.empty());
    CTRLDBF ctrl;
    ctrl.Cria(folder);
    ASSERT_TRUE(ctrl.Inicializa(id, "Candidata " + id, type, "Ciclo 2023", examiner, role, false));
    ctrl.Fim();
    EXAMDBF exam;
    exam.Cria(nullptr, folder, examiner);
    ASSERT_TRUE(exam.lAtzExam(examiner, -1, std::string("ABC"), std::string("Nome")));
    exam.Fim();
}

} // namespace vorlap::test
